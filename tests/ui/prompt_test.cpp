// The message box: headless answers, the answers of the shown box, and the
// language texts it takes its captions from.

#include "ui/headless.h"
#include "ui/kzbuttons.h"
#include "ui/prompt.h"
#include "ui/prompt_frm.h"
#include "ui/ui_string.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QKeyEvent>
#include <QLabel>
#include <QMainWindow>
#include <QScreen>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Each case builds a fresh environment from its NAME=value strings. The test expects headless in
// the following cases: no display variable is set, DISPLAY is set but empty, or QT_QPA_PLATFORM
// names offscreen, including when options follow after a colon. A DISPLAY or WAYLAND_DISPLAY value
// with another platform, or with no platform, is expected to be not headless.
TEST(HeadlessTest, DisplayVariablesAndOffscreenPlatform)
{
    struct Case
    {
        QStringList Variables; // NAME=value
        bool Headless;
    };
    const Case cases[] = {
        {{}, true},
        {{"DISPLAY=:0"}, false},
        {{"WAYLAND_DISPLAY=wayland-0"}, false},
        {{"DISPLAY="}, true},
        {{"DISPLAY=:0", "QT_QPA_PLATFORM=offscreen"}, true},
        {{"DISPLAY=:0", "QT_QPA_PLATFORM=offscreen:fontengine=freetype"}, true},
        {{"DISPLAY=:0", "QT_QPA_PLATFORM=xcb"}, false},
    };
    for (const Case &c : cases) {
        QProcessEnvironment environment;
        // section('=', 0, 0) is the name and section('=', 1) is everything after the first '=', so
        // a value that contains '=' stays whole: "QT_QPA_PLATFORM=offscreen:fontengine=freetype"
        // gives the name QT_QPA_PLATFORM and the value "offscreen:fontengine=freetype".
        for (const QString &variable : c.Variables)
            environment.insert(variable.section('=', 0, 0), variable.section('=', 1));
        EXPECT_EQ(IsHeadlessEnvironment(environment), c.Headless)
            << c.Variables.join(' ').toStdString();
    }
}

TEST(ShowPromptTest, HeadlessAnswersWithTheDefaultButton)
{
    // The expectations below hold only for the headless path, so the test stops here when the run
    // is not headless.
    ASSERT_TRUE(IsHeadless()) << "tests run offscreen";
    struct Case
    {
        int Buttons;
        int Answer;
    };
    // Button sets 3 and 4 are expected to answer 6. Every other value here answers 1, including 2
    // and the out-of-range -5.
    const Case cases[] = {{0, 1}, {1, 1}, {3, 6}, {4, 6}, {2, 1}, {-5, 1}};
    for (const Case &c : cases) {
        EXPECT_EQ(DefaultPromptAnswer(c.Buttons), c.Answer) << c.Buttons;
        // With no handler installed, a headless ShowPrompt is expected to return the same default
        // that DefaultPromptAnswer computes.
        EXPECT_EQ(ShowPrompt("question", c.Buttons, PromptIcon::Question), c.Answer) << c.Buttons;
    }
}

TEST(ShowPromptTest, HandlerReceivesTheRequest)
{
    PromptRequest seen;
    // ShowPrompt hands its whole request to this lambda and returns the lambda's result. The test
    // therefore expects No rather than the headless default.
    ScopedPromptHandler handler([&](const PromptRequest &request) {
        seen = request;
        return PromptResult::No;
    });
    // The fourth and fifth arguments should arrive in the request as HelpTopic and CheckID.
    EXPECT_EQ(ShowPrompt("text", PromptButtons::YesNo, PromptIcon::Warning, "export", 3),
              PromptResult::No);
    EXPECT_EQ(seen.Text, "text");
    EXPECT_EQ(seen.Buttons, PromptButtons::YesNo);
    EXPECT_EQ(seen.Icon, PromptIcon::Warning);
    EXPECT_EQ(seen.HelpTopic, "export");
    EXPECT_EQ(seen.CheckID, 3);
}

