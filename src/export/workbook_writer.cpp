/*
 * Writes the export grid into an xlsx workbook through libxlsxwriter. The constructor creates the
 * workbook under a free name beside the target, with one worksheet and a date and a date-time
 * format. StartDocument sets the properties; PageBreak and Entry advance the row and write cells;
 * FinishDocument sets column widths from the grid's pixel positions. Commit then closes the
 * workbook and renames it over the target. Without Commit, the destructor closes the workbook and
 * deletes the partial file; every library error becomes an FscError naming the file and the step.
 */
#include "export/workbook_writer.h"

#include "export/spreadsheet_cells.h"
#include "platform/errors.h"
#include "platform/tempfiles.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>
#include <cmath>
#include <xlsxwriter.h>

namespace {

// The row, column and cell-text-length limits of a worksheet.
constexpr int MaxRows = 1048576;
constexpr int MaxColumns = 16384;
constexpr int MaxTextLength = 32767;
// Width units of a worksheet column are characters of its default font,
// about seven pixels each.
constexpr double PixelsPerWidthUnit = 7.0;
constexpr int DefaultLastColumnPixels = 64;

QString FailureText(const QString &fileName, const char *what, int error)
{
    return QStringLiteral("Cannot write file \"%1\". %2: %3")
        .arg(fileName, QLatin1String(what),
             QString::fromUtf8(lxw_strerror(static_cast<lxw_error>(error))));
}

// A free name beside the target: the library creates the file itself, so
// it gets the permissions any new file of the user gets.
QString FreePartName(const QString &fileName)
{
    // QTemporaryFile removes its file when it goes out of scope, so only the unique name is left
    // for the library to create.
    QTemporaryFile reserved(fileName + QStringLiteral(".XXXXXX"));
    if (!reserved.open())
        throw FscError(
            QStringLiteral("Cannot create file \"%1\". %2").arg(fileName, reserved.errorString()));
    return reserved.fileName();
}

} // namespace

WorkbookDocumentWriter::WorkbookDocumentWriter(const QString &fileName, const QString &title,
                                               const QString &author, bool constantMemory)
    : m_fileName(fileName), m_partName(FreePartName(QFileInfo(fileName).absoluteFilePath())),
      m_title(title.toUtf8()), m_author(author.toUtf8())
{
    const QByteArray path = QFile::encodeName(m_partName);
    QByteArray tempFolder = QFile::encodeName(TempFolder());
    // Zeroed first so that every option not set here keeps the library's default; zip64 lets the
    // package grow past the plain zip size limits.
    lxw_workbook_options options{};
    options.constant_memory = constantMemory ? LXW_TRUE : LXW_FALSE;
    options.tmpdir = tempFolder.data();
    options.use_zip64 = LXW_TRUE;
    m_workbook = workbook_new_opt(path.constData(), &options);
    if (!m_workbook)
        throw FscError(QStringLiteral("Cannot create file \"%1\".").arg(fileName));
    m_sheet = workbook_add_worksheet(m_workbook, nullptr);
    m_dateFormat = workbook_add_format(m_workbook);
    // The false form is used for whole-day values and the true form for values with a time part
    // (see WriteCell).
    format_set_num_format(m_dateFormat, SpreadsheetDateFormat(false).toUtf8().constData());
    m_dateTimeFormat = workbook_add_format(m_workbook);
    format_set_num_format(m_dateTimeFormat, SpreadsheetDateFormat(true).toUtf8().constData());
}

WorkbookDocumentWriter::~WorkbookDocumentWriter()
{
    // A workbook that was not committed is dropped with its temporary file;
    // closing it is the library's only way to free it.
    if (m_workbook)
        workbook_close(m_workbook);
    // Removes the partial workbook, including one whose close failed in Commit.
    if (!m_committed)
        QFile::remove(m_partName);
}

void WorkbookDocumentWriter::Check(int error, const char *what) const
{
    if (error != LXW_NO_ERROR)
        throw FscError(FailureText(m_fileName, what, error));
}

void WorkbookDocumentWriter::SetColumns(const std::vector<int> &columns)
{
    m_columns = columns;
}

void WorkbookDocumentWriter::StartDocument(QByteArray &)
{
    lxw_doc_properties properties{};
    properties.title = m_title.data();
    properties.author = m_author.data();
    Check(workbook_set_properties(m_workbook, &properties), "properties");
}

