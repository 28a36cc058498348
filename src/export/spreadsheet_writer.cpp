/*
 * Turns exported text and check-box entries into a BIFF worksheet stream. The writer keeps its own
 * row and column cursor: PageBreak moves down a row, StartPage resets the column, and each entry's
 * column and row-change flag move the cursor, with blank cells filling skipped columns. Texts that
 * read as numbers become 8-byte float cells; the others are encoded in the legacy code page, and
 * the count of replaced characters is kept for Outcome.
 */
#include "export/spreadsheet_writer.h"

#include "export/spreadsheet_cells.h"
#include "platform/codepage.h"

#include <QtEndian>
#include <cstring>

namespace {

constexpr uint16_t BeginningOfFile = 0x0809;
constexpr uint16_t CodePageRecord = 0x0042;
constexpr uint16_t BlankCell = 0x0201;
constexpr uint16_t NumberCell = 0x0203;
constexpr uint16_t TextCell = 0x0204;
constexpr uint16_t EndOfFile = 0x000A;
constexpr uint16_t WorksheetSubstream = 0x0010;
// A record's length field is 16 bits; a text cell's fixed part is 8 bytes.
constexpr int LongestText = 0xFFFF - 8;

void Put16(QByteArray &out, uint16_t value)
{
    char bytes[2];
    // Every BIFF field is little-endian.
    qToLittleEndian(value, bytes);
    out.append(bytes, 2);
}

void PutRecordHead(QByteArray &out, uint16_t type, uint16_t length)
{
    Put16(out, type);
    Put16(out, length);
}

void PutCellHead(QByteArray &out, uint16_t type, uint16_t length, int row, int column)
{
    // The length counts what follows the four-byte record head: six bytes of row, column and
    // format here, so a blank cell is 6 and a number cell 6 + 8 = 14.
    PutRecordHead(out, type, length);
    Put16(out, static_cast<uint16_t>(row));
    Put16(out, static_cast<uint16_t>(column));
    Put16(out, 0); // format index
}

// The Windows number of a code page name, for the code-page record.
uint16_t WindowsCodePageNumber(const QString &codePage)
{
    // "windows-1250" gives 1250, "cp850" gives 850, "UTF-8" gives 65001; any other name falls back
    // to 1252.
    const QString lower = codePage.toLower();
    if (lower == QLatin1String("utf-8"))
        return 65001;
    for (const QString &prefix :
         {QStringLiteral("windows-"), QStringLiteral("ibm"), QStringLiteral("cp")}) {
        if (lower.startsWith(prefix)) {
            bool ok = false;
            const int number = lower.mid(prefix.size()).toInt(&ok);
            // The upper bound keeps the number within the 16-bit field.
            if (ok && number > 0 && number < 0xFFFF)
                return static_cast<uint16_t>(number);
        }
    }
    return 1252;
}

} // namespace

SpreadsheetDocumentWriter::SpreadsheetDocumentWriter() : m_codePage(LegacyCodePage())
{
}

void SpreadsheetDocumentWriter::StartDocument(QByteArray &out)
{
    PutRecordHead(out, BeginningOfFile, 8);
    Put16(out, 0); // version
    Put16(out, WorksheetSubstream);
    Put16(out, 0); // build
    Put16(out, 0); // year
    PutRecordHead(out, CodePageRecord, 2);
    Put16(out, WindowsCodePageNumber(m_codePage));
}

void SpreadsheetDocumentWriter::PageBreak(QByteArray &)
{
    ++m_row;
}

void SpreadsheetDocumentWriter::StartPage(QByteArray &)
{
    m_column = 0;
    m_firstOfPage = true;
}

void SpreadsheetDocumentWriter::Entry(const ExportEntry &entry, QByteArray &out)
{
    const ExportObjectKind kind = ExportObjectKindOf(entry.Kind);
    if (kind != ExportObjectKind::Text && kind != ExportObjectKind::CheckBox)
        return;
    const int c = entry.Column;
    // m_column holds the column of the last cell written. On a page's first entry at column 3, a
    // blank goes to column 0 here and the loop below blanks 1 and 2.
    if (m_firstOfPage) {
        m_firstOfPage = false;
        if (m_column < c) {
            Blank(out);
            ++m_column;
        }
    } else if (entry.RowChange) {
        m_column = 0;
        ++m_row;
    } else if (m_column < c) {
        ++m_column;
    }
    for (; m_column < c; ++m_column)
        Blank(out);
    if (entry.IsCheckBox)
        Cell(entry.Checked ? QStringLiteral("T") : QStringLiteral("F"), out);
    else
        Cell(entry.Text, out);
}

void SpreadsheetDocumentWriter::FinishDocument(QByteArray &out)
{
    PutRecordHead(out, EndOfFile, 0);
}

void SpreadsheetDocumentWriter::Blank(QByteArray &out)
{
    PutCellHead(out, BlankCell, 6, m_row, m_column);
}

void SpreadsheetDocumentWriter::Cell(const QString &text, QByteArray &out)
{
    if (const auto number = SpreadsheetNumber(text)) {
        PutCellHead(out, NumberCell, 14, m_row, m_column);
        char bytes[8];
        qToLittleEndian(*number, bytes);
        out.append(bytes, 8);
        return;
    }
    // m_replaced adds up over all cells of the document.
    QByteArray bytes = EncodeCodePage(text, m_codePage, &m_replaced);
    // Cut so the record length 8 + size fits 16 bits: 70000 bytes become 65527, a length of 65535.
    if (bytes.size() > LongestText)
        bytes.truncate(LongestText);
    PutCellHead(out, TextCell, static_cast<uint16_t>(8 + bytes.size()), m_row, m_column);
    // A text cell carries its own two-byte byte count after the cell head, hence 6 + 2 = 8.
    Put16(out, static_cast<uint16_t>(bytes.size()));
    out += bytes;
}
