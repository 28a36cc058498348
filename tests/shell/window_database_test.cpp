// The main window on database templates: the query parameter prompts, the
// login prompt after a failed connection, the data source chooser for a folder
// of unknown format, and cancelling any of them, which stops opening without a
// message.
#include "connect/report_connection.h"
#include "model/trozedazi.h"
#include "shell/preview_frm.h"
#include "shell/process_state.h"
#include "shell/report_session.h"
#include "support/sql_fixture.h"
#include "ui/kzbuttons.h"
#include "ui/login_frm.h"
#include "ui/param_frm.h"
#include "ui/prompt.h"
#include "ui/small_dialogs.h"
#include "ui/ui_string.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <deque>
#include <gtest/gtest.h>

namespace {

// Answers the modal dialogs of the window in turn: each step gets the next
// dialog that shows and must close it.
class DialogScript
{
public:
    using Step = std::function<void(QDialog &)>;

    // Polling starts as soon as the script exists, so the script must be made before the call that
    // opens the dialogs. The timer also fires inside the modal loops those dialogs run, which is
    // how a step acts while the opening call has not yet returned.
    explicit DialogScript(std::deque<Step> steps) : m_steps(std::move(steps))
    {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { Poll(); });
        m_timer.start();
    }
    // Steps that never met their dialog.
    size_t Left() const { return m_steps.size(); }
    // Dialogs that showed after the last step; each was cancelled.
    int Unexpected = 0;

private:
    // Each tick handles at most one dialog. Nothing happens while no modal dialog is active, a
    // surplus dialog is cancelled and counted, and otherwise the front step is consumed.
    void Poll()
    {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        // A modal widget that is not yet visible is left for a later tick.
        if (!dialog || !dialog->isVisible())
            return;
        if (m_steps.empty()) {
            ++Unexpected;
            dialog->reject();
            return;
        }
        // The step is taken off the queue before it runs. A step that processes events while
        // typing or clicking can let the timer fire again, and that tick must see the next step,
        // not this one a second time.
        Step step = std::move(m_steps.front());
        m_steps.pop_front();
        step(*dialog);
    }

    std::deque<Step> m_steps;
    // The timer is owned by the script, so destroying the script stops all answering; the login
    // test relies on this before it exports.
    QTimer m_timer;
};

// How one parameter prompt is answered. When Cancel is set, the type and value fields are ignored.
struct ParamAnswer
{
    QString TypeName; // empty: keep the preselected type
    QString Value;
    bool Cancel = false;
};

// What a parameter prompt showed at the moment it was answered, kept in seenParams so the test can
// check it afterwards.
struct SeenParamPrompt
{
    QString Caption;
    QString Type;
    // Centre of the prompt's frame, used to compare where successive prompts are placed.
    QPoint Centre;
};

class WindowDatabase : public ::testing::Test
{
protected:
    // Builds the shared environment once for all tests of the suite: a SQLite database from the
    // SQL script, a driver file and a data-source file in the work folder, and the two unixODBC
    // variables pointed at them. Their earlier values are saved for TearDownTestSuite.
    static void SetUpTestSuite()
    {
        work = std::make_unique<QTemporaryDir>();
        database = BuildSQLiteDatabase(QStringLiteral(TEST_DATA_DIR "/db/sales.sql"),
                                       work->filePath("sales.sqlite"));
        QFile inst(work->filePath("odbcinst.ini"));
        inst.open(QIODevice::WriteOnly);
        // The only driver registered. The data sources name it SQLite3, and the folder chooser
        // test expects it as the one installed entry offered first.
        inst.write("[SQLite3]\nDriver=/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so\n");
        inst.close();
        WriteDataSources();
        savedSysIni = qgetenv("ODBCSYSINI");
        savedIni = qgetenv("ODBCINI");
        qputenv("ODBCSYSINI", work->path().toUtf8());
        qputenv("ODBCINI", work->filePath("odbc.ini").toUtf8());
    }

