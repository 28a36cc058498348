#include "export/text_writer.h"

#include "platform/codepage.h"

TextDocumentWriter::TextDocumentWriter(QChar textSeparator, const QString &lineSeparator)
    : m_separator(textSeparator), m_lineSeparator(lineSeparator)
{
}

void TextDocumentWriter::StartDocument(QByteArray &)
{
}

void TextDocumentWriter::PageBreak(QByteArray &out)
{
    ++m_rows;
    out += EncodeAnsi(m_lineSeparator);
}

void TextDocumentWriter::StartPage(QByteArray &)
{
    m_column = 0;
}

void TextDocumentWriter::Entry(const ExportEntry &entry, QByteArray &out)
{
    QString piece;
    if (entry.RowChange) {
        piece = m_lineSeparator;
        m_column = 0;
        ++m_rows;
    }
    for (; m_column < entry.Column; ++m_column)
        piece += m_separator;
    if (entry.IsCheckBox)
        piece += entry.Checked ? QLatin1Char('T') : QLatin1Char('F');
    else
        piece += entry.Text;
    out += EncodeAnsi(piece);
}

void TextDocumentWriter::FinishDocument(QByteArray &out)
{
    if (m_rows > 0)
        out += EncodeAnsi(m_lineSeparator);
}
