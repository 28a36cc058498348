#include "connect/excel_reader.h"

#include "connect/xlsx_cells.h"
#include "platform/recordset.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <cmath>
#include <freexl.h>
#include <limits>
#include <memory>

namespace {

QString LowerExtension(const QString &path)
{
    return QFileInfo(path).suffix().toLower();
}

struct XlsCloser
{
    void operator()(const void *handle) const { freexl_close(handle); }
};
using XlsHandle = std::unique_ptr<const void, XlsCloser>;

XlsHandle OpenXls(const QString &path)
{
    const void *handle = nullptr;
    const int result = freexl_open(QFile::encodeName(path).constData(), &handle);
    XlsHandle owned(handle);
    if (result != FREEXL_OK)
        throw RecordSetError(
            QStringLiteral("The workbook %1 cannot be read: it is no Excel 97-2003 (.xls) file "
                           "or it is damaged (FreeXL error %2)")
                .arg(path)
                .arg(result));
    unsigned int protection = 0;
    if (freexl_get_info(handle, FREEXL_BIFF_PASSWORD, &protection) == FREEXL_OK &&
        protection != FREEXL_BIFF_PLAIN)
        throw RecordSetError(
            QStringLiteral("The workbook %1 is protected by a password; save it without one")
                .arg(path));
    return owned;
}

QStringList XlsSheetNames(const void *handle)
{
    unsigned int count = 0;
    freexl_get_info(handle, FREEXL_BIFF_SHEET_COUNT, &count);
    QStringList names;
    for (unsigned int i = 0; i < count && i <= 0xFFFF; ++i) {
        const char *name = nullptr;
        freexl_get_worksheet_name(handle, static_cast<unsigned short>(i), &name);
        names << QString::fromUtf8(name ? name : "");
    }
    return names;
}

QVariant XlsCellValue(const FreeXL_CellValue &cell)
{
    const QString text = (cell.type == FREEXL_CELL_TEXT || cell.type == FREEXL_CELL_SST_TEXT ||
                          cell.type == FREEXL_CELL_DATE || cell.type == FREEXL_CELL_DATETIME ||
                          cell.type == FREEXL_CELL_TIME) &&
                                 cell.value.text_value
                             ? QString::fromUtf8(cell.value.text_value)
                             : QString();
    switch (cell.type) {
    case FREEXL_CELL_INT:
        return static_cast<double>(cell.value.int_value);
    case FREEXL_CELL_DOUBLE:
        return cell.value.double_value;
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT:
        return text.isEmpty() ? QVariant() : QVariant(text);
    case FREEXL_CELL_DATE:
        return QDate::fromString(text, Qt::ISODate);
    case FREEXL_CELL_DATETIME: {
        const QDateTime stamp = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        return stamp.time() == QTime(0, 0) ? QVariant(stamp.date()) : QVariant(stamp);
    }
    case FREEXL_CELL_TIME:
        return QTime::fromString(text, QStringLiteral("HH:mm:ss"));
    default:
        return QVariant();
    }
}

CellGrid ReadXlsCells(const QString &path, int sheetIndex)
{
    const XlsHandle handle = OpenXls(path);
    unsigned int rows = 0;
    unsigned short columns = 0;
    if (freexl_select_active_worksheet(handle.get(), static_cast<unsigned short>(sheetIndex)) !=
            FREEXL_OK ||
        freexl_worksheet_dimensions(handle.get(), &rows, &columns) != FREEXL_OK)
        throw RecordSetError(QStringLiteral("The workbook %1 cannot be read: its sheet %2 is "
                                            "damaged")
                                 .arg(path)
                                 .arg(sheetIndex + 1));
    CellGrid cells(rows);
    for (unsigned int r = 0; r < rows; ++r) {
        std::vector<QVariant> &line = cells[r];
        line.resize(columns);
        for (unsigned short c = 0; c < columns; ++c) {
            FreeXL_CellValue cell{};
            if (freexl_get_cell_value(handle.get(), r, c, &cell) == FREEXL_OK)
                line[c] = XlsCellValue(cell);
        }
    }
    return cells;
}

// The type every filled cell of a column agrees on.
TFieldType ColumnType(const CellGrid &cells, size_t firstRow, size_t column)
{
    bool any = false, text = false, boolean = false, time = false, date = false, stamp = false,
         fraction = false, wide = false, number = false;
    for (size_t r = firstRow; r < cells.size(); ++r) {
        if (column >= cells[r].size() || cells[r][column].isNull())
            continue;
        any = true;
        const QVariant &value = cells[r][column];
        switch (value.typeId()) {
        case QMetaType::Bool:
            boolean = true;
            break;
        case QMetaType::QDate:
            date = true;
            break;
        case QMetaType::QDateTime:
            stamp = true;
            break;
        case QMetaType::QTime:
            time = true;
            break;
        case QMetaType::Double: {
            number = true;
            const double d = value.toDouble();
            if (d != std::floor(d) || !std::isfinite(d))
                fraction = true;
            else if (std::fabs(d) > std::numeric_limits<int>::max())
                wide = true;
            break;
        }
        default:
            text = true;
        }
    }
    const int kinds = int(text) + int(boolean) + int(time) + int(date || stamp) + int(number);
    if (!any || text || kinds > 1)
        return ftString;
    if (boolean)
        return ftBoolean;
    if (time)
        return ftTime;
    if (stamp)
        return ftDateTime;
    if (date)
        return ftDate;
    if (fraction)
        return ftFloat;
    return wide ? ftLargeint : ftInteger;
}

QString CellText(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Double:
        return QString::number(value.toDouble(), 'g', 15);
    case QMetaType::QDate:
        return value.toDate().toString(Qt::ISODate);
    case QMetaType::QDateTime:
        return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    case QMetaType::QTime:
        return value.toTime().toString(QStringLiteral("HH:mm:ss"));
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    default:
        return value.toString();
    }
}

