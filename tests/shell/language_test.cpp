// Language packs: their format, the three packs we ship, loading with its
// fall-back and messages, the version check; and the help topics.
#include "shell/help.h"
#include "shell/language.h"
#include "ui/prompt.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The packs are read from the source tree's resources, so these tests check the files as they
// ship, not installed copies.
const QString PackFolder = QStringLiteral(FSC_SOURCE_DIR "/resources/lang");

// Every identifier the program shows a text for.
QList<int> IdentifiersInUse()
{
    // Single identifiers are listed here and whole runs are added from the ranges below; the list
    // is only walked, so its order does not matter.
    QList<int> ids = {1,     2,     5,     6,     7,     8,     14,    18,    22,    26,    27,
                      28,    29,    31,    43,    58,    59,    60,    78,    79,    82,    93,
                      100,   107,   114,   117,   129,   130,   131,   132,   148,   155,   156,
                      157,   161,   171,   193,   204,   205,   207,   215,   220,   221,   223,
                      224,   231,   239,   241,   243,   244,   245,   247,   248,   319,   338,
                      514,   561,   912,   20001, 20002, 20003, 20004, 20006, 20007, 20008, 20016,
                      20310, 20311, 20316, 20320, 20451, 20452, 20602, 20603, 40001, 40003, 40004,
                      40010, 40013, 40014, 40015, 40018, 40029, 40031, 40072, 40079, 40084, 40085,
                      40497, 40701, 40702, 40703, 40740, 40742, 40743, 40744, 50000};
    // Both ends of each pair are included: {20282, 20289} adds eight identifiers, 20282 through
    // 20289.
    const std::pair<int, int> ranges[] = {{20282, 20289}, {20701, 20711}, {40711, 40714},
                                          {40732, 40738}, {40751, 40766}, {40772, 40776},
                                          {40781, 40785}, {40791, 40795}, {40797, 40800}};
    for (const auto &[first, last] : ranges)
        for (int id = first; id <= last; ++id)
            ids << id;
    return ids;
}

// A text made only of spaces counts as missing because of trimmed(); each pack must also carry a
// version text that IsPackOutOfDate accepts.
TEST(LanguagePackTest, EveryShippedPackHasATextForEveryIdentifier)
{
    // ASSERT_TRUE ends the whole test at the first pack that cannot be read, so later packs go
    // unchecked until it is fixed.
    for (const QString name : {"english.lng", "german.lng", "ukrainian.lng"}) {
        const auto pack = LanguagePack::Read(PackFolder + '/' + name);
        ASSERT_TRUE(pack) << name.toStdString();
        for (int id : IdentifiersInUse())
            EXPECT_FALSE(pack->Text(id).trimmed().isEmpty()) << name.toStdString() << " " << id;
        EXPECT_FALSE(IsPackOutOfDate(pack->Text(PackVersionId))) << name.toStdString();
    }
}

// A translation that drops or adds a placeholder would no longer match what its callers fill in;
// 40782 takes two, like "Page %s of %s".
TEST(LanguagePackTest, FormatTextsTakeTheArgumentsTheirCallersPass)
{
    // identifier and how many "%s"/"%d" its callers fill
    const std::pair<int, int> formats[] = {{43, 1},    {59, 1},    {93, 1},    {107, 1},
                                           {130, 1},   {132, 1},   {155, 1},   {40711, 1},
                                           {40712, 1}, {40713, 1}, {40714, 1}, {40781, 1},
                                           {40782, 2}, {40798, 1}, {40799, 1}};
    for (const QString name : {"english.lng", "german.lng", "ukrainian.lng"}) {
        const auto pack = LanguagePack::Read(PackFolder + '/' + name);
        ASSERT_TRUE(pack);
        for (const auto &[id, count] : formats) {
            const QString text = pack->Text(id);
            // Only the sum of both kinds is compared, so a pack that writes %d where the English
            // has %s still passes.
            EXPECT_EQ(text.count("%s") + text.count("%d"), count)
                << name.toStdString() << " " << id;
        }
    }
}

TEST(LanguagePackTest, LinesAndEscapes)
{
    // Both CRLF and LF endings are accepted, lines starting with '#' and blank lines are skipped,
    // and spaces around the identifier are trimmed.
    const auto pack = LanguagePack::Parse("# comment\r\n\r\n7=&Close\r\n"
                                          "93=Line one\\nline two\\tend \\\\ back\n"
                                          " 40782 =Page %s of %s=\n");
    ASSERT_TRUE(pack);
    EXPECT_EQ(pack->Text(7), "&Close");
    // "\n" in a pack becomes CRLF, "\t" becomes a tab, and "\\" becomes one backslash.
    EXPECT_EQ(pack->Text(93), "Line one\r\nline two\tend \\ back");
    // The line is split at its first '=' only, so a later '=' stays part of the text.
    EXPECT_EQ(pack->Text(40782), "Page %s of %s=");
    // An identifier the pack does not define gives an empty string, not a failure.
    EXPECT_EQ(pack->Text(8), QString());
}

