/*
 * Builds, reads and sorts text lines that describe folder items. ListFolder packs its arguments
 * into ListingOptions and hands them to ListOne, which walks the folder with QDir, tests each
 * entry against the masks and Keep, and appends one line per survivor: the bare name, or with
 * WithInfo the fixed-width record that FolderItemLine writes. FolderItemFieldValue and SortKey cut
 * fields back out of that record at the offsets defined below, so the writer and both readers
 * depend on one layout. FolderDescription::Parse turns XML-like description text into the choices
 * a listing is made with.
 */
#include "data/folder_listing.h"

#include "data/data_errors.h"
#include "data/format_bridge.h"
#include "platform/errors.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>

namespace {

// Record layout: the mark at 0, three 17-character times at 1, 18 and 35, the 15-digit size at 52,
// and the path from 67 to the end.
constexpr int TimeLength = 17;
constexpr int CreatedAt = 1;
constexpr int ModifiedAt = CreatedAt + TimeLength;
constexpr int AccessedAt = ModifiedAt + TimeLength;
constexpr int SizeAt = AccessedAt + TimeLength;
constexpr int SizeLength = 15;
constexpr int PathAt = SizeAt + SizeLength;

const QString TimeFormat = QStringLiteral("yyyyMMddhhmmsszzz");

QString TimeText(const QDateTime &moment)
{
    // An invalid time is written as 17 zeros, which keeps the width; DecodeTime cannot parse that
    // back, so the field reads as empty.
    const QDateTime local = moment.isValid() ? moment.toLocalTime() : QDateTime();
    return local.isValid() ? local.toString(TimeFormat) : QString(TimeLength, u'0');
}

QDateTime DecodeTime(const QString &text)
{
    return QDateTime::fromString(text, TimeFormat);
}

QString PathOf(const QString &line)
{
    return line.mid(PathAt);
}

QString ItemName(const QString &path)
{
    // With no "/", lastIndexOf gives -1 and the whole path is the name.
    return path.mid(path.lastIndexOf(u'/') + 1);
}

// The extension after the last "." of the last path component, without the ".".
QString ItemType(const QString &path)
{
    const QString name = ItemName(path);
    const qsizetype dot = name.lastIndexOf(u'.');
    // "report.tar.gz" gives "GZ", ".profile" gives "PROFILE", and a name with no dot gives an
    // empty type.
    return dot < 0 ? QString() : name.mid(dot + 1).toUpper();
}

QRegularExpression MaskPattern(const QString &mask)
{
    // "*.*" means every name, including names without a dot, which the general translation would
    // miss because it demands a literal ".".
    if (mask == QLatin1String("*.*"))
        return QRegularExpression(QStringLiteral("^.*$"),
                                  QRegularExpression::DotMatchesEverythingOption);
    // "*" becomes any run, "?" any one character, and everything else is escaped, so "a?.txt"
    // matches "ab.TXT" but not "abc.txt".
    QString rx;
    for (const QChar c : mask) {
        if (c == u'*')
            rx += QLatin1String(".*");
        else if (c == u'?')
            rx += u'.';
        else
            rx += QRegularExpression::escape(QString(c));
    }
    return QRegularExpression(QRegularExpression::anchoredPattern(rx),
                              QRegularExpression::CaseInsensitiveOption |
                                  QRegularExpression::DotMatchesEverythingOption);
}

bool IsHidden(const QFileInfo &info)
{
    return info.fileName().startsWith(u'.');
}

bool IsSystem(const QFileInfo &info)
{
    // QFileInfo follows links, so a link whose target is missing is neither file nor folder and
    // counts here.
    return !info.isFile() && !info.isDir();
}

bool IsReadOnly(const QFileInfo &info)
{
    // Only the owner's write bit is read; an item that does not exist is never read-only.
    return info.exists() && !(info.permissions() & QFileDevice::WriteOwner);
}

QString WithSlash(const QString &folder)
{
    return folder.endsWith(u'/') ? folder : folder + u'/';
}

struct ListingOptions
{
    QString Root;
    QStringList Masks;
    FolderListWhat What;
    bool WithInfo;
    bool FullPath;
    bool Recurse;
    bool IncludeSystem;
    bool IncludeHidden;
    bool IncludeReadOnly;
};

// An item must pass all four tests: kind first, then read-only, hidden and system, each of which
// drops it unless the matching Include option is set.
bool Keep(const QFileInfo &info, const ListingOptions &options)
{
    const bool isDir = info.isDir();
    if ((options.What == flwFiles && isDir) || (options.What == flwFolders && !isDir))
        return false;
    if (IsReadOnly(info) && !options.IncludeReadOnly)
        return false;
    if (IsHidden(info) && !options.IncludeHidden)
        return false;
    return !IsSystem(info) || options.IncludeSystem;
}

QString LineFor(const QFileInfo &info, const QString &name, const ListingOptions &options)
{
    if (!options.WithInfo)
        return name;
    // Where no creation time is known, the last write time stands in; folders always record size
    // 0.
    const QDateTime born = info.birthTime();
    return FolderItemLine(info.isDir(), born.isValid() ? born : info.lastModified(),
                          info.lastModified(), info.lastRead(), info.isDir() ? 0 : info.size(),
                          name);
}

void ListOne(const QString &folder, QStringList &list, const ListingOptions &options,
             QSet<QString> &visited)
{
    // A blank folder empties the list rather than keeping earlier lines.
    if (folder.trimmed().isEmpty()) {
        list.clear();
        return;
    }
    // If the folder cannot be made current, it and everything below it are skipped without an
    // error.
    if (!QDir::setCurrent(folder))
        return;
    // Links may lead back to a folder already listed.
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    // Keyed by canonical path, so one folder reached by two names or through a link is listed
    // once.
    if (visited.contains(canonical))
        return;
    visited.insert(canonical);
    // Only the call for the root itself clears the list; recursive calls keep appending. "/a/b"
    // and "/A/B/" both count as the root.
    if (WithSlash(folder).compare(WithSlash(options.Root), Qt::CaseInsensitive) == 0)
        list.clear();

    const QDir dir(folder);
    const QFileInfoList entries = dir.entryInfoList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    const QString prefix = WithSlash(folder);
    // Masks form the outer loop, so lines are grouped by mask and an item matching two masks is
    // appended twice.
    for (const QString &mask : options.Masks) {
        const QRegularExpression pattern = MaskPattern(mask);
        for (const QFileInfo &info : entries) {
            if (!pattern.match(info.fileName()).hasMatch() || !Keep(info, options))
                continue;
            QString name = prefix + info.fileName();
            // Without FullPath, "/data/sub/x.txt" under root "/data" becomes "sub/x.txt".
            if (!options.FullPath)
                name = QDir(options.Root).relativeFilePath(name);
            list.append(LineFor(info, name, options));
        }
    }
    if (!options.Recurse)
        return;
    // Hidden and system sub-folders are never entered, whatever the include options; children are
    // listed after their parent's own lines.
    for (const QFileInfo &info : entries)
        if (info.isDir() && !IsHidden(info) && !IsSystem(info))
            ListOne(prefix + info.fileName(), list, options, visited);
}

} // namespace

