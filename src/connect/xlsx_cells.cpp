/*
 * Reads sheet names and cell values from an .xlsx or .xlsm archive with minizip and
 * QXmlStreamReader. ReadXlsxSheetList matches the sheets in workbook.xml to their worksheet parts
 * through the workbook's relationships. ReadXlsxCells opens the archive again, loads shared
 * strings, per-style number format kinds and the 1904 flag into a SheetContext, then streams one
 * worksheet, placing each non-null cell into a grid that grows as needed. Reading a part is
 * bounded in size, and a missing required part or an XML error throws RecordSetError through
 * Damaged. Each call holds its own archive handle, closed by ZipFile on return or throw.
 */
#include "connect/xlsx_cells.h"

#include "platform/recordset.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QXmlStreamReader>
#include <memory>
#include <minizip/unzip.h>
#include <vector>

namespace {

// A part bigger than this is no table a report reads; it also bounds what a
// hostile archive can make us inflate.
constexpr quint64 MaxPartBytes = 512ull * 1024 * 1024;
// Sheets are bounded like Excel's own: 1048576 rows of 16384 columns.
constexpr int MaxColumns = 16384;
// Rows and columns are zero-based when compared, so the largest accepted indices are MaxRows - 1
// and MaxColumns - 1.
constexpr int MaxRows = 1048576;

// The r:id attribute of each sheet element in workbook.xml is looked up in this namespace.
const QString RelationshipNs =
    QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships");

[[noreturn]] void Damaged(const QString &path, const QString &what)
{
    throw RecordSetError(QStringLiteral("The workbook %1 cannot be read: %2").arg(path, what));
}

struct ZipCloser
{
    // The unique_ptr deleter closes the archive on every exit, including the throws from Damaged.
    void operator()(void *zip) const { unzClose(zip); }
};
using ZipFile = std::unique_ptr<void, ZipCloser>;

ZipFile OpenZip(const QString &path)
{
    // encodeName gives the path in the file system's 8-bit encoding, as unzOpen64 takes it.
    ZipFile zip(unzOpen64(QFile::encodeName(path).constData()));
    if (!zip)
        Damaged(path, QStringLiteral("it is no Office Open XML (zip) file"));
    return zip;
}

// The bytes of one part; empty when the archive has no such part.
QByteArray ReadPart(void *zip, const QString &path, const QString &entry, bool required)
{
    if (unzLocateFile(zip, entry.toUtf8().constData(), 2) != UNZ_OK) {
        if (required)
            Damaged(path, QStringLiteral("the part %1 is missing").arg(entry));
        return QByteArray();
    }
    unz_file_info64 info{};
    // The size from the zip directory is checked before anything is inflated, so a part declaring
    // more than MaxPartBytes is rejected at once.
    if (unzGetCurrentFileInfo64(zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK ||
        info.uncompressed_size > MaxPartBytes || unzOpenCurrentFile(zip) != UNZ_OK)
        Damaged(path, QStringLiteral("the part %1 is damaged or too large").arg(entry));
    QByteArray bytes;
    // The reservation uses the directory size, which has just passed the bound.
    bytes.reserve(static_cast<qsizetype>(info.uncompressed_size));
    char buffer[65536];
    int read = 0;
    while ((read = unzReadCurrentFile(zip, buffer, sizeof buffer)) > 0) {
        // The size in the directory may lie; the bound holds anyway.
        if (static_cast<quint64>(bytes.size()) + static_cast<quint64>(read) > MaxPartBytes)
            break;
        bytes.append(buffer, read);
    }
    const int closed = unzCloseCurrentFile(zip);
    // A clean end leaves read at 0; a negative read is an error, and a positive one means the size
    // bound was hit.
    if (read != 0 || closed != UNZ_OK)
        Damaged(path, QStringLiteral("the part %1 is damaged or too large").arg(entry));
    return bytes;
}

void CheckXml(const QXmlStreamReader &xml, const QString &path, const QString &entry)
{
    if (xml.hasError())
        Damaged(path, QStringLiteral("%1: %2").arg(entry, xml.errorString()));
}

// "worksheets/sheet1.xml" relative to xl/, or an absolute "/xl/...".
QString PartPath(const QString &target)
{
    // A leading slash means a path from the archive root.
    if (target.startsWith(u'/'))
        return target.mid(1);
    QString resolved = QStringLiteral("xl/") + target;
    // A target of "./worksheets/sheet1.xml" becomes "xl/worksheets/sheet1.xml"; only "/./"
    // segments are collapsed.
    resolved.replace(QLatin1String("/./"), QLatin1String("/"));
    return resolved;
}

QHash<QString, QString> Relationships(void *zip, const QString &path)
{
    const QString entry = QStringLiteral("xl/_rels/workbook.xml.rels");
    QXmlStreamReader xml(ReadPart(zip, path, entry, true));
    QHash<QString, QString> targets;
    while (!xml.atEnd()) {
        xml.readNext();
        // The map goes from relationship Id to the resolved part path that workbook sheets refer
        // to.
        if (xml.isStartElement() && xml.name() == QLatin1String("Relationship"))
            targets.insert(xml.attributes().value(QLatin1String("Id")).toString(),
                           PartPath(xml.attributes().value(QLatin1String("Target")).toString()));
    }
    CheckXml(xml, path, entry);
    return targets;
}

// Text of an <si> or <is> element: its <t> runs, without phonetic hints.
QString RichText(QXmlStreamReader &xml)
{
    QString text;
    // The element's own name is kept so the loop stops at its matching end tag, whether it was
    // called for <si> or <is>.
    const QString endName = xml.name().toString();
    // The count tracks how deep the reader is inside <rPh> phonetic runs; <t> text inside them is
    // skipped.
    int phonetic = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("rPh"))
            ++phonetic;
        else if (xml.isEndElement() && xml.name() == QLatin1String("rPh"))
            --phonetic;
        else if (xml.isStartElement() && xml.name() == QLatin1String("t") && phonetic == 0)
            text += xml.readElementText();
        else if (xml.isEndElement() && xml.name() == endName)
            break;
    }
    return text;
}

