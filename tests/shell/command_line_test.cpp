// Reading the switches, choosing the file and handing it to the opening step.

#include "platform/errors.h"
#include "shell/command_line.h"
#include "shell_fakes.h"
#include "ui/ui_string.h"

#include <QDir>
#include <QFileInfo>
#include <functional>
#include <gtest/gtest.h>
#include <ostream>

// gtest calls this to print the options when a comparison fails. The separator is printed as its
// character code and the line separator as its length, since either can be a control character.
void PrintTo(const TCommandLineOptions &o, std::ostream *os)
{
    *os << "{user=" << o.UserName.toStdString() << " printer=" << o.PrinterName.toStdString()
        << " exportfile=" << o.ExportFileName.toStdString()
        << " format=" << o.ExportFormat.toStdString() << " cells=" << o.Export.ExportHorzCellDiff
        << "x" << o.Export.ExportVertCellDiff << " range=" << o.Export.ExportPageStart << "-"
        << o.Export.ExportPageEnd << " sep=" << int(o.Export.ExportTextSeparator.unicode())
        << " eolsize=" << o.Export.ExportLineSeparator.size() << " print=" << o.PrintRequested
        << " export=" << o.ExportRequested << " pages=" << o.Pages.toStdString()
        << " copies=" << o.Copies << " duplex=" << o.DuplexMode << " collate=" << o.Collate
        << " stretch=" << o.StretchPrint << " close=" << o.CloseWhenDone
        << " gray=" << o.Export.ExportGrayScale << " email=" << o.Export.ExportEmail
        << " sepfiles=" << o.Export.ExportSeparateFiles
        << " seppages=" << o.Export.ExportSeparatePages << "}";
}