QString XmlTagValue(const QString &text, const QString &tag)
{
    // The tag is found anywhere, case ignored, and one character after it is skipped: in
    // "<SOURCE>Files</SOURCE>" SOURCE sits at 1, rest starts at 8 with "Files</SOURCE>", and
    // "Files" comes back.
    const qsizetype at = text.indexOf(tag, 0, Qt::CaseInsensitive);
    if (at < 0)
        return QString();
    const QString rest = text.mid(at + tag.size() + 1);
    const qsizetype end = rest.indexOf(QStringLiteral("</") + tag + u'>', 0, Qt::CaseInsensitive);
    return end < 0 ? QString() : rest.left(end);
}

FolderDescription FolderDescription::Parse(const QString &description)
{
    const QString dataset = XmlTagValue(description.trimmed(), QStringLiteral("DATASET")).trimmed();
    if (dataset.isEmpty())
        throw EngineError(DataText::InvalidXmlDescription);
    FolderDescription result;
    // " files " selects flwFiles after trimming and upper-casing; any other value throws.
    const QString source = XmlTagValue(dataset, QStringLiteral("SOURCE")).trimmed().toUpper();
    if (source == QLatin1String("FILES"))
        result.What = flwFiles;
    else if (source == QLatin1String("FOLDERS"))
        result.What = flwFolders;
    else if (source == QLatin1String("FILES_AND_FOLDERS"))
        result.What = flwFilesAndFolders;
    else
        throw EngineError(DataText::InvalidXmlDescription);
    // The whole OPTIONS block is upper-cased, so the flags compare without case and FILEMASK comes
    // back in upper case.
    const QString options = XmlTagValue(dataset, QStringLiteral("OPTIONS")).toUpper();
    const auto flag = [&options](const char *tag) {
        // A flag is on only when its value is exactly "1"; a missing tag, "true" or " 1" leaves it
        // off.
        return XmlTagValue(options, QLatin1String(tag)) == QLatin1String("1");
    };
    result.IncludeSubfolders = flag("INCLUDESUBFOLDERS");
    result.IncludeReadOnly = flag("INCLUDEREADONLY");
    result.IncludeHidden = flag("INCLUDEHIDDEN");
    result.IncludeSystem = flag("INCLUDESYSTEM");
    result.FileMask = XmlTagValue(options, QStringLiteral("FILEMASK"));
    return result;
}

void ListFolder(const QString &root, const QString &folder, const QString &masks, QStringList &list,
                FolderListWhat what, bool withInfo, bool fullPath, bool recurse, bool includeSystem,
                bool includeHidden, bool includeReadOnly)
{
    ListingOptions options{
        root, {}, what, withInfo, fullPath, recurse, includeSystem, includeHidden, includeReadOnly};
    if (masks.trimmed().isEmpty()) {
        options.Masks = {QStringLiteral("*.*")};
    } else {
        options.Masks = masks.split(u';');
        // Parts after the first are trimmed, so "*.txt; *.csv" gives "*.txt" and "*.csv".
        for (qsizetype i = 1; i < options.Masks.size(); ++i)
            options.Masks[i] = options.Masks[i].trimmed();
    }
    // One visited set per call: a folder met twice in one listing is skipped, but a new call lists
    // it again.
    QSet<QString> visited;
    ListOne(folder, list, options, visited);
}

