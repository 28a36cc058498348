// Feeds arbitrary text to the folder-and-file description (the XML-like text
// of the source), to the field and sort helpers over fixed listing lines, and
// to the item-line reader. Input: the description, a line "----", a sort order.
#include "data/folder_listing.h"
#include "platform/errors.h"

#include <QDateTime>
#include <cstddef>
#include <cstdint>
#include <utility>

namespace {

QStringList SampleLines()
{
    const QDateTime when(QDate(2024, 2, 29), QTime(13, 5, 7, 120));
    return {FolderItemLine(false, when, when, when, 1234, QStringLiteral("/tmp/a/b.txt")),
            FolderItemLine(true, when, when.addDays(1), when, 0, QStringLiteral("/tmp/a/c")),
            FolderItemLine(false, when.addYears(-30), when, when, 987654321,
                           QStringLiteral("/tmp/x y/ä.dat"))};
}

const QStringList FieldNames = {"FullPath",         "ItemName",    "ItemType",
                                "FileFolderMark",   "ItemCreated", "ItemLastModified",
                                "ItemLastAccessed", "ItemSize"};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text =
        QString::fromUtf8(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const qsizetype split = text.indexOf(QLatin1String("\n----\n"));
    const QString description = split < 0 ? text : text.left(split);
    const QString sortOrder = split < 0 ? QString() : text.mid(split + 6);
    try {
        FolderDescription::Parse(description);
    } catch (const FscError &) {
    }
    XmlTagValue(description, QStringLiteral("SOURCE"));
    QStringList lines = SampleLines();
    lines << description.left(400);
    for (const QString &line : std::as_const(lines)) {
        for (const QString &field : FieldNames)
            FolderItemFieldValue(line, field);
        FolderItemFieldValue(line, sortOrder.left(40));
    }
    try {
        SortFolderListing(lines, sortOrder);
    } catch (const FscError &) {
    }
    return 0;
}