TEST(LanguagePackTest, FilesOfAnotherFormAreRefused)
{
    // One bad line refuses the whole file: no '=', an identifier that is not a number, 70000, an
    // empty identifier, or bytes that are not UTF-8.
    for (const QByteArray &content :
         {QByteArray("7=Close\nno equals sign\n"), QByteArray("x=text\n"),
          QByteArray("70000=big\n"), QByteArray("=no id\n"),
          QByteArray("7=\xff\xfe broken UTF-8\n")})
        EXPECT_FALSE(LanguagePack::Parse(content)) << content.toStdString();
}

TEST(LanguagePackTest, VersionCheck)
{
    const std::pair<const char *, bool> cases[] = {
        {"", true},          {"4.0.0.49", true},    {"3.9", true},    {"4.0.0.50", false},
        {"4.0.1", false},    {"5", false},          {"4.0.0", false}, {"4.0.0.x", false},
        {"4.0.0.51", false}, {"4.0.0.50.1", false}, {"x.1", false},
    };
    for (const auto &[version, outOfDate] : cases)
        EXPECT_EQ(IsPackOutOfDate(version), outOfDate) << version;
}

// A program folder with the packs that a case needs, and the prompts shown.
class LoadPackTest : public ::testing::Test
{
protected:
    // Stands for the program folder: Environment hands its path to the loader as the place to look
    // for packs.
    QTemporaryDir folder;
    QStringList prompts;
    // Records each prompt's text and answers Ok, so the tests can count messages without a dialog
    // appearing.
    ScopedPromptHandler handler{[this](const PromptRequest &r) {
        prompts << r.Text;
        return PromptResult::Ok;
    }};
    // Each test starts with no text source, so UIString can only give what LoadLanguagePack
    // installs.
    ScopedUiTextSource noPack{nullptr};

