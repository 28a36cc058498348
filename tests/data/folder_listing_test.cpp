/*
 * Tests the folder-listing data source piece by piece. XmlTagValue and FolderDescription::Parse
 * read the dataset description. ListFolder walks a temporary folder tree into text lines.
 * FolderItemLine builds one line per item, and FolderItemFieldValue cuts named fields back out of
 * that line. SortFolderListing orders such lines by a named field. The fixture gives every
 * attribute flag something to include or leave out: files of known sizes and times, plus hidden,
 * read-only, pipe and link entries.
 */
#include "data/folder_listing.h"
#include "data/format_bridge.h"
#include "expr/functions_format.h"
#include "platform/errors.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

TEST(XmlTagValueTest, TakesTheTextUpToTheClosingTag)
{
    struct Case
    {
        QString text;
        QString tag;
        QString expected;
    };
    // Tag names match case-insensitively and the enclosed text keeps its blanks. A tag with no
    // closing tag yields empty text. The first match wins, so "<A><B>1</B></A><B>2</B>" gives "1".
    const Case cases[] = {
        {"<DATASET><SOURCE>FILES</SOURCE></DATASET>", "SOURCE", "FILES"},
        {"<dataset><source> files </Source></dataset>", "SOURCE", " files "},
        {"<SOURCE>FILES", "SOURCE", ""},
        {"nothing here", "SOURCE", ""},
        {"<A><B>1</B></A><B>2</B>", "B", "1"},
        {"<OPTIONS></OPTIONS>", "OPTIONS", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(XmlTagValue(c.text, c.tag), c.expected) << c.text.toStdString();
}

TEST(FolderDescriptionTest, ReadsSourceAndOptions)
{
    struct Case
    {
        QString text;
        FolderListWhat what;
        bool subfolders, readOnly, hidden, system;
        QString mask;
    };
    // SOURCE is trimmed and read case-insensitively. An option flag is set only when its text is
    // exactly "1", so " 1" and "yes" leave it false. The file mask comes back upper-cased.
    const Case cases[] = {
        {"<DATASET><SOURCE> files </SOURCE></DATASET>", flwFiles, false, false, false, false, ""},
        {"  <DATASET><SOURCE>Folders</SOURCE></DATASET>  ", flwFolders, false, false, false, false,
         ""},
        {"<DATASET><SOURCE>FILES_AND_FOLDERS</SOURCE><OPTIONS><IncludeSubFolders>1"
         "</IncludeSubFolders><INCLUDEREADONLY>1</INCLUDEREADONLY><INCLUDEHIDDEN>1</INCLUDEHIDDEN>"
         "<INCLUDESYSTEM>1</INCLUDESYSTEM><FILEMASK>*.txt;*.csv</FILEMASK></OPTIONS></DATASET>",
         flwFilesAndFolders, true, true, true, true, "*.TXT;*.CSV"},
        {"<DATASET><SOURCE>FILES</SOURCE><OPTIONS><INCLUDESUBFOLDERS> 1</INCLUDESUBFOLDERS>"
         "<INCLUDEHIDDEN>yes</INCLUDEHIDDEN></OPTIONS></DATASET>",
         flwFiles, false, false, false, false, ""},
    };
    for (const Case &c : cases) {
        const FolderDescription d = FolderDescription::Parse(c.text);
        EXPECT_EQ(d.What, c.what) << c.text.toStdString();
        EXPECT_EQ(d.IncludeSubfolders, c.subfolders) << c.text.toStdString();
        EXPECT_EQ(d.IncludeReadOnly, c.readOnly) << c.text.toStdString();
        EXPECT_EQ(d.IncludeHidden, c.hidden) << c.text.toStdString();
        EXPECT_EQ(d.IncludeSystem, c.system) << c.text.toStdString();
        EXPECT_EQ(d.FileMask, c.mask) << c.text.toStdString();
    }
}

TEST(FolderDescriptionTest, BrokenDescriptionsAreRefused)
{
    // Every text here raises the same error: empty text, a blank DATASET, an unclosed DATASET, an
    // unknown or empty SOURCE, and a missing SOURCE.
    const char *broken[] = {
        "",
        "<DATASET>  </DATASET>",
        "<DATASET><SOURCE>FILES</SOURCE>",
        "<DATASET><SOURCE>FILE</SOURCE></DATASET>",
        "<DATASET><SOURCE></SOURCE></DATASET>",
        "<DATASET><OPTIONS></OPTIONS></DATASET>",
    };
    for (const char *text : broken) {
        try {
            FolderDescription::Parse(text);
            ADD_FAILURE() << text;
        } catch (const EngineError &e) {
            EXPECT_EQ(e.message(), "KZR-00001: Invalid XML decsription of the dataset.") << text;
        }
    }
}

// When a time is given it becomes both the modification and the access time, so the listing test
// can check the time columns. ASSERT_TRUE here returns only from this helper, not from the test.
void WriteFile(const QString &path, qint64 size, const QDateTime &modified = QDateTime())
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(QByteArray(size, 'x'));
    file.flush();
    if (modified.isValid()) {
        file.setFileTime(modified, QFileDevice::FileModificationTime);
        file.setFileTime(modified, QFileDevice::FileAccessTime);
    }
}

// A folder with files of known sizes, hidden and read-only items, a pipe,
// a sub-folder, a hidden sub-folder and a link back to the top.
class FolderListingTest : public ::testing::Test
{
protected:
    // The current folder is saved because ListFolder leaves the listed root as the current folder;
    // TearDown puts it back.
    void SetUp() override
    {
        m_savedCurrent = QDir::currentPath();
        ASSERT_TRUE(m_dir.isValid());
        m_root = m_dir.path();
        WriteFile(m_root + "/a.txt", 10, QDateTime(QDate(2012, 3, 5), QTime(14, 30, 0, 123)));
        WriteFile(m_root + "/B.CSV", 2000);
        WriteFile(m_root + "/c.log", 0);
        WriteFile(m_root + "/.hidden.txt", 1);
        WriteFile(m_root + "/ro.txt", 3);
        // Dropping the write permissions makes ro.txt read-only. Names starting with a dot, such
        // as .hidden.txt and .hid, count as hidden in the cases below.
        QFile::setPermissions(m_root + "/ro.txt", QFileDevice::ReadOwner | QFileDevice::ReadGroup);
        QDir(m_root).mkpath("sub/.hid");
        QDir(m_root).mkpath("Zsub");
        WriteFile(m_root + "/sub/d.txt", 5);
        WriteFile(m_root + "/sub/.hid/e.txt", 5);
        // The expected results list this FIFO only when system items are asked for.
        ASSERT_EQ(::mkfifo(QFile::encodeName(m_root + "/pipe").constData(), 0644), 0);
        // The link points from sub back up to the root. The recursive case lists "sub/loop" itself
        // but nothing beneath it.
        QFile::link(m_root, m_root + "/sub/loop");
    }
    void TearDown() override { QDir::setCurrent(m_savedCurrent); }

    // The two flags after the kind are false, so each line is just the item's path relative to the
    // root, such as "sub/d.txt". Sorting makes the comparison independent of directory order.
    QStringList List(const QString &masks, FolderListWhat what, bool recurse, bool system,
                     bool hidden, bool readOnly)
    {
        QStringList lines;
        ListFolder(m_root, m_root, masks, lines, what, false, false, recurse, system, hidden,
                   readOnly);
        lines.sort();
        return lines;
    }

    QTemporaryDir m_dir;
    QString m_root;
    QString m_savedCurrent;
};

TEST_F(FolderListingTest, ChoosesItemsByKindMaskAndAttributes)
{
    struct Case
    {
        const char *masks;
        FolderListWhat what;
        bool recurse, system, hidden, readOnly;
        QStringList expected;
    };
    // An empty mask takes everything. Masks match case-insensitively and are split on ';' with
    // blanks allowed. A file matched by two masks appears twice, as "a.txt" does with "*.txt;a*".
    // "?" stands for one character. Hidden and read-only files appear only with their flags, and
    // zero-byte c.log is still listed. sub/.hid/e.txt is not listed in either recursive case.
    const Case cases[] = {
        {"", flwFiles, false, false, false, false, {"B.CSV", "a.txt", "c.log"}},
        {"*.*", flwFolders, false, false, false, false, {"Zsub", "sub"}},
        {"*.TXT", flwFiles, false, false, false, false, {"a.txt"}},
        {"*.txt; *.csv", flwFiles, false, false, false, false, {"B.CSV", "a.txt"}},
        {"*.txt;a*", flwFiles, false, false, false, false, {"a.txt", "a.txt"}},
        {"?.*", flwFiles, false, false, false, false, {"B.CSV", "a.txt", "c.log"}},
        {"*.txt", flwFiles, false, false, true, true, {".hidden.txt", "a.txt", "ro.txt"}},
        {"", flwFiles, false, true, false, false, {"B.CSV", "a.txt", "c.log", "pipe"}},
        {"*.txt", flwFiles, true, false, false, false, {"a.txt", "sub/d.txt"}},
        {"*.txt", flwFiles, true, false, true, false, {".hidden.txt", "a.txt", "sub/d.txt"}},
        {"",
         flwFilesAndFolders,
         true,
         false,
         false,
         false,
         {"B.CSV", "Zsub", "a.txt", "c.log", "sub", "sub/d.txt", "sub/loop"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(List(c.masks, c.what, c.recurse, c.system, c.hidden, c.readOnly), c.expected)
            << c.masks << " what " << c.what << " recurse " << c.recurse;
}

TEST_F(FolderListingTest, LinesCarryMarkTimesSizeAndFullPath)
{
    // The line already in the list is gone afterwards, so ListFolder starts from an empty list.
    QStringList lines{"left over"};
    ListFolder(m_root, m_root, "a.txt;sub", lines, flwFilesAndFolders, true, true, false, false,
               false, false);
    // Each line has a fixed layout. The mark is at column 0: "1" for a file, "0" for a folder.
    // Three 17-digit times in yyyyMMddhhmmsszzz form follow at columns 1, 18 and 35, in the order
    // created, modified, accessed. A 15-digit zero-padded size sits at column 52 and the full path
    // starts at 67. So mid(18, 17) is the modification time that WriteFile set on a.txt.
    ASSERT_EQ(lines.size(), 2);
    const QString file = lines[0];
    EXPECT_EQ(file.left(1), "1");
    EXPECT_EQ(file.mid(18, 17), "20120305143000123");
    EXPECT_EQ(file.mid(52, 15), "000000000000010");
    EXPECT_EQ(file.mid(67), m_root + "/a.txt");
    EXPECT_EQ(lines[1].left(1), "0");
    EXPECT_EQ(lines[1].mid(52, 15), "000000000000000");
    // After the call the current folder is the listed root, compared in canonical form.
    EXPECT_EQ(QDir::currentPath(), QDir(m_root).canonicalPath());
}

TEST_F(FolderListingTest, UnreadableOrBlankFolders)
{
    QStringList lines{"kept"};
    // A folder that does not exist leaves the lines as they were.
    ListFolder(m_root, m_root + "/missing", "", lines, flwFiles, true, true, false, false, false,
               false);
    EXPECT_EQ(lines, QStringList{"kept"});
    // A blank folder name clears the lines.
    ListFolder(m_root, "  ", "", lines, flwFiles, true, true, false, false, false, false);
    EXPECT_TRUE(lines.isEmpty());
}

TEST(FolderItemTest, TimesAreWrittenInTheFormatSettings)
{
    TFormatSettings settings;
    settings.ShortDateFormat = "d.m.yyyy";
    settings.LongTimeFormat = "hh:nn:ss";
    settings.DateSeparator = u'.';
    // ItemCreated is written with ShortDateFormat, a blank, then LongTimeFormat. "d.m.yyyy" and
    // "hh:nn:ss" turn 2012-03-05 14:30:00.123 into "5.3.2012 14:30:00", with the milliseconds
    // dropped.
    FormatSettingsScope scope(settings);
    const QDateTime created(QDate(2012, 3, 5), QTime(14, 30, 0, 123));
    const QString line = FolderItemLine(false, created, created, created, 1, "/x");
    EXPECT_EQ(FolderItemFieldValue(line, "ItemCreated"), "5.3.2012 14:30:00");
}

TEST(FolderItemTest, FieldsAreCutFromTheLine)
{
    const QDateTime created(QDate(2012, 3, 5), QTime(14, 30, 0, 123));
    const QDateTime modified(QDate(2020, 1, 2), QTime(3, 4, 5));
    const QDateTime accessed(QDate(2021, 6, 7), QTime(0, 0));
    const qint64 big = 3'000'000'000LL;
    const QString line =
        FolderItemLine(false, created, modified, accessed, big, "/data/Reports/Sales.2024.dtt");
    struct Case
    {
        QString field;
        QString expected;
    };
    // Field names match case-insensitively. ItemName is the last path part. ItemType is the
    // upper-cased text after the last dot, so "DTT" and not "2024". A size of three billion
    // survives past 32 bits. ListItem is not a folder field and yields empty text.
    const Case cases[] = {
        {"FullPath", "/data/Reports/Sales.2024.dtt"},
        {"ITEMNAME", "Sales.2024.dtt"},
        {"itemtype", "DTT"},
        {"FileFolderMark", "1"},
        {"ItemSize", "3000000000"},
        {"ItemCreated", DateTimeText(created)},
        {"ItemLastModified", DateTimeText(modified)},
        {"ItemLastAccessed", DateTimeText(accessed)},
        {"ListItem", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FolderItemFieldValue(line, c.field), c.expected) << c.field.toStdString();
    // A name without an extension has an empty type, and a line too short for a field yields empty
    // text.
    EXPECT_EQ(FolderItemFieldValue(FolderItemLine(true, created, created, created, 0, "/x/noext"),
                                   "ItemType"),
              "");
    EXPECT_EQ(FolderItemFieldValue("short", "ItemSize"), "");
    EXPECT_EQ(FolderItemFieldValue("short", "ItemCreated"), "");
}

// Modified runs opposite to created: day 1 is modified on January 10, and day 4 on January 7. This
// lets the ItemCreated and ItemLastModified cases tell the two fields apart.
QString Item(bool folder, qint64 size, const QString &path, int day = 1)
{
    const QDateTime t(QDate(2020, 1, day), QTime(12, 0));
    const QDateTime modified(QDate(2020, 1, 11 - day), QTime(12, 0));
    return FolderItemLine(folder, t, modified, t, size, path);
}

QStringList Paths(const QStringList &lines)
{
    QStringList paths;
    for (const QString &line : lines)
        paths << FolderItemFieldValue(line, "FullPath");
    return paths;
}

TEST(FolderSortTest, OrdersByTheNamedField)
{
    const QStringList lines = {
        Item(false, 300, "/r/b.TXT", 3), Item(true, 0, "/r/Zdir", 1),
        Item(false, 20, "/r/A.csv", 2),  Item(true, 0, "/r/adir", 4),
        Item(false, 300, "/r/c.txt", 5),
    };
    struct Case
    {
        const char *order;
        QStringList expected;
    };
    // All orders except FullPath put folders before files. Within each group they order by the
    // field, with names compared case-insensitively breaking ties: b.TXT comes before c.txt, both
    // size 300. DESC, in any case and with blanks, and "descending" reverse the ascending order
    // exactly, ties included. ItemLastModified therefore gives adir (Jan 7) and Zdir (Jan 10),
    // then c.txt (6), b.TXT (8) and A.csv (9).
    const Case cases[] = {
        {"", {"/r/adir", "/r/Zdir", "/r/A.csv", "/r/b.TXT", "/r/c.txt"}},
        {"FullPath", {"/r/A.csv", "/r/adir", "/r/b.TXT", "/r/c.txt", "/r/Zdir"}},
        {"fullpath desc", {"/r/Zdir", "/r/c.txt", "/r/b.TXT", "/r/adir", "/r/A.csv"}},
        {"ItemSize DESC", {"/r/c.txt", "/r/b.TXT", "/r/A.csv", "/r/Zdir", "/r/adir"}},
        {"  itemsize   descending ", {"/r/c.txt", "/r/b.TXT", "/r/A.csv", "/r/Zdir", "/r/adir"}},
        {"ItemSize ASC", {"/r/adir", "/r/Zdir", "/r/A.csv", "/r/b.TXT", "/r/c.txt"}},
        {"ItemType", {"/r/adir", "/r/Zdir", "/r/A.csv", "/r/b.TXT", "/r/c.txt"}},
        {"ItemName DESC", {"/r/c.txt", "/r/b.TXT", "/r/A.csv", "/r/Zdir", "/r/adir"}},
        {"ItemCreated", {"/r/Zdir", "/r/adir", "/r/A.csv", "/r/b.TXT", "/r/c.txt"}},
        {"ItemLastModified", {"/r/adir", "/r/Zdir", "/r/c.txt", "/r/b.TXT", "/r/A.csv"}},
        {"FileFolderMark DESC", {"/r/c.txt", "/r/b.TXT", "/r/A.csv", "/r/Zdir", "/r/adir"}},
    };
    for (const Case &c : cases) {
        QStringList sorted = lines;
        SortFolderListing(sorted, c.order);
        EXPECT_EQ(Paths(sorted), c.expected) << c.order;
    }
}

TEST(FolderSortTest, UnknownFieldIsRefusedEvenForAnEmptyListing)
{
    // The field name is checked even when there are no lines, and a refused order leaves the list
    // untouched.
    for (const QStringList &lines : {QStringList{Item(false, 1, "/r/a")}, QStringList{}}) {
        QStringList copy = lines;
        try {
            SortFolderListing(copy, "Size DESC");
            ADD_FAILURE();
        } catch (const EngineError &e) {
            EXPECT_EQ(e.message(), "KZR-00100: Invalid sort order.");
        }
        EXPECT_EQ(copy, lines);
    }
}

} // namespace