QString FolderItemLine(bool isFolder, const QDateTime &created, const QDateTime &modified,
                       const QDateTime &accessed, qint64 size, const QString &path)
{
    // A 1234-byte file gives "1", three 17-digit times, "000000000001234", then the path.
    return QString(isFolder ? u'0' : u'1') + TimeText(created) + TimeText(modified) +
           TimeText(accessed) + QStringLiteral("%1").arg(size, SizeLength, 10, QChar(u'0')) + path;
}

QString FolderItemFieldValue(const QString &line, const QString &fieldName)
{
    const QString field = fieldName.toUpper();
    const auto time = [&line](int at) {
        const QDateTime moment = DecodeTime(line.mid(at, TimeLength));
        return moment.isValid() ? DateTimeText(moment) : QString();
    };
    // Names are compared upper-case, so "ItemName" works too.
    if (field == QLatin1String("FULLPATH"))
        return PathOf(line);
    if (field == QLatin1String("ITEMNAME"))
        return ItemName(PathOf(line));
    if (field == QLatin1String("ITEMTYPE"))
        return ItemType(PathOf(line));
    if (field == QLatin1String("FILEFOLDERMARK"))
        return line.left(1);
    if (field == QLatin1String("ITEMCREATED"))
        return time(CreatedAt);
    if (field == QLatin1String("ITEMLASTMODIFIED"))
        return time(ModifiedAt);
    if (field == QLatin1String("ITEMLASTACCESSED"))
        return time(AccessedAt);
    if (field == QLatin1String("ITEMSIZE")) {
        bool ok = false;
        // The digits read back as a number, so "000000000001234" gives "1234".
        const qint64 size = line.mid(SizeAt, SizeLength).toLongLong(&ok);
        return ok ? QString::number(size) : QString();
    }
    return QString();
}

namespace {

QString Padded(const QString &text, int width)
{
    // Padding never truncates, so names over 255 characters give longer keys.
    return text.leftJustified(width, u' ', false);
}

// The key put in front of the full path; nullopt for an unknown field.
std::optional<QString> SortKey(const QString &line, const QString &field)
{
    const QString mark = line.left(1);
    // An empty field sorts by mark and path alone, so folders come before files.
    if (field.isEmpty() || field == QLatin1String("FILEFOLDERMARK"))
        return mark;
    if (field == QLatin1String("FULLPATH"))
        return QString();
    if (field == QLatin1String("ITEMNAME"))
        return mark + Padded(ItemName(PathOf(line)), 255);
    // Types are cut or padded to 20 characters so the path behind them starts at the same place in
    // every key.
    if (field == QLatin1String("ITEMTYPE"))
        return mark + ItemType(PathOf(line)).left(20).leftJustified(20);
    // The zero-padded size and the fixed-width times sort as text in numeric and time order.
    if (field == QLatin1String("ITEMSIZE"))
        return mark + line.mid(SizeAt, SizeLength);
    if (field == QLatin1String("ITEMCREATED"))
        return mark + line.mid(CreatedAt, TimeLength);
    if (field == QLatin1String("ITEMLASTMODIFIED"))
        return mark + line.mid(ModifiedAt, TimeLength);
    if (field == QLatin1String("ITEMLASTACCESSED"))
        return mark + line.mid(AccessedAt, TimeLength);
    return std::nullopt;
}

} // namespace

void SortFolderListing(QStringList &lines, const QString &sortOrder)
{
    // "ItemSize desc" gives field "ITEMSIZE" with descending set; other words after the first
    // blank are ignored.
    const QString order = sortOrder.trimmed().toUpper();
    const bool descending =
        order.endsWith(QLatin1String(" DESC")) || order.endsWith(QLatin1String(" DESCENDING"));
    const qsizetype blank = order.indexOf(u' ');
    const QString field = blank < 0 ? order : order.left(blank).trimmed();

    // SortKey is tried on an empty line only to reject an unknown field before any line is
    // touched.
    if (!SortKey(QString(), field))
        throw EngineError(DataText::InvalidSortOrder);

    struct Keyed
    {
        QString key;
        QString line;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(lines.size());
    for (const QString &line : std::as_const(lines)) {
        // Under ITEMSIZE, a key looks like "1" + "000000000001234" + "/d/x.txt".
        keyed.push_back({*SortKey(line, field) + PathOf(line), line});
    }
    std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed &a, const Keyed &b) {
        return QString::compare(a.key, b.key, Qt::CaseInsensitive) < 0;
    });
    // The whole ascending result is reversed, mark included, so files then come before folders.
    if (descending)
        std::reverse(keyed.begin(), keyed.end());
    lines.clear();
    for (Keyed &item : keyed)
        lines.append(std::move(item.line));
}
