// The prompts of the connection step: the login, the query parameter and
// macro dialogs, the connection string prompt and the data source chooser.
#include "ui/connection_dialogs.h"
#include "ui/kzbuttons.h"
#include "ui/login_frm.h"
#include "ui/param_frm.h"
#include "ui/prompt.h"
#include "ui/small_dialogs.h"
#include "ui/ui_string.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Runs act on the modal dialog of type T once it shows.
template <class T> void WhenModalShows(std::function<void(T &)> act)
{
    // Polls every 10 ms until the active modal widget is a T, then runs act on it. The test sets
    // this up before it calls a blocking dialog function, so the timer fires inside that dialog's
    // event loop, where act can read the dialog and close it. If no T shows, the callback keeps
    // rescheduling itself.
    QTimer::singleShot(10, [act] {
        if (auto *dialog = qobject_cast<T *>(QApplication::activeModalWidget()))
            act(*dialog);
        else
            WhenModalShows<T>(act);
    });
}

std::shared_ptr<UiTextTable> Texts()
{
    // These are the only text ids the tests supply, and the expected strings below come from them;
    // for example, id 31 starts every login explanation and id 20602 is the chooser's title.
    return std::make_shared<UiTextTable>(
        QHash<int, QString>{{1, "Cancel"},
                            {22, "Details:"},
                            {31, "Unable to connect to the database."},
                            {100, "Please choose the type of the parameter."},
                            {114, "Macro value"},
                            {148, "The user name or the password is wrong."},
                            {20008, "Connection string"},
                            {20286, "Today"},
                            {20287, "Yesterday"},
                            {20288, "Tomorrow"},
                            {20289, "Now"},
                            {20602, "Data source"}});
}

// For each test the fixture installs the text table and a prompt handler. Every message raised
// through the handler is recorded in boxes and answered with Ok at once, so tests can check what
// would have been shown.
class Prompts : public ::testing::Test
{
protected:
    ScopedUiTextSource texts{Texts()};
    QStringList boxes;
    ScopedPromptHandler handler{[this](const PromptRequest &r) {
        boxes << r.Text;
        return PromptResult::Ok;
    }};
};

// The explanation starts with text 31 and a line break. A recognised credential error adds text
// 148; any other error adds "Details:", a blank line and the error itself; an empty error adds
// nothing after the break.
TEST_F(Prompts, LoginExplainsTheFailureByItsKind)
{
    struct Case
    {
        QString Error;
        QString Explanation;
    };
    const Case cases[] = {
        {"", "Unable to connect to the database.\n"},
        {"FATAL: password authentication failed for user \"ann\"",
         "Unable to connect to the database.\nThe user name or the password is wrong."},
        {"ORA-01017: invalid username/password; logon denied",
         "Unable to connect to the database.\nThe user name or the password is wrong."},
        // the words are matched as written: "Password" alone is no credential error
        {"Password file locked",
         "Unable to connect to the database.\nDetails:\n\nPassword file locked"},
        {"could not connect to server",
         "Unable to connect to the database.\nDetails:\n\ncould not connect to server"},
    };
    for (const Case &c : cases) {
        TLoginFrm dialog(c.Error, "sales", "ann");
        EXPECT_EQ(dialog.ExplanationLabel->text(), c.Explanation) << c.Error.toStdString();
    }
}

TEST_F(Prompts, LoginFocusesThePasswordWhenAUserIsKnownAndNeverShowsOne)
{
    struct Case
    {
        QString UserName;
        bool PasswordFocused;
    };
    // The password box takes focus only when a user name is given, and in every case it starts
    // empty and masks what is typed.
    for (const Case &c : {Case{"ann", true}, Case{"", false}}) {
        TLoginFrm dialog("", "sales", c.UserName);
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
        EXPECT_EQ(dialog.PasswordEdit->hasFocus(), c.PasswordFocused) << c.UserName.toStdString();
        EXPECT_EQ(dialog.PasswordEdit->echoMode(), QLineEdit::Password);
        EXPECT_EQ(dialog.PasswordEdit->text(), "");
    }

    // The password tried last, and any in the engine's text, stay hidden.
    QString shown;
    // Gathers every text the dialog shows and then cancels it; the engine's error carries the
    // password both as a PWD= value and as a plain word, and neither may reach the dialog.
    WhenModalShows<TLoginFrm>([&](TLoginFrm &d) {
        shown = d.ExplanationLabel->text() + d.DBLabel->text() + d.UserEdit->text() +
                d.PasswordEdit->text();
        d.reject();
    });
    QString user = "ann";
    QString password = "Tiger-77";
    EXPECT_FALSE(AskDatabaseLogin("login failed for DSN=x;UID=ann;PWD=Tiger-77; (Tiger-77)", "x",
                                  user, password));
    EXPECT_FALSE(shown.contains("Tiger-77")) << shown.toStdString();
    EXPECT_TRUE(shown.contains("PWD=*****;")) << shown.toStdString();
    EXPECT_EQ(user, "ann") << "a cancelled login changes nothing";
    EXPECT_EQ(password, "Tiger-77");
}