namespace {

// Puts a program name first, as in argv, so that ReadArguments gets only the arguments after it.
QStringList CommandLine(const QStringList &arguments)
{
    return QStringList{QStringLiteral("fscview")} + arguments;
}

// One row of the switch table: a description, which is also printed as the parameter, the
// arguments, and a function that applies the expected changes to default options.
struct SwitchCase
{
    const char *What;
    QStringList Arguments;
    std::function<void(TCommandLineOptions &)> Expected; // changes from the initial options
};

void PrintTo(const SwitchCase &c, std::ostream *os)
{
    *os << c.What;
}

class SwitchTableTest : public ::testing::TestWithParam<SwitchCase>
{
};

// Each case starts from a fresh ProcessState. It expects no invalid arguments and no name pieces,
// so every argument in the table must be taken as a known switch.
TEST_P(SwitchTableTest, SetsTheOptions)
{
    const SwitchCase &c = GetParam();
    ProcessState state;
    const ReadArgumentsResult result = ReadArguments(CommandLine(c.Arguments), state);

    TCommandLineOptions expected;
    // The expectation is the default options plus only the changes the case applies, so any other
    // field that ReadArguments sets makes the comparison fail.
    c.Expected(expected);
    EXPECT_EQ(state.CommandLineOptions, expected);
    EXPECT_TRUE(result.InvalidArguments.isEmpty())
        << result.InvalidArguments.join(' ').toStdString();
    EXPECT_TRUE(result.NamePieces.isEmpty());
}

using O = TCommandLineOptions;
// The default text separator, which the empty separator case expects to stay.
const QChar Tab(9);

INSTANTIATE_TEST_SUITE_P(
    Switches, SwitchTableTest,
    ::testing::Values(
        SwitchCase{"dash and capitals act as the slash switch",
                   {"-PRINT"},
                   [](O &o) { o.PrintRequested = true; }},
        SwitchCase{"value keeps its case before the line terminator switch",
                   {"-UserName=Ann", "/PASSWORD=Se Cret", "/StaticPassword=X", "/printername=HP 1",
                    "/papersize=A4 Long", "/papersource=Tray 2", "/exportencoding=UTF-8"},
                   [](O &o) {
                       // Values keep their case and inner blanks.
                       o.UserName = "Ann";
                       o.Password = "Se Cret";
                       o.StaticPassword = "X";
                       o.PrinterName = "HP 1";
                       o.PaperSizeName = "A4 Long";
                       o.PaperSourceName = "Tray 2";
                       o.Export.ExportEncoding = "UTF-8";
                   }},
        SwitchCase{"first non-empty text wins",
                   {"/username=", "/username=ann", "/username=bob", "/printername=P1",
                    "/printername=P2", "/exportformat=HTML", "/exportformat=TXT"},
                   [](O &o) {
                       // An empty value does not count as the first one, so "ann" from the second
                       // switch is kept and "bob" is ignored.
                       o.UserName = "ann";
                       o.PrinterName = "P1";
                       o.ExportFormat = "HTML";
                   }},
        SwitchCase{"lower-case format name is kept as given",
                   {"-exportformat=html"},
                   [](O &o) { o.ExportFormat = "html"; }},
        SwitchCase{"every export file switch requests export, the first name stays",
                   {"/exporttofile=", "/exporttofile=a.TXT", "/exporttofile=b.txt"},
                   [](O &o) {
                       // "a.TXT" is kept with its case because the empty name is passed over; a
                       // later name does not replace it.
                       o.ExportFileName = "a.TXT";
                       o.ExportRequested = true;
                   }},
        SwitchCase{"numbers: last wins, at least 1",
                   {"/exporthorzcelldiff=5", "/exporthorzcelldiff=7", "/exportvertcelldiff=0",
                    "/exportpagestart=-4", "/exportpageend=0"},
                   [](O &o) {
                       // For these numbers the last value wins: 5 then 7 gives 7. Values below 1,
                       // such as 0 and -4, are raised to 1.
                       o.Export.ExportHorzCellDiff = 7;
                       o.Export.ExportVertCellDiff = 1;
                       o.Export.ExportPageStart = 1;
                       o.Export.ExportPageEnd = 1;
                   }},
        SwitchCase{"separator by character code",
                   {"/exporttextseparator=#59"},
                   [](O &o) { o.Export.ExportTextSeparator = ';'; }},
        SwitchCase{"a lone hash is the hash character",
                   {"/exporttextseparator=#"},
                   [](O &o) { o.Export.ExportTextSeparator = '#'; }},
        SwitchCase{"empty separator keeps TAB",
                   {"/exporttextseparator="},
                   [](O &o) { o.Export.ExportTextSeparator = Tab; }},
        SwitchCase{"separator code that is no number is ignored quietly",
                   {"/exporttextseparator=;", "/exporttextseparator=#x1"},
                   [](O &o) { o.Export.ExportTextSeparator = ';'; }},
        SwitchCase{"separator is the first character of the value",
                   {"/exporttextseparator=|;"},
                   [](O &o) { o.Export.ExportTextSeparator = '|'; }},
        SwitchCase{"unix line terminator in any case",
                   {"/LineTerminator=UNIX"},
                   [](O &o) { o.Export.ExportLineSeparator = "\n"; }},
        SwitchCase{"flags",
                   {"/closewhendone", "/exportgrayscale", "/exportemail", "/exportseparatefiles",
                    "/exportseparatepages", "/collate", "/stretchprint"},
                   [](O &o) {
                       o.CloseWhenDone = true;
                       o.Export.ExportGrayScale = true;
                       o.Export.ExportEmail = true;
                       o.Export.ExportSeparateFiles = true;
                       o.Export.ExportSeparatePages = true;
                       o.Collate = true;
                       o.StretchPrint = true;
                   }},
        SwitchCase{"print to a file requests printing",
                   {"/printtofile=out.prn"},
                   [](O &o) { o.PrintRequested = true; }},
        SwitchCase{"print to no file does not", {"/printtofile="}, [](O &) {}},
        SwitchCase{"pages trimmed, lower-cased, first wins",
                   {"/Pages= 1-3,A ", "/pages=9"},
                   [](O &o) { o.Pages = "1-3,a"; }},
        SwitchCase{
            "copies 2 then 5 prints 2", {"/copies=2", "/copies=5"}, [](O &o) { o.Copies = 2; }},
        SwitchCase{
            "copies 1 then 5 prints 5", {"/copies=1", "/copies= 5 "}, [](O &o) { o.Copies = 5; }},
        SwitchCase{"duplex Vertical", {"/duplexmode=Vertical"}, [](O &o) { o.DuplexMode = 3; }},
        SwitchCase{"duplex both is ignored, then the first known name wins",
                   {"/duplexmode=both", "/DUPLEXMODE=HORZ", "/duplexmode=simplex"},
                   [](O &o) { o.DuplexMode = 2; }},
        SwitchCase{"switches that other steps read, and those that change nothing here",
                   {"/p", "/preview", "/minimize", "/queryparam_Year=2024", "/querymacro_M=a",
                    "/changedb=Sales", "/disableopening", "/printfolder", "/printersetup"},
                   [](O &) {}}));

// The three disable switches go to the state, while /printfolder and /printersetup come back in
// the result for the caller to act on.
TEST(ReadArgumentsTest, WindowSwitchesAndLocalFlags)
{
    ProcessState state;
    const auto result =
        ReadArguments(CommandLine({"/disableopening", "-DisableExporting", "/disableediting",
                                   "/printfolder", "/PRINTERSETUP"}),
                      state);
    EXPECT_TRUE(state.DisableOpening);
    EXPECT_TRUE(state.DisableExporting);
    EXPECT_TRUE(state.DisableEditing);
    EXPECT_TRUE(result.PrintFolder);
    EXPECT_TRUE(result.PrinterSetup);
}

// Every refused argument is quoted and listed in the order it appears.
TEST(ReadArgumentsTest, InvalidArgumentsAreQuotedInOrder)
{
    struct Case
    {
        QStringList Arguments;
        QStringList Invalid;
    };
    // A flag given a value, a doubled dash and an unknown name are all refused. For numbers, text,
    // empty values, fractions, a leading blank and values too large are refused, and so is an
    // unknown line terminator name.
    const Case cases[] = {
        {{"-Print="}, {"\"-Print=\""}},
        {{"/printx", "--print", "/p="}, {"\"/printx\"", "\"--print\"", "\"/p=\""}},
        {{"/copies=x", "/copies=", "/exporthorzcelldiff=1.5", "/exportvertcelldiff= 3"},
         {"\"/copies=x\"", "\"/copies=\"", "\"/exporthorzcelldiff=1.5\"",
          "\"/exportvertcelldiff= 3\""}},
        {{"/exportpagestart=", "/exportpageend=99999999999", "/lineterminator=dos"},
         {"\"/exportpagestart=\"", "\"/exportpageend=99999999999\"", "\"/lineterminator=dos\""}},
        // A bad number is refused even when the value would not be taken.
        {{"/copies=2", "/copies=many"}, {"\"/copies=many\""}},
    };
    // Each case uses a fresh state, so no value carries over from the case before.
    for (const Case &c : cases) {
        ProcessState state;
        EXPECT_EQ(ReadArguments(CommandLine(c.Arguments), state).InvalidArguments, c.Invalid)
            << c.Arguments.join(' ').toStdString();
    }
}

TEST(ReadArgumentsTest, NamePieces)
{
    TemporaryWorkingFolder folder;
    const QString existing = folder.MakeFolder("print");
    const QString existingFile = folder.Touch("x.dtt");
    // The text with id 28 is what the test expects before the quoted path of an absolute name that
    // does not exist.
    const QString missing = UIString(28);
    struct Case
    {
        QStringList Arguments;
        QStringList Pieces;
        QStringList Invalid;
    };
    // A lone "-" or "/" is a name piece. "/print" after an existing file is still read as a
    // switch, while a misspelled switch holding a path is refused as a switch.
    const Case cases[] = {
        {{"report", "one.dtt"}, {"report", "one.dtt"}, {}},
        {{"-", "/", "a"}, {"-", "/", "a"}, {}},
        // An absolute path looks like a switch; it is a name when it exists.
        {{existing}, {existing}, {}},
        {{existingFile, "/print"}, {existingFile}, {}},
        // A missing absolute path is named as a missing file, not as a bad switch.
        {{folder.Path("missing.dtt")}, {}, {missing + " \"" + folder.Path("missing.dtt") + "\""}},
        {{"/no/such/report"}, {}, {missing + " \"/no/such/report\""}},
        {{"/gone.STT"}, {}, {missing + " \"/gone.STT\""}},
        {{"/exprotfile=/tmp/x.txt", "/printx"}, {}, {"\"/exprotfile=/tmp/x.txt\"", "\"/printx\""}},
    };
    for (const Case &c : cases) {
        ProcessState state;
        // ReadArguments only sorts the arguments; opening the file is left to ProcessParams.
        const auto result = ReadArguments(CommandLine(c.Arguments), state);
        EXPECT_EQ(result.NamePieces, c.Pieces) << c.Arguments.join(' ').toStdString();
        EXPECT_EQ(result.InvalidArguments, c.Invalid) << c.Arguments.join(' ').toStdString();
    }
}

// The second call clears the export fields and both request flags, but leaves UserName and Copies
// as the first call set them. Copies stays 3 just as the "copies 2 then 5" case stays 2.
TEST(ReadArgumentsTest, ExportOptionsStartAfreshOthersKeepEarlierValues)
{
    ProcessState state;
    ReadArguments(CommandLine({"/username=ann", "/copies=3", "/exporttofile=a.txt",
                               "/exportformat=HTML", "/lineterminator=unix", "/print"}),
                  state);
    ReadArguments(CommandLine({"/username=bob", "/copies=4"}), state);

    const TCommandLineOptions &o = state.CommandLineOptions;
    EXPECT_EQ(o.UserName, "ann");
    EXPECT_EQ(o.Copies, 3);
    EXPECT_TRUE(o.ExportFileName.isEmpty());
    EXPECT_TRUE(o.ExportFormat.isEmpty());
    EXPECT_EQ(o.Export.ExportLineSeparator, "\r\n");
    EXPECT_FALSE(o.PrintRequested);
    EXPECT_FALSE(o.ExportRequested);
}

// The pieces are joined with one blank and resolved against the current folder, and ".." is folded
// away. An absolute name is returned as it is.
TEST(JoinNamePiecesTest, JoinsWithOneBlankAgainstTheCurrentFolder)
{
    TemporaryWorkingFolder folder;
    EXPECT_EQ(JoinNamePieces({"report", "one.dtt"}), QDir::current().filePath("report one.dtt"));
    EXPECT_EQ(JoinNamePieces({"sub/../a.dtt"}), QDir::current().filePath("a.dtt"));
    EXPECT_EQ(JoinNamePieces({"/abs/x.dtt"}), "/abs/x.dtt");
}

// The fixture installs the command line texts and records every prompt shown. The session is built
// with a reference to the state, so the state is declared before it.
class ProcessParamsTest : public ::testing::Test
{
protected:
    void Run(const QStringList &arguments)
    {
        ProcessParams(CommandLine(arguments), State, Session);
    }