    static void TearDownTestSuite()
    {
        // Restores both variables. A variable that was empty or unset before is removed rather
        // than set to an empty value.
        for (auto [name, value] : {std::pair{"ODBCSYSINI", savedSysIni}, {"ODBCINI", savedIni}}) {
            if (value.isEmpty())
                qunsetenv(name);
            else
                qputenv(name, value);
        }
        // Removes the work folder with everything the suite wrote into it, including any
        // late.sqlite a test copied there.
        work.reset();
    }

    // Writes two data sources: SalesLite on the built database, and LateSales on a file in the
    // work folder that starts out missing. NoCreat keeps the SQLite driver from making an empty
    // file there.
    static void WriteDataSources()
    {
        QFile ini(work->filePath("odbc.ini"));
        ini.open(QIODevice::WriteOnly);
        ini.write("[SalesLite]\nDriver=SQLite3\nDatabase=" + database.toUtf8() + "\n");
        // A database that is not there until a test puts it there.
        ini.write("[LateSales]\nDriver=SQLite3\nNoCreat=1\nDatabase=" +
                  work->filePath("late.sqlite").toUtf8() + "\n");
    }

    // Each test starts from a reset process state, its own config and resource folders with the
    // English pack, and a shown window. The window is made only after the environment and the pack
    // are in place.
    void SetUp() override
    {
        SetUiTextSource(nullptr);
        state.Reset();
        state.SettingsRoot = "Software/Folioscope/Folioscope Viewer/0";
        state.Arguments = {"fscview"};
        qputenv("FOLIOSCOPE_CONFIG_HOME", home.path().toUtf8());
        qputenv("FOLIOSCOPE_RESOURCE_DIR", resources.path().toUtf8());
        QFile::copy(QStringLiteral(FSC_SOURCE_DIR "/resources/lang/english.lng"),
                    resources.filePath("english.lng"));
        window = std::make_unique<TPreviewFrm>(state);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    // The window is destroyed first, while the folders it may use still exist. The config-home
    // variable stays set and is replaced by the next SetUp.
    void TearDown() override
    {
        window.reset();
        qunsetenv("FOLIOSCOPE_RESOURCE_DIR");
        SetUiTextSource(nullptr);
    }

    // The fixture template with its database name, and another query in place
    // of its own when one is given.
    QString Template(const QString &dbName, const QString &query = QString())
    {
        // Reads the fixture template whole, so that its placeholder and its query can be replaced
        // as bytes.
        QFile source(QStringLiteral(TEST_DATA_DIR "/window/orders_db.dtt"));
        source.open(QIODevice::ReadOnly);
        QByteArray text = source.readAll();
        // Every @DATABASE@ placeholder gets the name, which may be a file path, a <DSN> name or a
        // folder.
        text.replace("@DATABASE@", dbName.toUtf8());
        if (!query.isEmpty()) {
            // Start is the first character after the opening quote, because the marker DSName = '
            // is 10 characters long.
            const qsizetype start = text.indexOf("DSName = '") + 10;
            // Replaces from start up to the last character before the newline, so the character
            // that closes the value stays. For DSName = 'q' followed by a newline, start is 10,
            // the newline is at 12, and the length is 12 - 1 - 10 = 1, which replaces only q.
            text.replace(start, text.indexOf('\n', start) - 1 - start, query.toUtf8());
        }
        // Always the same file name in the test's home, so each call overwrites the last one and
        // the window title reads orders_db.dtt.
        const QString file = home.filePath("orders_db.dtt");
        QFile target(file);
        target.open(QIODevice::WriteOnly);
        target.write(text);
        return file;
    }

    // Makes a script step for one parameter prompt. The prompt is recorded in seenParams before it
    // is answered, so cancelled prompts are counted too.
    DialogScript::Step Param(ParamAnswer answer)
    {
        return [this, answer](QDialog &d) {
            auto *dialog = qobject_cast<TParamFrm *>(&d);
            ASSERT_NE(dialog, nullptr) << "a parameter prompt, not " << d.metaObject()->className();
            seenParams.push_back({dialog->windowTitle(), dialog->TypeList->currentText(),
                                  dialog->frameGeometry().center()});
            if (answer.Cancel) {
                dialog->CancelBtn->click();
                return;
            }
            // An empty TypeName leaves the type list as the prompt preselected it.
            if (!answer.TypeName.isEmpty())
                dialog->TypeList->setCurrentText(answer.TypeName);
            // The value goes into the edit field of the value box as typed text, not as a choice
            // from the list.
            dialog->ValueBox->setEditText(answer.Value);
            dialog->OkBtn->click();
        };
    }

    // Shows what the open report holds by exporting it as text, with default options, into the
    // test's home and reading the file back as UTF-8. A report must be open.
    QString ExportedText()
    {
        const QString out = home.filePath("out.txt");
        ExportReportFile(window->Report(), out, ExportType::Text, ExportOptions{});
        QFile file(out);
        file.open(QIODevice::ReadOnly);
        return QString::fromUtf8(file.readAll());
    }

    // The four signs of an empty window: a bare title, no page picture, Close disabled and the
    // report not in preview.
    void ExpectNoReport()
    {
        EXPECT_EQ(window->windowTitle(), "Folioscope Viewer");
        EXPECT_TRUE(window->Image1.isNull());
        EXPECT_FALSE(window->CloseBtn->isEnabled());
        EXPECT_FALSE(window->Report().InPreview);
    }

    static inline std::unique_ptr<QTemporaryDir> work;
    static inline QString database;
    static inline QByteArray savedSysIni;
    static inline QByteArray savedIni;
    QTemporaryDir home;
    QTemporaryDir resources;
    ProcessState &state = Process();
    QStringList messages;
    // Every message the program would show is recorded and answered Ok, so an empty list in a test
    // means no message appeared.
    ScopedPromptHandler handler{[this](const PromptRequest &r) {
        messages << r.Text;
        return PromptResult::Ok;
    }};
    std::vector<SeenParamPrompt> seenParams;
    std::unique_ptr<TPreviewFrm> window;
};

// The text export after the answers Riga and 10: a header line and two order rows, tab-separated,
// with CRLF line endings.
const QString RigaAboveTen = "Order\tCustomer\r\n10\tAnn\t20.25\r\n12\tCid\t12.75\r\n";

TEST_F(WindowDatabase, ParameterPromptsAreNumberedAndTheirValuesSelectTheRows)
{
    // The same template is opened once by database file path and once through the SalesLite data
    // source.
    for (const QString &dbName : {database, QStringLiteral("<DSN>SalesLite")}) {
        SCOPED_TRACE(dbName.toStdString());
        seenParams.clear();
        // Answers the first prompt with type String and Riga, and the second with its preselected
        // type and 10.
        DialogScript script({Param({"String", "Riga"}), Param({QString(), "10"})});
        window->OpenReport(Template(dbName));
        EXPECT_EQ(script.Left(), 0u);
        EXPECT_EQ(script.Unexpected, 0);
        ASSERT_EQ(seenParams.size(), 2u);
        EXPECT_EQ(seenParams[0].Caption, "Query parameter (1): city");
        EXPECT_EQ(seenParams[0].Type, "") << "no type named for city";
        EXPECT_EQ(seenParams[1].Caption, "Query parameter (2): minimum");
        EXPECT_EQ(seenParams[1].Type, "Float") << "from the comment after the parameter";
        // Both prompts are centred on the window; the second sits 20 pixels further.
        const QPoint shift = seenParams[1].Centre - seenParams[0].Centre;
        EXPECT_NEAR(shift.x(), 20, 1);
        EXPECT_NEAR(shift.y(), 20, 1);

        EXPECT_TRUE(messages.isEmpty()) << messages.join('|').toStdString();
        EXPECT_EQ(window->windowTitle(), "Folioscope Viewer - orders_db.dtt");
        EXPECT_FALSE(window->Image1.isNull());
        EXPECT_TRUE(window->CloseBtn->isEnabled());
        EXPECT_EQ(ExportedText(), RigaAboveTen);
        // Closes the report so the second pass starts from an empty window.
        window->CloseReport(true);
    }
}

TEST_F(WindowDatabase, CancellingAParameterPromptStopsOpeningQuietly)
{
    struct Case
    {
        const char *Name;
        std::deque<DialogScript::Step> Steps;
    };
    // An answer of {{}, {}, true} has Cancel set, so its type and value are never used.
    Case cases[] = {
        {"first prompt", {Param({{}, {}, true})}},
        {"second prompt", {Param({"String", "Riga"}), Param({{}, {}, true})}},
    };
    for (Case &c : cases) {
        SCOPED_TRACE(c.Name);
        // Counted before the move below leaves c.Steps empty.
        const size_t steps = c.Steps.size();
        seenParams.clear();
        DialogScript script(std::move(c.Steps));
        window->OpenReport(Template(database));
        // One prompt per step, the cancelled one included, and no prompt after it.
        EXPECT_EQ(seenParams.size(), steps) << "no prompt after the cancelled one";
        EXPECT_TRUE(messages.isEmpty()) << messages.join('|').toStdString();
        ExpectNoReport();
    }
}

TEST_F(WindowDatabase, AFailedConnectionAsksForALoginAndUsesItsAnswer)
{
    struct SeenLogin
    {
        QString Explanation, Database, UserName, Password;
        bool PasswordMasked;
    };
    std::vector<SeenLogin> logins;
    // Makes a step for the login prompt that records what the prompt shows. A null beforeOk means
    // Cancel. Otherwise the name and password are entered, beforeOk runs while the dialog is still
    // open, and OK is pressed.
    auto login = [&](QString user, QString password, std::function<void()> beforeOk) {
        return [&logins, user, password, beforeOk](QDialog &d) {
            auto *dialog = qobject_cast<TLoginFrm *>(&d);
            ASSERT_NE(dialog, nullptr) << "a login prompt, not " << d.metaObject()->className();
            logins.push_back({dialog->ExplanationLabel->text(), dialog->DBLabel->text(),
                              dialog->UserEdit->text(), dialog->PasswordEdit->text(),
                              dialog->PasswordEdit->echoMode() == QLineEdit::Password});
            if (!beforeOk) {
                dialog->CancelBtn->click();
                return;
            }
            dialog->UserEdit->setText(user);
            // The password is typed key by key into the masked field.
            QTest::keyClicks(dialog->PasswordEdit, password);
            beforeOk();
            dialog->OkBtn->click();
        };
    };

    // The database appears while the user types: the retry finds it.
    auto script = std::make_unique<DialogScript>(std::deque<DialogScript::Step>{
        login("reader", "Secret-42", [] { QFile::copy(database, work->filePath("late.sqlite")); }),
        Param({"String", "Riga"}), Param({QString(), "10"})});
    // The first connection fails because late.sqlite is missing. The login step copies the file
    // in, and the retry with the typed login goes on to the two parameter prompts.
    window->OpenReport(Template("<DSN>LateSales"));
    EXPECT_EQ(script->Left(), 0u);
    EXPECT_EQ(script->Unexpected, 0);
    // Destroying the script stops its timer, so nothing answers dialogs during the checks and the
    // export below.
    script.reset();
    ASSERT_EQ(logins.size(), 1u);
    EXPECT_TRUE(logins[0].Explanation.startsWith("Unable to connect to the database.\nDetails:"))
        << logins[0].Explanation.toStdString();
    EXPECT_EQ(logins[0].Database, "LateSales");
    EXPECT_TRUE(logins[0].PasswordMasked);
    EXPECT_EQ(ExportedText(), RigaAboveTen);
    TkzDBInfoList &list = ConnectionList();
    // Find returns the entry's index for this type, data source and user, or a negative value when
    // nothing matches.
    const int entry = list.Find(dbtADO, "LateSales", "reader");
    ASSERT_GE(entry, 0) << "the connection is listed under the user name typed";
    EXPECT_EQ(list.Items(entry).TempPassword, "Secret-42");
    // The typed password is kept apart from the connection string.
    EXPECT_FALSE(list.Items(entry).ConString().contains("Secret-42"));
    window->CloseReport(true);

    // Each retry shows the name typed last and an empty password; Cancel stops.
    logins.clear();
    // A wrong login accepted with OK, then Cancel on the second prompt. NeverThere is in no
    // data-source file, so every attempt fails.
    DialogScript refused({login("guest", "Wrong-1", [] {}), login({}, {}, nullptr)});
    window->OpenReport(Template("<DSN>NeverThere"));
    EXPECT_EQ(refused.Unexpected, 0);
    ASSERT_EQ(logins.size(), 2u);
    EXPECT_TRUE(logins[1].Explanation.contains("Data source name not found"))
        << logins[1].Explanation.toStdString();
    EXPECT_EQ(logins[1].UserName, "guest");
    EXPECT_EQ(logins[1].Password, "") << "a password is never shown back";
    EXPECT_TRUE(messages.isEmpty()) << messages.join('|').toStdString();
    // Neither explanation quotes the wrong password.
    for (const SeenLogin &seen : logins)
        EXPECT_FALSE(seen.Explanation.contains("Wrong-1"));
    ExpectNoReport();
}

TEST_F(WindowDatabase, AFolderOfUnknownFormatOpensWithTheDriverChosenForIt)
{
    // Only SQLite3 is installed: the folder drivers are offered after it.
    const QStringList offered = {"ODBC:  SQLite3", "ODBC:  Microsoft dBase Driver (*.dbf)",
                                 "ODBC:  Microsoft Text Driver (*.txt; *.csv)"};
    // A folder stands in place of a database; the query reads sales.csv inside it.
    const QString folder = QStringLiteral(TEST_DATA_DIR "/jet/plain");
    const QString query =
        "select Id as id, Customer as name, Amount as total from [sales.csv] order by Id desc";
    struct Case
    {
        const char *Name;
        QString Pick; // empty: Cancel
    };
    // One pass cancels the chooser, and the other picks the third offered entry, the text driver.
    const Case cases[] = {{"cancelled", {}}, {"text chosen", offered[2]}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        QStringList seen;
        bool okAtFirst = true;
        // The only step handles the data source chooser. It records the offered entries and the
        // state of OK before anything is chosen, then either cancels or clicks the wanted entry.
        DialogScript script({[&](QDialog &d) {
            auto *chooser = qobject_cast<TListFrm *>(&d);
            ASSERT_NE(chooser, nullptr) << "the chooser, not " << d.metaObject()->className();
            for (int i = 0; i < chooser->ListBox1->count(); ++i)
                seen << chooser->ListBox1->item(i)->text();
            okAtFirst = chooser->OkBtn->isEnabled();
            const auto found = chooser->ListBox1->findItems(c.Pick, Qt::MatchExactly);
            // An entry that is not offered also leads to Cancel, and the check on the seen list
            // below then fails.
            if (c.Pick.isEmpty() || found.isEmpty()) {
                chooser->CancelBtn->click();
                return;
            }
            const QRect r = chooser->ListBox1->visualItemRect(found.first());
            // A real mouse click on the centre of the item selects it through the list view
            // itself, before OK is pressed.
            QTest::mouseClick(chooser->ListBox1->viewport(), Qt::LeftButton, {}, r.center());
            chooser->OkBtn->click();
        }});
        // The folder goes where the database name goes, and the query replaces the template's own.
        window->OpenReport(Template(folder, query));
        EXPECT_EQ(script.Left(), 0u);
        EXPECT_EQ(script.Unexpected, 0);
        EXPECT_EQ(seen, offered);
        EXPECT_FALSE(okAtFirst) << "nothing is preselected without a format hint";
        EXPECT_TRUE(messages.isEmpty()) << messages.join('|').toStdString();
        if (c.Pick.isEmpty()) {
            ExpectNoReport();
            continue;
        }
        EXPECT_EQ(window->windowTitle(), "Folioscope Viewer - orders_db.dtt");
        // Rows come in descending Id order, as the query asks; the last row has no Id and no
        // total.
        EXPECT_EQ(ExportedText(), "Order\tCustomer\r\n3\tCid \"the third\"\t-3.25\r\n"
                                  "2\tBob\t7\r\n1\tAnn\t12.50\r\n\tDee\t\r\n");
        window->CloseReport(true);
    }
}

} // namespace
