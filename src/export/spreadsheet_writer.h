#pragma once

#include "export/export_document.h"

#include <cstdint>

// The worksheet stream of early spreadsheet programs (BIFF): a beginning
// of file, one record per grid cell, an end of file. Texts that read as
// numbers become number cells, all others text cells in the system's code
// page, which a code-page record names.
class SpreadsheetDocumentWriter : public DocumentWriter
{
public:
    SpreadsheetDocumentWriter();

    void StartDocument(QByteArray &out) override;
    void PageBreak(QByteArray &out) override;
    void StartPage(QByteArray &out) override;
    void Entry(const ExportEntry &entry, QByteArray &out) override;
    void FinishDocument(QByteArray &out) override;

private:
    void Blank(QByteArray &out);
    void Cell(const QString &text, QByteArray &out);

    QString m_codePage;
    int m_row = 0;
    int m_column = 0;
    bool m_firstOfPage = true;
};