// Acts on the box once it is shown; the box runs its own modal loop.
void WhenBoxShows(std::function<void(TPromptFrm &)> act)
{
    // The zero timer runs act from the next event-loop pass, which is the box's own modal loop.
    // Callers must queue it before ShowPromptDialog, because that call blocks until the box
    // closes. While no TPromptFrm is the active modal widget yet, the lambda queues itself again
    // and polls once per pass. act is copied into the lambda so that it outlives this function.
    QTimer::singleShot(0, [act] {
        auto *box = qobject_cast<TPromptFrm *>(QApplication::activeModalWidget());
        if (!box) {
            WhenBoxShows(act);
            return;
        }
        act(*box);
    });
}

void PressEscape(TPromptFrm &box)
{
    // sendEvent delivers the key to the box synchronously and directly, without going through
    // focus, so the box itself handles Escape.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(&box, &press);
}

// Esc stands for the keyboard Escape key rather than a button.
enum class Click
{
    Yes,
    No,
    Cancel,
    Esc
};

TEST(ShowPromptDialogTest, Answers)
{
    struct Case
    {
        int Buttons;
        Click What;
        int Answer;
    };
    // The Escape answers depend on the set. Sets 0 and 7 give 1. Sets 1 and 3 give 2, the same as
    // Cancel. Set 4 gives 7, the same as No.
    const Case cases[] = {
        {0, Click::Yes, 1},    {0, Click::Esc, 1}, {7, Click::Esc, 1}, {1, Click::Yes, 1},
        {1, Click::Cancel, 2}, {1, Click::Esc, 2}, {3, Click::Yes, 6}, {3, Click::No, 7},
        {3, Click::Cancel, 2}, {3, Click::Esc, 2}, {4, Click::Yes, 6}, {4, Click::No, 7},
        {4, Click::Esc, 7},
    };
    for (const Case &c : cases) {
        // The click is queued before the blocking call below, and the case is copied in by value.
        // The click is what ends the modal loop and lets ShowPromptDialog return.
        WhenBoxShows([c](TPromptFrm &box) {
            switch (c.What) {
            case Click::Yes:
                box.YesBtn->click();
                break;
            case Click::No:
                box.NoBtn->click();
                break;
            case Click::Cancel:
                box.CancelBtn->click();
                break;
            case Click::Esc:
                PressEscape(box);
                break;
            }
        });
        // The fourth field is the help topic, as the help test shows, and stays empty here. An
        // empty topic means no Help button is shown.
        EXPECT_EQ(ShowPromptDialog({"text", c.Buttons, PromptIcon::Question, {}, 0}), c.Answer)
            << "buttons " << c.Buttons << " click " << int(c.What);
    }
}

TEST(ShowPromptDialogTest, CaptionsTitleAndIconFromTheRequest)
{
    // The box title is expected to be the application's display name.
    QGuiApplication::setApplicationDisplayName("Folioscope Viewer");
    // Texts 1, 5 and 6 of the active source are expected to become the Cancel, Yes and No
    // captions.
    ScopedUiTextSource texts(std::make_shared<UiTextTable>(
        QHash<int, QString>{{1, "Abbrechen"}, {5, "&Ja"}, {6, "&Nein"}}));
    QStringList seen;
    WhenBoxShows([&](TPromptFrm &box) {
        seen << box.windowTitle() << box.Label1->text() << box.YesBtn->text() << box.NoBtn->text()
             << box.CancelBtn->text();
        // A Warning request shows ExclamImage and keeps ErrImage hidden.
        EXPECT_FALSE(box.ExclamImage->isHidden());
        EXPECT_TRUE(box.ErrImage->isHidden());
        box.NoBtn->click();
    });
    EXPECT_EQ(ShowPromptDialog({"Save?", PromptButtons::YesNoCancel, PromptIcon::Warning, {}, 0}),
              7);
    EXPECT_EQ(seen, (QStringList{"Folioscope Viewer", "Save?", "&Ja", "&Nein", "Abbrechen"}));
}

