// The settings store, the recent-file list and the language index as the
// window reads and writes them.
#include "shell/recent_files.h"
#include "shell/settings.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Points the configuration folder at a fresh directory for one test.
class ConfigHome
{
public:
    // Saves the current FOLIOSCOPE_CONFIG_HOME and points it at the fresh temporary folder. The
    // destructor writes the saved value back, so each test starts from an empty configuration.
    ConfigHome() : m_previous(qgetenv("FOLIOSCOPE_CONFIG_HOME"))
    {
        qputenv("FOLIOSCOPE_CONFIG_HOME", m_dir.path().toUtf8());
    }
    ~ConfigHome() { qputenv("FOLIOSCOPE_CONFIG_HOME", m_previous); }
    QString Path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
    QByteArray m_previous;
};

// The settings root used by the tests. Test 133 shows that the leading "Software/" part is dropped
// from the file path and the last part names the .ini file.
const QString Root = QStringLiteral("Software/Folioscope/Folioscope Viewer/0");

TEST(SettingsStoreTest, ValuesAreTextInAnIniFileUnderTheConfigFolder)
{
    ConfigHome home;
    {
        SettingsStore store(Root);
        EXPECT_EQ(store.FileName(), home.Path() + "/Folioscope/Folioscope Viewer/0.ini");
        store.WriteInteger("Settings", "Language", 2);
        store.WriteBool("Placement", "RPreviewMaximized", true);
        // The store is flushed and goes out of scope before the file is read, so the checks read
        // the text that is on disk.
        store.Flush();
    }
    QFile file(home.Path() + "/Folioscope/Folioscope Viewer/0.ini");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(text.contains("[Settings]\nLanguage=2")) << text.toStdString();
    // A bool is stored as the number 1.
    EXPECT_TRUE(text.contains("RPreviewMaximized=1")) << text.toStdString();
}

TEST(SettingsStoreTest, MissingOrNonNumericValuesGiveTheDefault)
{
    ConfigHome home;
    SettingsStore store(Root);
    store.WriteString("Placement", "RPreviewLeft", "abc");
    // "abc" cannot be read as a number, so the default 17 is returned. The missing keys also fall
    // back to their defaults, 5 and true.
    EXPECT_EQ(store.ReadInteger("Placement", "RPreviewLeft", 17), 17);
    EXPECT_EQ(store.ReadInteger("Placement", "RPreviewTop", 5), 5);
    EXPECT_TRUE(store.ReadBool("Placement", "RPreviewMaximized", true));
}

TEST(SettingsStoreTest, LanguageIndexOutsideTheThreeBecomesEnglish)
{
    ConfigHome home;
    SettingsStore store(Root);
    // Only 0, 1 and 2 read back as written. Any other index, such as 7 or -1, reads back as 0.
    for (const auto &[saved, read] : {std::pair{0, 0}, {1, 1}, {2, 2}, {7, 0}, {-1, 0}}) {
        WriteLanguageIndex(store, saved);
        EXPECT_EQ(ReadLanguageIndex(store), read) << saved;
    }
}

TEST(SettingsStoreTest, PlacementRoundTripsAndFallsBackToTheCurrentRectangle)
{
    ConfigHome home;
    SettingsStore store(Root);
    const QRect current(10, 20, 600, 400);
    // With nothing saved, the placement is the rectangle passed in and is not maximized.
    EXPECT_EQ(ReadWindowPlacement(store, current).Normal, current);
    EXPECT_FALSE(ReadWindowPlacement(store, current).Maximized);
    WriteWindowPlacement(store, QRect(30, 40, 800, 500), true);
    // The right edge is stored as left plus width, 30 + 800 = 830, and not as QRect::right(),
    // which would be 829.
    EXPECT_EQ(store.ReadInteger("Placement", "RPreviewRight", 0), 830);
    const WindowPlacement read = ReadWindowPlacement(store, current);
    EXPECT_EQ(read.Normal, QRect(30, 40, 800, 500));
    EXPECT_TRUE(read.Maximized);
}

TEST(SettingsStoreTest, RecentFilesAreWrittenUnderTheirPositionsAndReadNewestFirst)
{
    ConfigHome home;
    SettingsStore store(Root);
    // A stale key beyond the new list must vanish, which shows that writing clears the whole
    // section first.
    store.WriteString("Recent Reports", "40", "stale");
    // Entries are stored under their positions as keys "0", "1", "2", newest first, and are read
    // back in that order.
    WriteRecentFileValues(store, {"/r/c.dtt", "/r/b.dtt", "/r/a.dtt"});
    EXPECT_EQ(store.ReadString("Recent Reports", "0"), "/r/c.dtt");
    EXPECT_EQ(store.ReadString("Recent Reports", "2"), "/r/a.dtt");
    EXPECT_EQ(store.ReadString("Recent Reports", "40"), QString()) << "the section is erased first";
    EXPECT_EQ(ReadRecentFileValues(store), (QStringList{"/r/c.dtt", "/r/b.dtt", "/r/a.dtt"}));
}

TEST(SettingsStoreTest, DesignerProgramIsReadFromTheVendorKey)
{
    ConfigHome home;
    // With no vendor key written, the designer program is an empty string.
    EXPECT_EQ(ReadDesignerProgram(), QString());
    {
        // The vendor store uses its own root and goes out of scope before ReadDesignerProgram
        // reads it.
        SettingsStore vendor("Software/Folioscope");
        vendor.WriteString("Locations", "Folioscope", "/opt/designer/bin/designer");
    }
    EXPECT_EQ(ReadDesignerProgram(), "/opt/designer/bin/designer");
}

TEST(RecentFileListTest, NewestFirstWithoutDuplicatesAndAtMostTwelve)
{
    RecentFileList list;
    // Thirteen adds with a limit of twelve: f13 ends up first and the oldest, f1, is dropped, so
    // f2 is last.
    for (int i = 1; i <= 13; ++i)
        list.Add(QStringLiteral("/r/f%1.dtt").arg(i));
    ASSERT_EQ(list.Files().size(), 12);
    EXPECT_EQ(list.Files().front(), "/r/f13.dtt");
    EXPECT_EQ(list.Files().back(), "/r/f2.dtt") << "the oldest file is dropped";

    // Names are compared without regard to case. The reopened file moves to the front with its new
    // spelling, the old spelling is removed and the size stays 12.
    list.Add("/R/F5.DTT");
    EXPECT_EQ(list.Files().size(), 12) << "reopening does not duplicate, whatever the case";
    EXPECT_EQ(list.Files().front(), "/R/F5.DTT");
    EXPECT_EQ(list.Files().count("/r/f5.dtt"), 0);
}

TEST(RecentFileListTest, LoadingSkipsVanishedFilesAndStopsWhenFull)
{
    QStringList saved;
    for (int i = 0; i < 15; ++i)
        saved << QStringLiteral("/r/f%1.dtt").arg(i);
    RecentFileList list;
    // The predicate treats f1 as missing. Loading keeps the saved order, skips f1 and stops at
    // twelve files: f0 and then f2 to f12.
    list.Load(saved, [](const QString &name) { return name != "/r/f1.dtt"; });
    EXPECT_EQ(list.Files().size(), 12);
    EXPECT_EQ(list.Files().front(), "/r/f0.dtt");
    EXPECT_FALSE(list.Files().contains("/r/f1.dtt"));
    EXPECT_EQ(list.Files().back(), "/r/f12.dtt");
}

} // namespace
