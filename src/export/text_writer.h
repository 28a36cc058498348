#pragma once

#include "export/export_document.h"

// Plain text on the cell grid: one line per grid row, one separator
// character per column step, in the system code page: UTF-8 on a UTF-8
// locale, else the 8-bit page.
class TextDocumentWriter : public DocumentWriter
{
public:
    TextDocumentWriter(QChar textSeparator, const QString &lineSeparator);

    void StartDocument(QByteArray &out) override;
    void PageBreak(QByteArray &out) override;
    void StartPage(QByteArray &out) override;
    void Entry(const ExportEntry &entry, QByteArray &out) override;
    void FinishDocument(QByteArray &out) override;
    EncodingOutcome Outcome() const override;

private:
    QByteArray Encoded(const QString &piece);
    bool AppendPlainEntry(const ExportEntry &entry, QByteArray &out);

    QChar m_separator;
    QString m_lineSeparator;
    int m_column = 0;
    int m_rows = 0;
    QString m_codePage;
    qsizetype m_replaced = 0;
    // Whether the code page writes ASCII as ASCII, so that plain pieces need no converter.
    bool m_asciiAsIs = false;
    bool m_asciiSeparators = false;
};
