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

void AppendAscii(const QString &text, QByteArray &out)
{
    const qsizetype at = out.size();
    out.resize(at + text.size());
    char *to = out.data() + at;
    for (const QChar c : text)
        *to++ = static_cast<char>(c.unicode());
}
} // namespace

TextDocumentWriter::TextDocumentWriter(QChar textSeparator, const QString &lineSeparator)
    : m_separator(textSeparator), m_lineSeparator(lineSeparator), m_codePage(SystemCodePage())
{
    const QString sample = AsciiSample();
    m_asciiAsIs = EncodeCodePage(sample, m_codePage) == sample.toLatin1();
    m_asciiSeparators = m_separator.unicode() < 0x80 && IsAscii(m_lineSeparator);
}

// Making a converter costs more than writing a whole entry, so the usual
// ASCII text of an ASCII-compatible code page is copied as it is.
QByteArray TextDocumentWriter::Encoded(const QString &piece)
{
    if (m_asciiAsIs && IsAscii(piece))
        return piece.toLatin1();
    return EncodeCodePage(piece, m_codePage, &m_replaced);
}

EncodingOutcome TextDocumentWriter::Outcome() const
{
    return {m_codePage, m_replaced};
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
    if (m_asciiAsIs && m_asciiSeparators && (entry.IsCheckBox || IsAscii(entry.Text))) {
        AppendPlainEntry(entry, out);
        return;
    }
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

// The same bytes as encoding the piece, without building it.
void TextDocumentWriter::AppendPlainEntry(const ExportEntry &entry, QByteArray &out)
{
    if (entry.RowChange) {
        AppendAscii(m_lineSeparator, out);
        m_column = 0;
        ++m_rows;
    }
    for (; m_column < entry.Column; ++m_column)
        out += static_cast<char>(m_separator.unicode());
    if (entry.IsCheckBox)
        out += entry.Checked ? 'T' : 'F';
    else
        AppendAscii(entry.Text, out);
}

void TextDocumentWriter::FinishDocument(QByteArray &out)
{
    if (m_rows > 0)
        out += Encoded(m_lineSeparator);
}