TEST_F(Prompts, LoginGivesBackWhatWasTyped)
{
    // The dialog starts with user "ann"; the callback replaces it, types the password key by key
    // and confirms, and AskDatabaseLogin writes both back through its reference arguments.
    WhenModalShows<TLoginFrm>([](TLoginFrm &d) {
        d.UserEdit->setText("bob");
        QTest::keyClicks(d.PasswordEdit, "s3cret");
        d.OkBtn->click();
    });
    QString user = "ann";
    QString password;
    ASSERT_TRUE(AskDatabaseLogin("timeout", "sales", user, password));
    EXPECT_EQ(user, "bob");
    EXPECT_EQ(password, "s3cret");
}

TEST_F(Prompts, WithoutPasswordsMasksEveryPasswordKeyAndTheGivenPassword)
{
    struct Case
    {
        QString Text, Password, Expected;
    };
    // The values of PWD, Password and Database Password keys are masked in any letter case, even
    // inside a quoted inner string, up to the next ";" or quote. An empty value stays empty, and
    // the password passed in is replaced wherever it appears.
    const Case cases[] = {
        {"DSN=a;UID=u;PWD=p1;", "", "DSN=a;UID=u;PWD=*****;"},
        {"Provider=x;Password=Abc;User ID=u", "", "Provider=x;Password=*****;User ID=u"},
        {"Jet OLEDB:Database Password=q;Data Source=f.mdb", "",
         "Jet OLEDB:Database Password=*****;Data Source=f.mdb"},
        {"Extended Properties=\"DSN=a;pwd=z\"", "", "Extended Properties=\"DSN=a;pwd=*****\""},
        {"empty PWD=; stays", "", "empty PWD=; stays"},
        {"rejected: hunter2 is wrong", "hunter2", "rejected: ***** is wrong"},
        {"no secrets here", "", "no secrets here"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(WithoutPasswords(c.Text, c.Password), c.Expected) << c.Text.toStdString();
}

TEST_F(Prompts, QuickValuesFollowTheCalendar)
{
    // Expected values are built with the system locale's short format, which the results must
    // match, so the test holds on any locale.
    const QLocale system = QLocale::system();
    auto date = [&](int y, int m, int d) {
        return system.toString(QDate(y, m, d), QLocale::ShortFormat);
    };
    auto midnight = [&](int y, int m, int d) {
        return system.toString(QDate(y, m, d).startOfDay(), QLocale::ShortFormat);
    };
    struct Case
    {
        int Type;
        QDateTime Now;
        QStringList Expected;
    };
    // Type 11 gives the month bounds at midnight, with "Now" first among the words; on 2 May 2025
    // that is 1 and 31 May, then 1 and 30 April. Type 10 gives only "Now", 5 gives True and False,
    // and 3 and 1 give nothing.
    const Case cases[] = {
        // the previous month of January is December of the year before
        {9,
         QDateTime(QDate(2026, 1, 15), QTime(9, 30)),
         {date(2026, 1, 1), date(2026, 1, 31), date(2025, 12, 1), date(2025, 12, 31), "Today",
          "Yesterday", "Tomorrow"}},
        // a leap February ends on the 29th
        {9,
         QDateTime(QDate(2024, 3, 31), QTime(0, 0)),
         {date(2024, 3, 1), date(2024, 3, 31), date(2024, 2, 1), date(2024, 2, 29), "Today",
          "Yesterday", "Tomorrow"}},
        {11,
         QDateTime(QDate(2025, 5, 2), QTime(12, 0)),
         {midnight(2025, 5, 1), midnight(2025, 5, 31), midnight(2025, 4, 1), midnight(2025, 4, 30),
          "Now", "Yesterday", "Tomorrow"}},
        {10, QDateTime(QDate(2025, 5, 2), QTime(12, 0)), {"Now"}},
        {5, QDateTime(QDate(2025, 5, 2), QTime(12, 0)), {"True", "False"}},
        {3, QDateTime(QDate(2025, 5, 2), QTime(12, 0)), {}},
        {1, QDateTime(QDate(2025, 5, 2), QTime(12, 0)), {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ParamQuickValues(c.Type, c.Now), c.Expected)
            << c.Type << " " << c.Now.toString(Qt::ISODate).toStdString();
}

TEST_F(Prompts, NumberTypesFilterTheKeysTyped)
{
    // The decimal point comes from the system locale, so the typed text uses the character the
    // filter treats as a point.
    const QString point = QLocale::system().decimalPoint();
    struct Case
    {
        int Type;
        QString Typed, Expected;
    };
    // Keys arrive one by one. Types 3 and 2 keep digits and a single minus sign, type 4 keeps
    // digits only, type 6 also keeps one decimal point, and types 1 and 9 accept everything. For
    // example, "1a2-3-" under type 3 loses the letter and the second minus, giving "12-3".
    const Case cases[] = {
        {3, "1a2-3-", "12-3"},
        {2, "-x-7", "-7"},
        {4, "-5" + point + "1", "51"},
        {6, "-1" + point + "5" + point + "2e", "-1" + point + "52"},
        {1, "ab-1" + point + point, "ab-1" + point + point},
        {9, "1/2/2025", "1/2/2025"},
    };
    for (const Case &c : cases) {
        TParamFrm dialog;
        dialog.SetParamType(c.Type);
        dialog.show();
        QTest::keyClicks(dialog.ValueBox->lineEdit(), c.Typed);
        EXPECT_EQ(dialog.ValueBox->currentText(), c.Expected) << c.Type;
    }
}

TEST_F(Prompts, ParamDialogNeedsATypeAndTheNullBoxLocksTheValue)
{
    TParamFrm dialog;
    dialog.show();
    // OK without a type is refused through a message, which the fixture's handler records instead
    // of showing, and the dialog stays open with type 0.
    dialog.OkBtn->click();
    EXPECT_EQ(boxes, QStringList{"Please choose the type of the parameter."});
    EXPECT_TRUE(dialog.isVisible()) << "OK without a type keeps the dialog open";
    EXPECT_EQ(dialog.ParamType(), 0);

    // Ticking Null locks the value box, and unticking unlocks it again.
    dialog.NullCheck->setChecked(true);
    EXPECT_FALSE(dialog.ValueBox->isEnabled());
    dialog.NullCheck->setChecked(false);
    EXPECT_TRUE(dialog.ValueBox->isEnabled());

    dialog.TypeList->setCurrentText("Word");
    EXPECT_EQ(dialog.ParamType(), 4);
    dialog.OkBtn->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

// Picking a relative quick value does not keep the word: the dialog replaces it with the moment it
// names, in the system locale's short format. The test waits for the text to change, then parses
// it back as a date for type 9, a date-time for 11 and a time for 10.
TEST_F(Prompts, ARelativeQuickValueBecomesTheMomentItNames)
{
    struct Case
    {
        int Type;
        QString Item;
        QDate Expected; // the date the value must hold; null for a time
    };
    const QDate today = QDate::currentDate();
    const Case cases[] = {
        {9, "Yesterday", today.addDays(-1)},
        {9, "Tomorrow", today.addDays(1)},
        {11, "Now", today},
        {10, "Now", QDate()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Item.toStdString());
        TParamFrm dialog;
        dialog.SetParamType(c.Type);
        dialog.show();
        dialog.ValueBox->setCurrentText(c.Item);
        ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.ValueBox->currentText() != c.Item; }));
        const QString value = dialog.ValueBox->currentText();
        const QLocale system = QLocale::system();
        if (c.Type == 9)
            EXPECT_EQ(value, system.toString(c.Expected, QLocale::ShortFormat));
        else if (c.Type == 11)
            EXPECT_TRUE(system.toDateTime(value, QLocale::ShortFormat).date() == c.Expected ||
                        // the clock may pass midnight in between
                        system.toDateTime(value, QLocale::ShortFormat).date() ==
                            c.Expected.addDays(1))
                << value.toStdString();
        else
            EXPECT_TRUE(system.toTime(value, QLocale::ShortFormat).isValid())
                << value.toStdString();
    }

    // Fixed quick values and Boolean ones stay as chosen.
    TParamFrm fixed;
    fixed.SetParamType(5);
    fixed.show();
    fixed.ValueBox->setCurrentText("True");
    // The wait gives a replacement the same chance to happen as in the relative cases above.
    QTest::qWait(200);
    EXPECT_EQ(fixed.ValueBox->currentText(), "True");
}

TEST_F(Prompts, ParameterPromptShowsWhatItIsGivenAndGivesBackTheAnswer)
{
    struct Case
    {
        ParamPromptData Given;
        QString TypeChosen, Typed;
        bool TickNull;
        // what the dialog showed
        QString Type, Value;
        bool NullShown;
        // what came back
        int DataType;
        QString Result;
        bool IsNull;
    };
    // Each case records what the dialog displayed for the given data and what AskQueryParameter
    // wrote back; type 3 shows "Integer", 9 shows "Date" and 0 shows no type. In the third case
    // the type is chosen as "String", giving data type 1, and ticking Null returns an empty value
    // even though "Oslo" was typed.
    const Case cases[] = {
        {{"Query parameter (1): id", "Order number", "7", 3, false, false},
         "",
         "42",
         false,
         "Integer",
         "7",
         false,
         3,
         "42",
         false},
        {{"Query parameter (2): day", "", "", 9, true, true},
         "",
         "",
         false,
         "Date",
         "",
         true,
         9,
         "",
         true},
        {{"Query parameter (3): city", "", "0", 0, false, false},
         "String",
         "Oslo",
         true,
         "",
         "0",
         false,
         1,
         "",
         true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Given.Caption.toStdString());
        QString caption, prompt, type, value;
        bool promptVisible = false, nullShown = false;
        WhenModalShows<TParamFrm>([&](TParamFrm &d) {
            caption = d.windowTitle();
            prompt = d.PromptLabel->text();
            promptVisible = d.PromptLabel->isVisible();
            type = d.TypeList->currentText();
            value = d.ValueBox->currentText();
            nullShown = d.NullCheck->isChecked();
            if (!c.TypeChosen.isEmpty())
                d.TypeList->setCurrentText(c.TypeChosen);
            if (!c.Typed.isEmpty())
                d.ValueBox->setEditText(c.Typed);
            if (c.TickNull)
                d.NullCheck->setChecked(true);
            d.OkBtn->click();
        });
        // Copied so that c.Given stays intact for comparing what the dialog showed.
        ParamPromptData data = c.Given;
        ASSERT_TRUE(AskQueryParameter(data));
        EXPECT_EQ(caption, c.Given.Caption);
        EXPECT_EQ(prompt, c.Given.PromptText);
        EXPECT_EQ(promptVisible, !c.Given.PromptText.isEmpty());
        EXPECT_EQ(type, c.Type);
        EXPECT_EQ(value, c.Value);
        EXPECT_EQ(nullShown, c.NullShown);
        EXPECT_EQ(data.DataType, c.DataType);
        EXPECT_EQ(data.Value, c.Result);
        EXPECT_EQ(data.IsNull, c.IsNull);
    }

    WhenModalShows<TParamFrm>([](TParamFrm &d) { d.CancelBtn->click(); });
    ParamPromptData data{"Query parameter (1): id", "", "7", 3, false, false};
    EXPECT_FALSE(AskQueryParameter(data));
    EXPECT_EQ(data.Value, "7") << "a cancelled prompt changes nothing";
}

// The caption is text 114 and the label is the text passed in. OK returns what was typed, while
// Cancel returns nullopt rather than an empty string, so callers can tell an empty answer from no
// answer.
TEST_F(Prompts, MacroPromptGivesTheTextOrNothing)
{
    QString caption, label;
    WhenModalShows<TEnterFrm>([&](TEnterFrm &d) {
        caption = d.windowTitle();
        label = d.Label1->text();
        QTest::keyClicks(d.Edit1, "orders");
        d.OkBtn->click();
    });
    EXPECT_EQ(AskQueryMacro("<<TABLE>> :"), std::optional<QString>("orders"));
    EXPECT_EQ(caption, "Macro value");
    EXPECT_EQ(label, "<<TABLE>> :");

    WhenModalShows<TEnterFrm>([](TEnterFrm &d) { d.CancelBtn->click(); });
    EXPECT_EQ(AskQueryMacro("<<TABLE>> :"), std::nullopt);
}

TEST_F(Prompts, ConnectionStringPromptShowsTheErrorAboveAnEditableString)
{
    struct Case
    {
        QString Error;
        QString Caption;
        bool ErrorShown;
    };
    // Without an error the caption is text 20008 and the error label stays hidden; with an error
    // the caption becomes text 31 and the error is shown with its password masked.
    const Case cases[] = {
        {"", "Connection string", false},
        {"Driver not found; PWD=abc rejected", "Unable to connect to the database.", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Error.toStdString());
        QString caption, label, error, shown;
        bool errorVisible = false, wide = false;
        WhenModalShows<TEnterFrm>([&](TEnterFrm &d) {
            caption = d.windowTitle();
            label = d.Label1->text();
            errorVisible = d.Label2->isVisible();
            error = d.Label2->text();
            shown = d.Edit1->text();
            // A plain TEnterFrm built here supplies the size hint the width is measured against.
            TEnterFrm plain;
            wide = d.width() >= 2 * plain.sizeHint().width();
            d.Edit1->setText("DSN=Other;");
            d.OkBtn->click();
        });
        QString connection = "DSN=Sales;UID=ann;";
        ASSERT_TRUE(AskConnectionString(c.Error, connection));
        EXPECT_EQ(caption, c.Caption);
        // The label is text 20008 with a colon added.
        EXPECT_EQ(label, "Connection string:");
        EXPECT_EQ(errorVisible, c.ErrorShown);
        EXPECT_FALSE(error.contains("abc")) << error.toStdString();
        EXPECT_EQ(shown, "DSN=Sales;UID=ann;");
        EXPECT_TRUE(wide) << "twice the value dialog's width";
        EXPECT_EQ(connection, "DSN=Other;");
    }

    // Cancel returns false and keeps the original string, even though the edit was changed first.
    WhenModalShows<TEnterFrm>([](TEnterFrm &d) {
        d.Edit1->setText("changed");
        d.CancelBtn->click();
    });
    QString connection = "DSN=Sales;";
    EXPECT_FALSE(AskConnectionString("", connection));
    EXPECT_EQ(connection, "DSN=Sales;");
}

TEST_F(Prompts, ChooserListsDriversThenJetFormatsAndTellsWhichWasChosen)
{
    const QStringList drivers{"SQLite3", "PostgreSQL Unicode"};
    const QStringList formats{"Text", "dBase IV"};
    // Drivers come before Jet formats, each behind a prefix padded to seven characters so the
    // names line up.
    EXPECT_EQ(DataSourceChoices(drivers, formats),
              (QStringList{"ODBC:  SQLite3", "ODBC:  PostgreSQL Unicode", "Jet:   Text",
                           "Jet:   dBase IV"}));

    struct Case
    {
        int Preselect;
        int Click; // -1: OK as preselected
        bool OkAtFirst;
        QString Entry;
        bool Jet;
    };
    // Preselect -1 selects nothing, so OK starts disabled until a row is clicked. Index 2 is the
    // first Jet entry because the two drivers fill 0 and 1, which is why jet comes back true for
    // "Jet:   Text".
    const Case cases[] = {
        {-1, 1, false, "ODBC:  PostgreSQL Unicode", false},
        {2, -1, true, "Jet:   Text", true},
        {0, 3, true, "Jet:   dBase IV", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Preselect);
        bool okAtFirst = false;
        QString title;
        WhenModalShows<TListFrm>([&](TListFrm &d) {
            title = d.windowTitle();
            okAtFirst = d.OkBtn->isEnabled();
            if (c.Click >= 0) {
                // Clicks the centre of the item's rectangle in the list's viewport, as a user
                // would, rather than setting the selection directly.
                const QRect r = d.ListBox1->visualItemRect(d.ListBox1->item(c.Click));
                QTest::mouseClick(d.ListBox1->viewport(), Qt::LeftButton, {}, r.center());
            }
            d.OkBtn->click();
        });
        QString entry;
        bool jet = false;
        ASSERT_TRUE(ChooseDataSourceFrom(drivers, formats, c.Preselect, entry, jet));
        EXPECT_EQ(title, "Data source");
        EXPECT_EQ(okAtFirst, c.OkAtFirst);
        EXPECT_EQ(entry, c.Entry);
        EXPECT_EQ(jet, c.Jet);
    }

    // Cancel returns false and leaves entry untouched.
    WhenModalShows<TListFrm>([](TListFrm &d) { d.CancelBtn->click(); });
    QString entry = "unchanged";
    bool jet = false;
    EXPECT_FALSE(ChooseDataSourceFrom(drivers, formats, 0, entry, jet));
    EXPECT_EQ(entry, "unchanged");
}

} // namespace