TEST(ShowPromptDialogTest, HelpOpensTheTopicAndKeepsTheBox)
{
    QStringList topics;
    // The previous handler is kept so that the last line can restore it. Restoring it is not
    // skipped, because a failed EXPECT does not abort the test. The Yes click is queued only from
    // inside the handler, so the test returns only if the box is still open after Help.
    const auto previous = SetHelpTopicHandler([&](const QString &topic) {
        topics << topic;
        WhenBoxShows([](TPromptFrm &box) { box.YesBtn->click(); });
    });
    // This first act presses Help. The topic " export " is expected to reach the handler trimmed
    // to "export".
    WhenBoxShows([](TPromptFrm &box) { box.HelpBtn->click(); });
    EXPECT_EQ(ShowPromptDialog({"text", PromptButtons::Ok, PromptIcon::Error, " export ", 0}), 1);
    EXPECT_EQ(topics, QStringList{"export"});
    SetHelpTopicHandler(previous);
}

TEST(ShowPromptDialogTest, NoHelpButtonWithoutATopic)
{
    // A topic of only spaces counts as no topic, so the Help button is expected to stay hidden
    // even though a handler is installed.
    const auto previous = SetHelpTopicHandler([](const QString &) {});
    // hasHelp starts true, so the check passes only if the act ran and saw the hidden button.
    bool hasHelp = true;
    WhenBoxShows([&](TPromptFrm &box) {
        hasHelp = !box.HelpBtn->isHidden();
        box.YesBtn->click();
    });
    ShowPromptDialog({"text", PromptButtons::Ok, PromptIcon::Error, "  ", 0});
    EXPECT_FALSE(hasHelp);
    SetHelpTopicHandler(previous);
}

TEST(PromptLayoutTest, OneWordIsCentredInAtLeastThreeButtonWidths)
{
    // The box is built and laid out without being shown, and the caption is "t". CancelBtn's width
    // serves as the unit of button width even for a set without Cancel.
    TPromptFrm box(PromptButtons::Ok, PromptIcon::None, {}, 0);
    box.AdjustAll("t", "Done");
    EXPECT_GE(box.width(), 3 * box.CancelBtn->width());
    const int centre = box.Label1->x() + box.Label1->width() / 2;
    // The tolerance of 1 covers integer halving: a box 301 wide has a centre of 150, and the
    // label's centre may round the other way.
    EXPECT_NEAR(centre, box.width() / 2, 1);
    EXPECT_NEAR(box.YesBtn->x() + box.YesBtn->width() / 2, box.width() / 2, 1);
}

TEST(PromptLayoutTest, LongLineIsWrappedNarrowAndTheBoxGrows)
{
    TPromptFrm box(PromptButtons::Ok, PromptIcon::Error, {}, 0);
    // The text is one line of 400 characters, far wider than three button widths.
    const QString text = QString("word ").repeated(80);
    box.AdjustAll("t", text);
    const int a = 3 * box.CancelBtn->width();
    // Wrapped near 1.8 minimum widths (the text then starts below the small
    // buttons and is laid out again as several lines), not at the screen's width.
    EXPECT_GE(box.Label1->width(), a);
    EXPECT_LE(box.Label1->width(), qRound(2.1 * a));
    // The two leading newlines show that the text was moved below the small buttons.
    EXPECT_TRUE(box.Label1->text().startsWith("\n\n"));
    EXPECT_GT(box.height(), 143) << "the box grew for the wrapped text";
    // YesBtn's top edge must lie below the label's last pixel row, so the buttons never overlap
    // the wrapped text.
    EXPECT_GT(box.YesBtn->y(), box.Label1->y() + box.Label1->height() - 1);
}

TEST(PromptLayoutTest, WideFirstLineStartsBelowTheSmallButtons)
{
    // The help topic "general" adds a Help button. The first line is wide, and six short lines
    // follow, separated by \r\n.
    TPromptFrm box(PromptButtons::YesNo, PromptIcon::Question, "general", 0);
    box.AdjustAll("t", QString("A first line that is certainly wider than the room left") +
                           "\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7");
    // Two empty lines in front move the text below the copy and help buttons.
    EXPECT_TRUE(box.Label1->text().startsWith("\n\nA first line"));
}