QVariant Converted(const QVariant &value, TFieldType type)
{
    if (value.isNull())
        return QVariant();
    switch (type) {
    case ftString:
        return CellText(value);
    case ftInteger:
        return static_cast<int>(value.toDouble());
    case ftLargeint:
        return static_cast<qlonglong>(value.toDouble());
    default:
        return value;
    }
}

// A table name without brackets, quotes or Excel's "$" that marks a sheet.
QString BareSheetName(QString name)
{
    name = name.trimmed();
    if ((name.startsWith(u'[') && name.endsWith(u']')) ||
        (name.startsWith(u'`') && name.endsWith(u'`')))
        name = name.mid(1, name.size() - 2);
    if (name.size() >= 2 && (name.startsWith(u'\'') || name.startsWith(u'"')) &&
        name.endsWith(name[0]))
        name = name.mid(1, name.size() - 2);
    if (name.endsWith(u'$'))
        name.chop(1);
    return name;
}

} // namespace

NumberFormatKind ClassifyNumberFormat(int builtInId, const QString &formatCode)
{
    if ((builtInId >= 14 && builtInId <= 17) || (builtInId >= 27 && builtInId <= 31) ||
        (builtInId >= 34 && builtInId <= 36) || (builtInId >= 50 && builtInId <= 58))
        return NumberFormatKind::Date;
    if (builtInId == 22)
        return NumberFormatKind::DateTime;
    if ((builtInId >= 18 && builtInId <= 21) || (builtInId >= 45 && builtInId <= 47) ||
        builtInId == 32 || builtInId == 33)
        return NumberFormatKind::Time;
    if (formatCode.isEmpty())
        return NumberFormatKind::Number;
    // Only the first section decides; quoted text, escaped characters and
    // bracketed colours or locales are no date parts.
    QString code = formatCode.section(u';', 0, 0);
    static const QRegularExpression noise(QStringLiteral(R"("[^"]*"|\\.|_.|\*.|\[[^\]]*\])"));
    code.remove(noise);
    code = code.toLower();
    const bool date = code.contains(u'y') || code.contains(u'd') ||
                      (code.contains(u'm') && !code.contains(u'h') && !code.contains(u's'));
    const bool time = code.contains(u'h') || code.contains(u's');
    if (date && time)
        return NumberFormatKind::DateTime;
    if (date)
        return NumberFormatKind::Date;
    return time ? NumberFormatKind::Time : NumberFormatKind::Number;
}

QVariant SerialDateValue(double serial, NumberFormatKind kind, bool date1904)
{
    if (kind == NumberFormatKind::Number || !std::isfinite(serial) || serial < 0 ||
        serial > 2958466)
        return serial;
    // Day 60 is the 29 February 1900 that Excel counts and the calendar has not.
    const QDate base = date1904      ? QDate(1904, 1, 1)
                       : serial < 61 ? QDate(1899, 12, 31)
                                     : QDate(1899, 12, 30);
    const double days = std::floor(serial);
    const qint64 milliseconds = std::llround((serial - days) * 86400000.0);
    QDateTime stamp(base.addDays(static_cast<qint64>(days)), QTime(0, 0));
    stamp = stamp.addMSecs(milliseconds);
    switch (kind) {
    case NumberFormatKind::Time:
        return stamp.time();
    case NumberFormatKind::Date:
        return stamp.time() == QTime(0, 0) ? QVariant(stamp.date()) : QVariant(stamp);
    default:
        return stamp;
    }
}

DesktopTable TableFromCells(const CellGrid &cells, bool headerRow)
{
    size_t columns = 0;
    size_t rows = 0;
    for (size_t r = 0; r < cells.size(); ++r)
        for (size_t c = 0; c < cells[r].size(); ++c)
            if (!cells[r][c].isNull()) {
                columns = std::max(columns, c + 1);
                rows = r + 1;
            }
    const size_t firstRow = headerRow ? 1 : 0;
    DesktopTable table;
    for (size_t c = 0; c < columns; ++c) {
        QString name;
        if (headerRow && !cells.empty() && c < cells[0].size())
            name = CellText(cells[0][c]).trimmed();
        if (name.isEmpty())
            name = QStringLiteral("F%1").arg(c + 1);
        const TFieldType type = ColumnType(cells, firstRow, c);
        table.Fields.push_back({name, type, type == ftString ? 255 : 0});
    }
    for (size_t r = firstRow; r < rows; ++r) {
        std::vector<QVariant> row(columns);
        for (size_t c = 0; c < columns && c < cells[r].size(); ++c)
            row[c] = Converted(cells[r][c], table.Fields[c].DataType);
        table.Rows.push_back(std::move(row));
    }
    return table;
}

bool ExcelWorkbook::IsWorkbookFile(const QString &path)
{
    const QString extension = LowerExtension(path);
    return extension == QLatin1String("xls") || extension == QLatin1String("xlsx") ||
           extension == QLatin1String("xlsm");
}

ExcelWorkbook::ExcelWorkbook(const QString &path) : m_path(path)
{
    if (!QFileInfo(path).isFile())
        throw RecordSetError(QStringLiteral("The workbook does not exist: ") + path);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw RecordSetError(
            QStringLiteral("The workbook %1 cannot be read: %2").arg(path, file.errorString()));
    // The content decides, not the extension: a zip container is Open XML.
    m_openXml = file.read(4) == QByteArray("PK\x03\x04", 4);
    if (m_openXml) {
        XlsxSheetList list = ReadXlsxSheetList(path);
        m_sheets = std::move(list.Names);
        m_sheetEntries = std::move(list.Entries);
    } else {
        m_sheets = XlsSheetNames(OpenXls(path).get());
    }
}

QStringList ExcelWorkbook::TableNames() const
{
    QStringList names;
    for (const QString &sheet : m_sheets)
        names << sheet + u'$';
    return names;
}

QString ExcelWorkbook::SheetOfTable(const QString &tableName) const
{
    const QString bare = BareSheetName(tableName);
    for (const QString &sheet : m_sheets)
        if (sheet.compare(bare, Qt::CaseInsensitive) == 0)
            return sheet;
    return QString();
}

CellGrid ExcelWorkbook::ReadCells(const QString &sheet) const
{
    const qsizetype index = m_sheets.indexOf(sheet);
    if (index < 0)
        return {};
    return m_openXml ? ReadXlsxCells(m_path, m_sheetEntries[index])
                     : ReadXlsCells(m_path, static_cast<int>(index));
}

DesktopTable ExcelWorkbook::ReadTable(const QString &tableName, bool headerRow) const
{
    const QString sheet = SheetOfTable(tableName);
    if (sheet.isEmpty())
        throw RecordSetError(
            QStringLiteral("The workbook %1 has no sheet \"%2\"; its sheets are: %3")
                .arg(m_path, BareSheetName(tableName), TableNames().join(QStringLiteral(", "))));
    return TableFromCells(ReadCells(sheet), headerRow);
}
