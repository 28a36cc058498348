#include "export/text_writer.h"

#include "platform/codepage.h"

namespace {
QString AsciiSample()
{
    QString sample;
    for (char16_t c = 0; c < 0x80; ++c)
        sample += QChar(c);
    return sample;
}

bool IsAscii(const QString &text)
{
    for (const QChar c : text) {
        if (c.unicode() >= 0x80)
            return false;
    }
    return true;
}
} // namespace

TextDocumentWriter::TextDocumentWriter(QChar textSeparator, const QString &lineSeparator)
    : m_separator(textSeparator), m_lineSeparator(lineSeparator), m_codePage(SystemCodePage())
{
    const QString sample = AsciiSample();
    m_asciiAsIs = EncodeCodePage(sample, m_codePage) == sample.toLatin1();
}

// Making a converter costs more than writing a whole entry, so the usual
// ASCII text of an ASCII-compatible code page is copied as it is.
QByteArray TextDocumentWriter::Encoded(const QString &piece) const
{
    if (m_asciiAsIs && IsAscii(piece))
        return piece.toLatin1();
    return EncodeCodePage(piece, m_codePage);
}

void TextDocumentWriter::StartDocument(QByteArray &)
{
}

void TextDocumentWriter::PageBreak(QByteArray &out)
{
    ++m_rows;
    out += Encoded(m_lineSeparator);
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
    out += Encoded(piece);
}

void TextDocumentWriter::FinishDocument(QByteArray &out)
{
    if (m_rows > 0)
        out += Encoded(m_lineSeparator);
}
