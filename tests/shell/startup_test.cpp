// Start-up checks and the whole command-line run with its exit code.

#include "platform/errors.h"
#include "shell/startup.h"
#include "shell_fakes.h"

#include <QCoreApplication>
#include <QProcess>
#include <gtest/gtest.h>

namespace {

TEST(CheckEngineVersionTest, FourPartsOneCharacterAfterTheFirst)
{
    struct Case
    {
        QString Version;
        bool Valid;
    };
    const Case cases[] = {
        {"3.0.0.6", true},    {"10.1.2.3", true}, {"3.0.0", false},
        {"3.0.0.6.1", false}, {".0.0.6", false},  {"3.00.0.6", false},
        {"3.0..6", false},    {"3.0.0.", false},  {"", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CheckEngineVersion(c.Version), c.Valid) << c.Version.toStdString();
    // The program's own engine version must pass its own check.
    EXPECT_TRUE(CheckEngineVersion(EngineVersionText));
}

// The key ends with the major number of the version. A first part that is empty or not a number
// gives 0, and "12", which has no dots, gives 12.
TEST(SettingsRootKeyTest, MajorNumberOfTheProgramVersion)
{
    struct Case
    {
        QString Version;
        QString Key;
    };
    const Case cases[] = {
        {"0.1.0", "Software/Folioscope/Folioscope Viewer/0"},
        {"4.2.1.7", "Software/Folioscope/Folioscope Viewer/4"},
        {"12", "Software/Folioscope/Folioscope Viewer/12"},
        {"", "Software/Folioscope/Folioscope Viewer/0"},
        {"x.1", "Software/Folioscope/Folioscope Viewer/0"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(SettingsRootKey(c.Version), c.Key) << c.Version.toStdString();
}

// The switch counts only after at least one other argument, so "/minimize" alone is false. Either
// "/" or "-" may lead it and case is ignored, but the word must match exactly.
TEST(HasMinimizeSwitchTest, NeedsTwoArguments)
{
    struct Case
    {
        QStringList Arguments; // after the program file
        bool Minimized;
    };
    const Case cases[] = {
        {{"/minimize"}, false},         {{"/minimize", "r.dtt"}, true},
        {{"r.dtt", "-MINIMIZE"}, true}, {{"r.dtt", "/minimized"}, false},
        {{"r.dtt", "minimize"}, false}, {{}, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(HasMinimizeSwitch(QStringList{"fscview"} + c.Arguments), c.Minimized)
            << c.Arguments.join(' ').toStdString();
}

// Members are built in order: language texts, the prompt recorder, the working folder, the shared
// state and then the fake session that refers to it. The prompts and texts are therefore in place
// before any run.
class RunCommandLineTest : public ::testing::Test
{
protected:
    int Run(const QStringList &arguments)
    {
        return RunCommandLine(QStringList{"fscview"} + arguments, Session, Hooks);
    }

    ScopedUiTextSource Texts{CommandLineTexts()};
    PromptRecorder Prompts;
    TemporaryWorkingFolder Folder;
    // Process() returns the state for the whole process, which outlives each test. RunCommandLine
    // resets it at the start, as the next test checks.
    ProcessState &State = Process();
    FakeSession Session{State};
    StartupHooks Hooks;
};

TEST_F(RunCommandLineTest, StartsFromFreshStateAndSetsTheTitle)
{
    // Values set before the run show that RunCommandLine resets the options and the unattended
    // flag.
    State.CommandLineOptions.Copies = 9;
    State.UnattendedRun = true;
    bool languageRead = false;
    Hooks.ReadLanguageIndex = [&] { languageRead = true; };

    // With no arguments the run returns 0, reads the language index through the hook and opens
    // nothing.
    EXPECT_EQ(Run({}), 0);
    EXPECT_TRUE(languageRead);
    EXPECT_EQ(State.CommandLineOptions, TCommandLineOptions());
    EXPECT_FALSE(State.UnattendedRun);
    EXPECT_FALSE(State.BDEAvailable);
    EXPECT_EQ(State.Arguments, QStringList{"fscview"});
    EXPECT_EQ(QCoreApplication::applicationName(), "Folioscope Viewer");
    EXPECT_EQ(State.SettingsRoot, SettingsRootKey(QCoreApplication::applicationVersion()));
    EXPECT_TRUE(Session.Calls.isEmpty()) << "no arguments, nothing opened";
}

TEST_F(RunCommandLineTest, ExitCodes)
{
    // The run is given "r" without an extension and still opens r.dtt from the working folder.
    Folder.Touch("r.dtt");
    struct Case
    {
        const char *What;
        QStringList Arguments;
        std::function<void(FakeSession &)> Arrange;
        int ExitCode;
    };
    // Exit code 1 covers bad switches or numbers, a missing file or folder, an error thrown while
    // loading, printing or exporting, and requested work that never runs. Each of the other cases
    // returns 0.
    const Case cases[] = {
        {"opened, nothing to print", {"r"}, nullptr, 0},
        {"printed and exported", {"r", "/print", "/exporttofile=o.txt"}, nullptr, 0},
        {"close when done without work keeps going", {"r", "/closewhendone"}, nullptr, 0},
        {"bad switch", {"r", "/bogus"}, nullptr, 1},
        {"bad number", {"r", "/copies=two"}, nullptr, 1},
        {"missing file", {"gone"}, nullptr, 1},
        {"missing folder", {"gone", "/printfolder"}, nullptr, 1},
        {"unreadable file",
         {"r"},
         [](FakeSession &s) {
             s.OnLoad = [] { throw EngineError(KzrText::InvalidFileStructure); };
         },
         1},
        {"failed print",
         {"r", "/print"},
         [](FakeSession &s) { s.OnPrint = [] { throw FscError("no printer"); }; },
         1},
        {"failed export",
         {"r", "/exporttofile=o.txt"},
         [](FakeSession &s) { s.OnExport = [] { throw FscError("disk full"); }; },
         1},
        {"opening refused before printing",
         {"r", "/print"},
         [](FakeSession &s) { s.OnLoad = {}; },
         1},
    };
    for (const Case &c : cases) {
        // Each case gets a new fake session but shares the process state. RunCommandLine is called
        // here without startup hooks.
        FakeSession session(State);
        if (c.Arrange)
            c.Arrange(session);
        EXPECT_EQ(RunCommandLine(QStringList{"fscview"} + c.Arguments, session), c.ExitCode)
            << c.What;
    }
}

TEST_F(RunCommandLineTest, ErrorWhileOpeningIsShownWithItsOwnText)
{
    Folder.Touch("r.dtt");
    Session.OnLoad = [] { throw EngineError(KzrText::InvalidFileStructure); };
    EXPECT_EQ(Run({"r", "/print"}), 1);
    // The shown message is the error's own text, not one from the command-line text table.
    EXPECT_EQ(Prompts.Texts, QStringList{"KZR-00004: Invalid file structure."});
    // The failure comes before the unattended actions that would clear the flag, so the flag stays
    // set.
    EXPECT_TRUE(State.UnattendedRun) << "a failure while opening leaves the run set";
}

TEST_F(RunCommandLineTest, CloseWhenDoneEndsTheRunAfterTheWork)
{
    Folder.Touch("r.dtt");
    // Empty pages, one copy, no collate and no stretch are the defaults. The close comes last,
    // after the print.
    EXPECT_EQ(Run({"r", "/print", "/closewhendone", "/minimize"}), 0);
    EXPECT_TRUE(State.MinimizedRun);
    EXPECT_TRUE(State.ClosingAfterRun);
    EXPECT_EQ(Session.Calls,
              (QStringList{"load r.dtt unattended=1", "apply printer options",
                           "print pages= copies=1 collate=0 stretch=0", "close window"}));
}

TEST_F(RunCommandLineTest, StandInSessionFailsWhereWorkWasAsked)
{
    Folder.Touch("r.dtt");
    // DefaultSessionActions can open the file but cannot print or export: each request shows its
    // message box and makes the run return 1, while a plain open returns 0.
    DefaultSessionActions session(State);
    struct Case
    {
        QStringList Arguments;
        int ExitCode;
        QStringList Shown;
    };
    const Case cases[] = {
        {{"r"}, 0, {}},
        {{"r", "/print"}, 1, {"Printing is not available yet."}},
        {{"r", "/exporttofile=o.txt"}, 1, {"Export is not available yet."}},
    };
    for (const Case &c : cases) {
        Prompts.Texts.clear();
        EXPECT_EQ(RunCommandLine(QStringList{"fscview"} + c.Arguments, session), c.ExitCode);
        EXPECT_EQ(Prompts.Texts, c.Shown);
    }
}

// The program itself, run headless as a user would: told to draw off-screen,
// or started where there is no display at all.
TEST(FscviewProgramTest, HeadlessFailuresNameTheArgumentAndExitWithOne)
{
    // The child process runs in this folder, so a relative name such as missing.dtt is expected
    // back as a full path inside it.
    TemporaryWorkingFolder folder;
    struct Case
    {
        QStringList Arguments;
        bool Offscreen; // false: no display and no platform named
        QString Expected;
    };
    // The language pack's text leads, as in the window's message box.
    const Case cases[] = {
        {{"-Print="}, true, "The command line is not valid.\n\n\"-Print=\""},
        {{"missing.dtt"},
         false,
         "File not found:\n\"" + QDir::current().filePath("missing.dtt") + "\""},
        {{"/no/such/report.dtt"},
         true,
         "The command line is not valid.\n\nFile not found: \"/no/such/report.dtt\""},
    };
    for (const Case &c : cases) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // All display variables are removed so that each case chooses the platform itself. A case
        // either runs off-screen or has no display at all.
        for (const char *variable : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
            environment.remove(variable);
        if (c.Offscreen)
            environment.insert("QT_QPA_PLATFORM", "offscreen");
        QProcess program;
        program.setProcessEnvironment(environment);
        program.setWorkingDirectory(folder.Path());
        // The program is built under FSC_BINARY_DIR. It gets one minute to exit on its own with
        // code 1 and to write the message to standard error.
        program.start(FSC_BINARY_DIR "/fscview", c.Arguments);
        ASSERT_TRUE(program.waitForFinished(60000)) << "the program must end by itself";
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), 1);
        EXPECT_TRUE(QString::fromLocal8Bit(program.readAllStandardError()).contains(c.Expected))
            << c.Expected.toStdString();
    }
}

} // namespace