    void Write(const QString &name, const QByteArray &content)
    {
        QFile file(folder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    // hasArguments tells the loader that the program was started with arguments, which keeps it
    // from reporting problems (see below).
    LanguageEnvironment Environment(bool hasArguments) const
    {
        return {folder.path(), hasArguments};
    }
};

// At start the missing German pack falls back to English and changes index to English. The message
// is a fixed text and does not use the pack's own 117 and 130, unlike the menu case.
TEST_F(LoadPackTest, MissingPackAtStartFallsBackToEnglishAndSaysSoWithoutArguments)
{
    Write("english.lng", "117=Not found:\n130=See %s.\n18=&Open\n");
    int index = Language::German;
    EXPECT_TRUE(LoadLanguagePack(true, index, Environment(false)));
    EXPECT_EQ(index, Language::English);
    EXPECT_EQ(UIString(18), "&Open");
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_TRUE(prompts[0].startsWith("File does not exist:\r\n" + folder.filePath("german.lng") +
                                      "\r\nIt can be found on Folioscope Viewer web page."))
        << prompts[0].toStdString();
}

// With arguments the fallback at start still happens, and a broken German pack from the menu fails
// with false, but no prompt is shown in either case.
TEST_F(LoadPackTest, WithArgumentsProblemsAreNotReported)
{
    Write("english.lng", "18=&Open\n");
    Write("german.lng", "broken line\n");
    int index = Language::Ukrainian;
    EXPECT_TRUE(LoadLanguagePack(true, index, Environment(true)));
    EXPECT_EQ(index, Language::English);
    index = Language::German;
    EXPECT_FALSE(LoadLanguagePack(false, index, Environment(true)));
    EXPECT_TRUE(prompts.isEmpty());
}

// From the menu a missing pack returns false and leaves index at German while the English texts
// stay loaded. The message is built from the loaded pack's 117 and 130, with %s filled by
// "Folioscope Viewer".
TEST_F(LoadPackTest, FromTheMenuAMissingPackKeepsTheLoadedOne)
{
    Write("english.lng", "117=Missing pack:\n130=Look on the %s site.\n18=&Open\n");
    int index = Language::English;
    ASSERT_TRUE(LoadLanguagePack(true, index, Environment(false)));
    index = Language::German;
    EXPECT_FALSE(LoadLanguagePack(false, index, Environment(false)));
    EXPECT_EQ(index, Language::German);
    EXPECT_EQ(UIString(18), "&Open");
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_EQ(prompts[0], "Missing pack:\r\n" + folder.filePath("german.lng") +
                              "\r\nLook on the Folioscope Viewer site.");
}

// With no English pack to fall back to, an unreadable pack at start leaves nothing loaded.
TEST_F(LoadPackTest, UnreadablePackLeavesNoPackAndSaysSo)
{
    Write("german.lng", "not a pack\n");
    int index = Language::German;
    EXPECT_FALSE(LoadLanguagePack(true, index, Environment(false)));
    EXPECT_FALSE(LanguagePackLoaded());
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_EQ(prompts[0], "Unable to load the file:\r\n" + folder.filePath("german.lng"));
}

// No pack at all: the call returns false and every identifier gives empty text.
TEST_F(LoadPackTest, NoPackAtAllGivesFalseAndEmptyTexts)
{
    int index = Language::English;
    EXPECT_FALSE(LoadLanguagePack(true, index, Environment(true)));
    EXPECT_EQ(UIString(18), QString());
}

// Help goes to a recording Viewer instead of a browser, and MainWindowShowing decides whether a
// missing file is reported. TearDown resets both, along with the help file, because
// HelpSystem::Instance is shared by every test.
class HelpTest : public ::testing::Test
{
protected:
    QTemporaryDir folder;
    QList<QUrl> shown;
    QStringList prompts;
    ScopedPromptHandler handler{[this](const PromptRequest &r) {
        prompts << r.Text;
        return PromptResult::Ok;
    }};
    // Text 93 comes from a table, so its message can be checked without any pack; %s receives the
    // path.
    ScopedUiTextSource texts{std::make_shared<UiTextTable>(
        QHash<int, QString>{{93, QStringLiteral("The file \"%s\" does not exist.")}})};
    HelpSystem &help = HelpSystem::Instance();

    void SetUp() override
    {
        help.Viewer = [this](const QUrl &url) { shown << url; };
        help.MainWindowShowing = [] { return true; };
    }
    void TearDown() override
    {
        help.Viewer = nullptr;
        help.MainWindowShowing = nullptr;
        help.SetHelpFile(QString());
    }
};

TEST_F(HelpTest, TopicsOpenTheirPageBesideTheHelpFile)
{
    const QString file = folder.filePath("fscview.html");
    // An empty file is enough, because only the help file's existence and folder matter here.
    QFile(file).open(QIODevice::WriteOnly);
    help.SetHelpFile(file);
    // A topic opens "<topic>.htm" beside the help file, and text after '|' becomes the fragment,
    // so "export|#options" gives export.htm#options. An empty topic opens the help file itself.
    const std::pair<const char *, QString> cases[] = {
        {"general", folder.filePath("general.htm")},
        {"export|#options", folder.filePath("export.htm") + "#options"},
        {"", file},
    };
    for (const auto &[topic, expected] : cases) {
        shown.clear();
        ShowHelpTopic(topic);
        ASSERT_EQ(shown.size(), 1) << topic;
        const QUrl &url = shown[0];
        // The path and fragment are joined again so the URL can be compared as one string.
        const QString page = url.toLocalFile() + (url.hasFragment() ? "#" + url.fragment() : "");
        EXPECT_EQ(page.toStdString(), expected.toStdString()) << topic;
    }
    EXPECT_TRUE(prompts.isEmpty());
}

TEST_F(HelpTest, MissingHelpFileGivesMessage93WhileTheWindowShows)
{
    help.SetHelpFile(folder.filePath("fscview.html"));
    ShowHelpTopic("general");
    EXPECT_TRUE(shown.isEmpty());
    // A missing help file shows nothing and gives message 93 once; with the window hidden, a
    // second try adds no prompt.
    EXPECT_EQ(prompts,
              QStringList{"The file \"" + folder.filePath("fscview.html") + "\" does not exist."});
    help.MainWindowShowing = [] { return false; };
    ShowHelpTopic("general");
    EXPECT_EQ(prompts.size(), 1);
}

// export.htm must hold id="options" for the "export|#options" topic. Ukrainian has its own help
// file, and German uses the default one.
TEST_F(HelpTest, ShippedPagesCoverEveryTopic)
{
    const QString folder = QStringLiteral(FSC_SOURCE_DIR "/resources/help");
    for (const QString name : {"fscview.html", "fscview_ukr.html", "general.htm", "repwarnings.htm",
                               "service.htm", "export.htm"})
        EXPECT_TRUE(QFile::exists(folder + '/' + name)) << name.toStdString();
    QFile exportPage(folder + "/export.htm");
    ASSERT_TRUE(exportPage.open(QIODevice::ReadOnly));
    EXPECT_TRUE(exportPage.readAll().contains("id=\"options\""));
    EXPECT_EQ(HelpFileNameFor(Language::Ukrainian), "fscview_ukr.html");
    EXPECT_EQ(HelpFileNameFor(Language::German), "fscview.html");
}

} // namespace