TEST(PromptLayoutTest, CtrlCCopiesTheMessage)
{
    TPromptFrm box(PromptButtons::Ok, PromptIcon::None, {}, 0);
    box.AdjustAll("t", "Copy me");
    // The test expects Ctrl+C on the box to copy the message as it was passed to AdjustAll.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_C, Qt::ControlModifier);
    QCoreApplication::sendEvent(&box, &press);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "Copy me");
}

TEST(UIStringTest, TextsOfTheActiveSource)
{
    // With no text source set, each id gives an empty text.
    EXPECT_TRUE(UIString(26).isEmpty()) << "no language pack: every text is empty";
    {
        ScopedUiTextSource texts(std::make_shared<UiTextTable>(
            QHash<int, QString>{{26, "Invalid command line."}, {27, QString(2000, 'x')}}));
        EXPECT_EQ(UIString(26), "Invalid command line.");
        EXPECT_TRUE(UIString(28).isEmpty());
        // The 2000-character text is expected back cut to 1023 characters. Id 28 is missing from
        // the table and reads as empty.
        EXPECT_EQ(UIString(27).size(), 1023);
    }
    EXPECT_TRUE(UIString(26).isEmpty()) << "the previous source is back";
}

} // namespace

// This test checks a short sentence, a single word, three lines and one 420-character line. For
// each, the label must be tall enough for its wrapped text, end above the buttons and stay inside
// the box's width.
TEST(PromptLayoutTest, EveryLineOfTheMessageHasRoom)
{
    const QString messages[] = {
        "The password is wrong.",
        "Done",
        "report.dtt: Label2: Property Colour does not exist (line 31)\n"
        "report.dtt: Label7: Property FontStile does not exist (line 58)\n"
        "report.dtt: Expression of Total1 failed: Unknown function SUMM",
        QString("A long warning that goes on and on ").repeated(12),
    };
    for (const QString &message : messages) {
        TPromptFrm box(PromptButtons::Ok, PromptIcon::Warning, {}, 0);
        box.AdjustAll("t", message);
        QLabel &label = *box.Label1;
        // What the label needs at its width, its text wrapped as it wraps it.
        EXPECT_GE(label.height(), label.heightForWidth(label.width())) << message.toStdString();
        EXPECT_LE(label.y() + label.height(), box.YesBtn->y()) << message.toStdString();
        EXPECT_LE(label.x() + label.width(), box.width()) << message.toStdString();
    }
}

TEST(ShowPromptDialogTest, TheBoxIsCentredOverTheWindowAndStaysOnItsScreen)
{
    QMainWindow window;
    // availableGeometry is the screen area without panels, and the whole box frame must fit inside
    // it.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    struct Case
    {
        QRect Window;
        bool Centred;
    };
    // A window in the middle, and one pushed into the bottom right corner
    // where a centred box would hang off the screen.
    const Case cases[] = {
        {QRect(screen.center() - QPoint(300, 200), QSize(600, 400)), true},
        {QRect(screen.bottomRight() - QPoint(150, 100), QSize(600, 400)), false},
    };
    for (const Case &c : cases) {
        window.setGeometry(c.Window);
        // The test expects the box to centre over the shown window rather than over the screen.
        window.show();
        QRect box;
        WhenBoxShows([&](TPromptFrm &shown) {
            box = shown.frameGeometry();
            shown.YesBtn->click();
        });
        ShowPromptDialog({"Centred?", PromptButtons::Ok, PromptIcon::Information, {}, 0});
        if (c.Centred) {
            EXPECT_NEAR(box.center().x(), window.frameGeometry().center().x(), 2);
            EXPECT_NEAR(box.center().y(), window.frameGeometry().center().y(), 2);
        }
        EXPECT_TRUE(screen.contains(box))
            << box.x() << "," << box.y() << " " << box.width() << "x" << box.height();
    }
}