    ScopedUiTextSource Texts{CommandLineTexts()};
    PromptRecorder Prompts;
    TemporaryWorkingFolder Folder;
    ProcessState State;
    FakeSession Session{State};
};

TEST_F(ProcessParamsTest, OpensTheNamedFileUnattended)
{
    Folder.Touch("report one.dtt");
    Run({"report", "one.dtt"});
    EXPECT_EQ(Session.Calls, QStringList{"load report one.dtt unattended=1"});
    EXPECT_EQ(State.CurrentFileName, QDir::current().filePath("report one.dtt"));
    EXPECT_TRUE(State.UnattendedRun) << "stays set when nothing was to be printed or exported";
    EXPECT_TRUE(Prompts.Texts.isEmpty());
    EXPECT_FALSE(State.RunFailed);
}

// A .dtt is preferred to a .stt, and an existing name with no extension is preferred to both. A
// folder does not count as the file, and a name that already has an extension is not completed.
// "SALES.TXT" does not find "sales.txt", because names are matched with their case.
TEST_F(ProcessParamsTest, CompletesTheExtension)
{
    struct Case
    {
        QStringList Files;
        QString Argument;
        QString Opened; // empty: not found
    };
    const Case cases[] = {
        {{"sales.dtt", "sales.stt"}, "sales", "sales.dtt"},
        {{"sales.stt"}, "sales", "sales.stt"},
        {{"sales", "sales.dtt"}, "sales", "sales"},
        {{"sales/keep", "sales.stt"}, "sales", "sales.stt"}, // a folder is not the file
        {{"sales.x.dtt"}, "sales.x", ""},                    // a name with an extension is kept
        {{"sales.txt"}, "SALES.TXT", ""},
    };
    for (const Case &c : cases) {
        // Each case gets its own folder, state and session. The fixture's prompt recorder spans
        // all the cases, so it is cleared for each one.
        TemporaryWorkingFolder folder;
        for (const QString &file : c.Files)
            folder.Touch(file);
        ProcessState state;
        FakeSession session(state);
        Prompts.Texts.clear();
        ProcessParams(CommandLine({c.Argument}), state, session);
        const QString expected = QDir::current().filePath(c.Opened);
        if (c.Opened.isEmpty()) {
            EXPECT_TRUE(session.Calls.isEmpty()) << c.Argument.toStdString();
            // The message names the argument as given, resolved against the current folder, not a
            // completed name.
            EXPECT_EQ(Prompts.Texts, QStringList{"Bad command line.\r\n\r\nFile not found:\r\n\"" +
                                                 QDir::current().filePath(c.Argument) + "\""});
            EXPECT_TRUE(state.RunFailed);
        } else {
            EXPECT_EQ(state.CurrentFileName, expected) << c.Argument.toStdString();
            EXPECT_EQ(session.Calls.size(), 1);
        }
    }
}

TEST_F(ProcessParamsTest, MissingFileNamesTheUncompletedName)
{
    Run({"missing"});
    EXPECT_EQ(Prompts.Texts, QStringList{"Bad command line.\r\n\r\nFile not found:\r\n\"" +
                                         QDir::current().filePath("missing") + "\""});
    EXPECT_TRUE(Session.Calls.isEmpty());
    // UnattendedRun is left unset when no file could be opened.
    EXPECT_FALSE(State.UnattendedRun);
}

TEST_F(ProcessParamsTest, BadSwitchesWinOverAMissingFile)
{
    Run({"missing.dtt", "/bogus", "-Print=", "/closewhendone", "/print"});
    // When there are bad switches, only they are reported; the missing file is not named, and
    // /closewhendone does not take effect.
    EXPECT_EQ(Prompts.Texts, QStringList{"Bad command line.\r\n\r\n\"/bogus\"\r\n\"-Print=\""});
    EXPECT_TRUE(Session.Calls.isEmpty());
    EXPECT_TRUE(State.RunFailed);
    EXPECT_FALSE(State.ClosingAfterRun);
}

TEST_F(ProcessParamsTest, AbsolutePathOfAnExistingFileIsOpened)
{
    const QString file = Folder.Touch("sub dir/r.dtt");
    // The current folder is moved away, so the absolute name must be opened as it is, not resolved
    // against that folder.
    QDir::setCurrent(QDir::tempPath());
    Run({file});
    EXPECT_EQ(State.CurrentFileName, file);
    EXPECT_EQ(Session.Calls.size(), 1);
}

TEST_F(ProcessParamsTest, PrintFolder)
{
    // The listing template is taken from the program's resource folder.
    const QString resources = Folder.MakeFolder("resources");
    qputenv("FOLIOSCOPE_RESOURCE_DIR", resources.toUtf8());
    const QString listing = QDir(resources).filePath("PrintFolderList.dtt");
    const QString inbox = Folder.MakeFolder("in box");
    const QString file = Folder.Touch("in box/a.txt");

    // The folder is given either as pieces joined with a blank or as a file inside it. In both
    // forms the current folder becomes that folder and the listing template is loaded.
    for (const QStringList &arguments :
         {QStringList{"/printfolder", "in", "box"}, QStringList{file, "/printfolder"}}) {
        // The current folder is reset on each pass because the run before moved it into the
        // printed folder.
        QDir::setCurrent(Folder.Path());
        ProcessState state;
        FakeSession session(state);
        ProcessParams(CommandLine(arguments), state, session);
        // Canonical paths are compared so that a link in the temporary path does not cause a
        // mismatch.
        EXPECT_EQ(QDir::currentPath(), QFileInfo(inbox).canonicalFilePath());
        EXPECT_EQ(state.CurrentFileName, listing);
        EXPECT_EQ(session.Calls, QStringList{"load PrintFolderList.dtt unattended=1"});
    }
    // The variable is removed after the loop so that later tests do not see the resource folder.
    qunsetenv("FOLIOSCOPE_RESOURCE_DIR");
    EXPECT_TRUE(Prompts.Texts.isEmpty());
}

TEST_F(ProcessParamsTest, PrintFolderThatIsMissing)
{
    Run({"/printfolder", "nowhere"});
    EXPECT_EQ(Prompts.Texts, QStringList{"Bad command line.\r\n\r\nFolder not found:\r\n\"" +
                                         QDir::current().filePath("nowhere") + "\""});
    EXPECT_TRUE(Session.Calls.isEmpty());
    // A missing folder leaves the current folder where it was.
    EXPECT_EQ(QDir::currentPath(), QFileInfo(Folder.Path()).canonicalFilePath());
}

TEST_F(ProcessParamsTest, PrinterSetupComesBeforeOpening)
{
    Folder.Touch("r.dtt");
    Run({"r", "/printersetup"});
    // Printer setup runs before the report is loaded.
    EXPECT_EQ(Session.Calls, (QStringList{"printer setup", "load r.dtt unattended=1"}));
}

TEST_F(ProcessParamsTest, MinimizedRunRestoresTheWindowOnce)
{
    Folder.Touch("r.dtt");
    State.MinimizedRun = true;
    Run({"r", "/printersetup", "/minimize"});
    // With a minimized start, the window is restored once, before the printer setup, and is not
    // restored again after loading.
    EXPECT_EQ(Session.Calls,
              (QStringList{"restore window", "printer setup", "load r.dtt unattended=1"}));
}

TEST_F(ProcessParamsTest, MinimizedRunRestoresBeforeAnErrorBox)
{
    State.MinimizedRun = true;
    // Clearing OnLoad gives the fake load no extra action of the test's own.
    Session.OnLoad = nullptr;
    Run({"/bogus"});
    // The window is restored before the error box is shown.
    EXPECT_EQ(Session.Calls, QStringList{"restore window"});
    EXPECT_EQ(Prompts.Texts.size(), 1);
}

TEST_F(ProcessParamsTest, MinimizedRunRestoresAfterOpeningUnlessClosing)
{
    Folder.Touch("r.dtt");
    State.MinimizedRun = true;
    Session.OnLoad = nullptr;
    Run({"r"});
    EXPECT_EQ(Session.Calls, (QStringList{"load r.dtt unattended=1", "restore window"}));

    Session.Calls.clear();
    // When the load marks the run as closing, the window is not restored afterwards.
    Session.OnLoad = [this] { State.ClosingAfterRun = true; };
    Run({"r"});
    EXPECT_EQ(Session.Calls, QStringList{"load r.dtt unattended=1"});
}

TEST_F(ProcessParamsTest, ErrorWhileOpeningIsPassedOnAfterRestoring)
{
    Folder.Touch("r.dtt");
    State.MinimizedRun = true;
    // The error from opening passes out of ProcessParams. The window is still restored first, and
    // UnattendedRun stays set.
    Session.OnLoad = [] { throw EngineError(KzrText::InvalidFileStructure); };
    EXPECT_THROW(Run({"r"}), EngineError);
    EXPECT_EQ(Session.Calls, (QStringList{"load r.dtt unattended=1", "restore window"}));
    EXPECT_TRUE(State.UnattendedRun);
}

TEST(ReportCommandLineErrorTest, MessageText)
{
    struct Case
    {
        bool WithLanguage;
        QString Text;
        QString Shown;
    };
    // Empty text gives the heading alone. Without language texts the heading is empty but the
    // blank line before the text is kept.
    const Case cases[] = {
        {true, "\"-x\"", "Bad command line.\r\n\r\n\"-x\""},
        {true, "", "Bad command line."},
        {false, "\"-x\"", "\r\n\r\n\"-x\""},
    };
    for (const Case &c : cases) {
        // A null source removes the language texts for that case.
        ScopedUiTextSource texts(c.WithLanguage ? CommandLineTexts() : nullptr);
        PromptRecorder prompts;
        ProcessState state;
        FakeSession session(state);
        ReportCommandLineError(c.Text, state, session);
        EXPECT_EQ(prompts.Texts, QStringList{c.Shown});
        // Reporting the error marks the run as failed in every case.
        EXPECT_TRUE(state.RunFailed);
    }
}

} // namespace
