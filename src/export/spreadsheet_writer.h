#pragma once

#include "export/export_document.h"

#include <cstdint>

// The worksheet stream of early spreadsheet programs (BIFF): a beginning
// of file, one record per grid cell, an end of file. Texts that read as
// numbers become number cells, all others text cells in an 8-bit code page,
// which a code-page record names. Readers of this stream know no UTF-8, so
// a UTF-8 system writes its legacy page; what that lacks becomes "?".
class SpreadsheetDocumentWriter : public DocumentWriter
{
public:
    SpreadsheetDocumentWriter();

    void StartDocument(QByteArray &out) override;
    void PageBreak(QByteArray &out) override;
    void StartPage(QByteArray &out) override;
    void Entry(const ExportEntry &entry, QByteArray &out) override;
    void FinishDocument(QByteArray &out) override;
    EncodingOutcome Outcome() const override { return {m_codePage, m_replaced}; }

private:
    void Blank(QByteArray &out);
    void Cell(const QString &text, QByteArray &out);

    QString m_codePage;
    qsizetype m_replaced = 0;
    int m_row = 0;
    int m_column = 0;
    bool m_firstOfPage = true;
};