void WorkbookDocumentWriter::PageBreak(QByteArray &)
{
    // A page break moves down one row on top of any row change carried by the next entry.
    ++m_row;
}

void WorkbookDocumentWriter::Entry(const ExportEntry &entry, QByteArray &)
{
    // Only text and check-box entries become cells; every other kind is skipped before it can move
    // the row.
    const ExportObjectKind kind = ExportObjectKindOf(entry.Kind);
    if (kind != ExportObjectKind::Text && kind != ExportObjectKind::CheckBox)
        return;
    // The first written entry stays in row 0 even if it carries a row change; each later row
    // change moves down one row.
    if (entry.RowChange && m_started)
        ++m_row;
    m_started = true;
    // Rows past the worksheet limit stop the export with an error, whereas columns past the limit
    // are dropped below.
    if (m_row >= MaxRows)
        throw FscError(QStringLiteral("Cannot write file \"%1\". The report has more rows than a "
                                      "worksheet holds (%2).")
                           .arg(m_fileName)
                           .arg(MaxRows));
    if (entry.Column >= MaxColumns)
        return;
    // The last grid column has no right edge in m_columns, so its width is the widest right edge
    // of its entries minus its left position: with columns {0, 80, 200}, an entry in column 2 with
    // Right 290 gives 90 pixels.
    if (!m_columns.empty() && entry.Column == static_cast<int>(m_columns.size()) - 1)
        m_lastColumnWidth = std::max(m_lastColumnWidth, entry.Right - m_columns.back());
    if (entry.IsCheckBox)
        WriteCell(entry.Checked ? QStringLiteral("T") : QStringLiteral("F"), entry.Column);
    else
        WriteCell(entry.Text, entry.Column);
}

void WorkbookDocumentWriter::WriteCell(const QString &text, int column)
{
    const auto row = static_cast<lxw_row_t>(m_row);
    const auto col = static_cast<lxw_col_t>(column);
    // Numbers are tried first, then dates. A date value with a fractional part, such as 45000.5,
    // gets the date-time format, while 45000 gets the date format.
    if (const auto number = SpreadsheetNumber(text)) {
        Check(worksheet_write_number(m_sheet, row, col, *number, nullptr), "number");
        return;
    }
    if (const auto date = SpreadsheetDate(text)) {
        const bool withTime = *date != std::floor(*date);
        Check(worksheet_write_number(m_sheet, row, col, *date,
                                     withTime ? m_dateTimeFormat : m_dateFormat),
              "date");
        return;
    }
    // Empty text leaves the cell blank instead of writing an empty string.
    if (text.isEmpty())
        return;
    // Cut to MaxTextLength UTF-16 units before encoding to UTF-8.
    const QByteArray utf8 = text.left(MaxTextLength).toUtf8();
    Check(worksheet_write_string(m_sheet, row, col, utf8.constData(), nullptr), "text");
}

void WorkbookDocumentWriter::FinishDocument(QByteArray &)
{
    const int count = std::min(static_cast<int>(m_columns.size()), MaxColumns);
    for (int j = 0; j < count; ++j) {
        // Each width is the distance to the next column's left edge: 0 and 70 give 70 pixels, i.e.
        // 10 width units. No width goes below one unit.
        const int pixels =
            j + 1 < static_cast<int>(m_columns.size())
                ? m_columns[j + 1] - m_columns[j]
                : (m_lastColumnWidth > 0 ? m_lastColumnWidth : DefaultLastColumnPixels);
        Check(worksheet_set_column(m_sheet, static_cast<lxw_col_t>(j), static_cast<lxw_col_t>(j),
                                   std::max(1.0, pixels / PixelsPerWidthUnit), nullptr),
              "column width");
    }
}

void WorkbookDocumentWriter::Commit()
{
    // The member is cleared before closing, so the destructor never closes the workbook a second
    // time, even when Check throws.
    lxw_workbook *workbook = m_workbook;
    m_workbook = nullptr;
    Check(workbook_close(workbook), "workbook");
    // QFile::rename does not overwrite an existing file, so the old target is removed first.
    QFile::remove(m_fileName);
    if (!QFile::rename(m_partName, m_fileName))
        throw FscError(QStringLiteral("Cannot write file \"%1\".").arg(m_fileName));
    // Set only after the rename succeeds, so any earlier failure leaves the destructor to delete
    // the partial file.
    m_committed = true;
}
