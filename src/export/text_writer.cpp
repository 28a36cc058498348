/*
 * Turns export entries into lines of plain text in the system code page, with one line separator
 * per grid row and one separator character per column step. The constructor checks once whether
 * the code page writes ASCII unchanged and whether both separators are ASCII. When both hold,
 * Entry first tries AppendPlainEntry, which writes bytes straight into the output. Otherwise it
 * builds a piece and encodes it. The current column and the row count carry over between calls,
 * and the row count only decides whether FinishDocument ends the last line.
 */
#include "export/text_writer.h"

#include "platform/codepage.h"

#include <algorithm>

namespace {
QString AsciiSample()
{
    QString sample;
    // All 128 ASCII code units, so the constructor can compare the code page's bytes for them with
    // their Latin-1 bytes in a single conversion.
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

// Narrows each UTF-16 unit to one byte, which gives the encoded bytes only for ASCII text; returns
// the position after the last byte written.
char *CopyAscii(const QChar *from, qsizetype count, char *to)
{
    for (qsizetype i = 0; i < count; ++i)
        *to++ = static_cast<char>(from[i].unicode());
    return to;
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
    // Counting the break as a row makes FinishDocument close the last line.
    ++m_rows;
    out += Encoded(m_lineSeparator);
}

void TextDocumentWriter::StartPage(QByteArray &)
{
    m_column = 0;
}

void TextDocumentWriter::Entry(const ExportEntry &entry, QByteArray &out)
{
    if (m_asciiAsIs && m_asciiSeparators && AppendPlainEntry(entry, out))
        return;
    QString piece;
    if (entry.RowChange) {
        piece = m_lineSeparator;
        m_column = 0;
        ++m_rows;
    }
    // One separator per column step from the current column; an entry at or left of it adds none.
    // At column 1, an entry at column 3 gets two separators.
    for (; m_column < entry.Column; ++m_column)
        piece += m_separator;
    if (entry.IsCheckBox)
        piece += entry.Checked ? QLatin1Char('T') : QLatin1Char('F');
    else
        piece += entry.Text;
    out += Encoded(piece);
}

// The same bytes as encoding the piece, without building it, when the text
// is ASCII; otherwise nothing is written and false comes back. One pass
// copies the text and checks it.
bool TextDocumentWriter::AppendPlainEntry(const ExportEntry &entry, QByteArray &out)
{
    // The output is grown once to its final size. With a row change, a "\r\n" separator, column 2
    // and text "ab", that is 2 + 2 + 2 = 6 bytes.
    const qsizetype at = out.size();
    const qsizetype lineBreak = entry.RowChange ? m_lineSeparator.size() : 0;
    const int column = entry.RowChange ? 0 : m_column;
    const qsizetype separators = std::max(entry.Column - column, 0);
    const qsizetype textSize = entry.IsCheckBox ? 1 : entry.Text.size();
    out.resize(at + lineBreak + separators + textSize);
    char *to = out.data() + at;
    to = CopyAscii(m_lineSeparator.constData(), lineBreak, to);
    to = std::fill_n(to, separators, static_cast<char>(m_separator.unicode()));
    if (entry.IsCheckBox) {
        *to = entry.Checked ? 'T' : 'F';
    } else {
        // The OR of all units reaches 0x80 exactly when some unit is non-ASCII, so one test after
        // the copy replaces a test per character.
        char16_t units = 0;
        const QChar *text = entry.Text.constData();
        for (qsizetype i = 0; i < textSize; ++i) {
            units |= text[i].unicode();
            *to++ = static_cast<char>(text[i].unicode());
        }
        if (units >= 0x80) {
            // Drops the copied bytes and leaves the column and row count untouched, so Entry's
            // slower path starts from the same state.
            out.resize(at);
            return false;
        }
    }
    if (entry.RowChange)
        ++m_rows;
    // Matches the slower path: the column never moves left of where it was.
    m_column = std::max(column, entry.Column);
    return true;
}

void TextDocumentWriter::FinishDocument(QByteArray &out)
{
    // A document with no rows gets no trailing line separator.
    if (m_rows > 0)
        out += Encoded(m_lineSeparator);
}