QStringList SharedStrings(void *zip, const QString &path)
{
    const QString entry = QStringLiteral("xl/sharedStrings.xml");
    QXmlStreamReader xml(ReadPart(zip, path, entry, false));
    QStringList strings;
    while (!xml.atEnd()) {
        xml.readNext();
        // Every <si> appends an entry, even an empty one, so list positions stay equal to the
        // indices that cells of type "s" use.
        if (xml.isStartElement() && xml.name() == QLatin1String("si"))
            strings << RichText(xml);
    }
    CheckXml(xml, path, entry);
    return strings;
}

// The number format kind of every cell style, by style index.
std::vector<NumberFormatKind> StyleKinds(void *zip, const QString &path)
{
    const QString entry = QStringLiteral("xl/styles.xml");
    QXmlStreamReader xml(ReadPart(zip, path, entry, false));
    QHash<int, QString> custom;
    std::vector<NumberFormatKind> kinds;
    bool inCellXfs = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("numFmt")) {
            // Custom formats are looked up by id when each <xf> is met, so only <numFmt> entries
            // read before it count.
            custom.insert(xml.attributes().value(QLatin1String("numFmtId")).toInt(),
                          xml.attributes().value(QLatin1String("formatCode")).toString());
        } else if (xml.name() == QLatin1String("cellXfs")) {
            inCellXfs = xml.isStartElement();
        } else if (inCellXfs && xml.isStartElement() && xml.name() == QLatin1String("xf")) {
            const int id = xml.attributes().value(QLatin1String("numFmtId")).toInt();
            // For built-in ids custom.value gives an empty string. The vector's position is the
            // style index that a cell's s attribute names.
            kinds.push_back(ClassifyNumberFormat(id, custom.value(id)));
        }
    }
    CheckXml(xml, path, entry);
    return kinds;
}

bool Uses1904Dates(void *zip, const QString &path)
{
    QXmlStreamReader xml(ReadPart(zip, path, QStringLiteral("xl/workbook.xml"), true));
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("workbookPr")) {
            const QStringView value = xml.attributes().value(QLatin1String("date1904"));
            // Only "1" or "true" turn on the 1904 date system; any other value, or a missing
            // attribute, keeps the 1900 system.
            return value == QLatin1String("1") || value == QLatin1String("true");
        }
    }
    return false;
}

// "C12" gives column 2 (from 0); -1 when the reference has no letters.
int ColumnOfReference(QStringView reference)
{
    int column = 0;
    int letters = 0;
    for (QChar c : reference) {
        // Only uppercase ASCII letters count, and the first digit ends the letters.
        if (c < u'A' || c > u'Z')
            break;
        // A letter is worth 1 to 26, so "C" gives 3 and "AA" gives 26 + 1 = 27; the final minus
        // one makes them zero-based.
        column = column * 26 + (c.unicode() - u'A' + 1);
        // Three letters reach "XFD", the last of 16384 columns, so a fourth letter is taken as no
        // reference.
        if (++letters > 3)
            return -1;
    }
    return letters == 0 ? -1 : column - 1;
}

struct SheetContext
{
    QStringList Strings;
    std::vector<NumberFormatKind> Styles;
    bool Date1904 = false;
};

QVariant CellValue(const QString &type, const QString &raw, int style, const SheetContext &context)
{
    // A missing or out-of-range shared string index gives null, which PutCell drops.
    if (type == QLatin1String("s")) {
        bool ok = false;
        const int index = raw.toInt(&ok);
        return ok && index >= 0 && index < context.Strings.size() ? QVariant(context.Strings[index])
                                                                  : QVariant();
    }
    if (type == QLatin1String("str") || type == QLatin1String("inlineStr"))
        return raw;
    // Only "1" reads as true; any other value is false.
    if (type == QLatin1String("b"))
        return raw.trimmed() == QLatin1String("1");
    // Error cells and cells without a value give null and so leave no entry in the grid.
    if (type == QLatin1String("e") || raw.isEmpty())
        return QVariant();
    if (type == QLatin1String("d")) {
        const QDateTime stamp = QDateTime::fromString(raw, Qt::ISODate);
        // A stamp at exactly midnight becomes a plain date.
        return stamp.time() == QTime(0, 0) ? QVariant(stamp.date()) : QVariant(stamp);
    }
    bool ok = false;
    const double number = raw.toDouble(&ok);
    // A value that is not a number is kept as its text.
    if (!ok)
        return raw;
    // A cell without a style (-1) or with an index past the style list is read as a plain number.
    const NumberFormatKind kind = style >= 0 && static_cast<size_t>(style) < context.Styles.size()
                                      ? context.Styles[static_cast<size_t>(style)]
                                      : NumberFormatKind::Number;
    return SerialDateValue(number, kind, context.Date1904);
}

void PutCell(CellGrid &cells, int row, int column, QVariant value)
{
    // Null values are never stored, so rows and lines end at their last non-null cell and a row
    // with none stays empty.
    if (value.isNull())
        return;
    // Rows skipped in between are created as empty lines.
    if (cells.size() <= static_cast<size_t>(row))
        cells.resize(static_cast<size_t>(row) + 1);
    std::vector<QVariant> &line = cells[static_cast<size_t>(row)];
    if (line.size() <= static_cast<size_t>(column))
        line.resize(static_cast<size_t>(column) + 1);
    line[static_cast<size_t>(column)] = std::move(value);
}

} // namespace

XlsxSheetList ReadXlsxSheetList(const QString &path)
{
    const ZipFile zip = OpenZip(path);
    const QHash<QString, QString> targets = Relationships(zip.get(), path);
    const QString entry = QStringLiteral("xl/workbook.xml");
    QXmlStreamReader xml(ReadPart(zip.get(), path, entry, true));
    XlsxSheetList list;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement() || xml.name() != QLatin1String("sheet"))
            continue;
        const QXmlStreamAttributes attributes = xml.attributes();
        // The sheet's r:id is resolved to a part path; an id that is not in the relationships
        // gives an empty target, which the next test skips.
        const QString target = targets.value(attributes.value(RelationshipNs, "id").toString());
        // Chart sheets and dialog sheets hold no cells.
        if (!target.contains(QLatin1String("worksheets/")))
            continue;
        // Names and Entries are appended together, so the same index gives a sheet's name and its
        // part.
        list.Names << attributes.value(QLatin1String("name")).toString();
        list.Entries << target;
    }
    CheckXml(xml, path, entry);
    return list;
}

CellGrid ReadXlsxCells(const QString &path, const QString &sheetEntry)
{
    // The archive is opened anew, so each call stands alone and needs only a part path from
    // ReadXlsxSheetList.
    const ZipFile zip = OpenZip(path);
    SheetContext context;
    context.Strings = SharedStrings(zip.get(), path);
    context.Styles = StyleKinds(zip.get(), path);
    context.Date1904 = Uses1904Dates(zip.get(), path);
    QXmlStreamReader xml(ReadPart(zip.get(), path, sheetEntry, true));
    CellGrid cells;
    int row = -1;
    int column = -1;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == QLatin1String("row")) {
            const int given = xml.attributes().value(QLatin1String("r")).toInt();
            // The r attribute is one-based, so r="5" gives row 4; a missing or zero r gives the
            // row after the previous one.
            row = given > 0 ? given - 1 : row + 1;
            // Resetting the column makes cells without a reference start at column 0 in each row.
            column = -1;
            if (row >= MaxRows)
                Damaged(path, QStringLiteral("%1 has more rows than a sheet can").arg(sheetEntry));
        } else if (xml.name() == QLatin1String("c") && row >= 0) {
            const QXmlStreamAttributes attributes = xml.attributes();
            const int given = ColumnOfReference(attributes.value(QLatin1String("r")));
            // A cell without a readable reference takes the column after the previous cell.
            column = given >= 0 ? given : column + 1;
            if (column >= MaxColumns)
                Damaged(path,
                        QStringLiteral("%1 has more columns than a sheet can").arg(sheetEntry));
            const QString type = attributes.value(QLatin1String("t")).toString();
            // A cell without a style gets -1, which CellValue reads as a plain number.
            const int style = attributes.hasAttribute(QLatin1String("s"))
                                  ? attributes.value(QLatin1String("s")).toInt()
                                  : -1;
            QString raw;
            // Reads to the cell's end tag, keeping the text of <v> or the inline <is>; a formula's
            // <f> text is ignored, so only its cached value counts.
            while (!xml.atEnd()) {
                xml.readNext();
                if (xml.isEndElement() && xml.name() == QLatin1String("c"))
                    break;
                if (xml.isStartElement() && xml.name() == QLatin1String("v"))
                    raw = xml.readElementText();
                else if (xml.isStartElement() && xml.name() == QLatin1String("is"))
                    raw = RichText(xml);
            }
            PutCell(cells, row, column, CellValue(type, raw, style, context));
        }
    }
    CheckXml(xml, path, sheetEntry);
    return cells;
}
