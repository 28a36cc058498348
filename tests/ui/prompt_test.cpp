// The message box: headless answers, the answers of the shown box, and the
// language texts it takes its captions from.

#include "ui/headless.h"
#include "ui/prompt.h"
#include "ui/ui_string.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace {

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
        for (const QString &variable : c.Variables)
            environment.insert(variable.section('=', 0, 0), variable.section('=', 1));
        EXPECT_EQ(IsHeadlessEnvironment(environment), c.Headless)
            << c.Variables.join(' ').toStdString();
    }
}

TEST(ShowPromptTest, HeadlessAnswersWithTheDefaultButton)
{
    ASSERT_TRUE(IsHeadless()) << "tests run offscreen";
    struct Case
    {
        int Buttons;
        int Answer;
    };
    const Case cases[] = {{0, 1}, {1, 1}, {3, 6}, {4, 6}, {2, 1}, {-5, 1}};
    for (const Case &c : cases) {
        EXPECT_EQ(DefaultPromptAnswer(c.Buttons), c.Answer) << c.Buttons;
        EXPECT_EQ(ShowPrompt("question", c.Buttons, PromptIcon::Question), c.Answer) << c.Buttons;
    }
}

TEST(ShowPromptTest, HandlerReceivesTheRequest)
{
    PromptRequest seen;
    ScopedPromptHandler handler([&](const PromptRequest &request) {
        seen = request;
        return PromptResult::No;
    });
    EXPECT_EQ(ShowPrompt("text", PromptButtons::YesNo, PromptIcon::Warning, "export", 3),
              PromptResult::No);
    EXPECT_EQ(seen.Text, "text");
    EXPECT_EQ(seen.Buttons, PromptButtons::YesNo);
    EXPECT_EQ(seen.Icon, PromptIcon::Warning);
    EXPECT_EQ(seen.HelpTopic, "export");
    EXPECT_EQ(seen.CheckID, 3);
}

// Acts on the box once it is shown; the box runs its own modal loop.
void WhenBoxShows(std::function<void(QMessageBox &)> act)
{
    QTimer::singleShot(0, [act] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box) {
            WhenBoxShows(act);
            return;
        }
        act(*box);
    });
}

void PressEscape(QMessageBox &box)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(&box, &press);
}

TEST(ShowPromptDialogTest, Answers)
{
    constexpr auto Esc = QMessageBox::NoButton;
    struct Case
    {
        int Buttons;
        QMessageBox::StandardButton Click; // NoButton: press Esc
        int Answer;
    };
    const Case cases[] = {
        {0, QMessageBox::Ok, 1},
        {0, Esc, 1},
        {7, Esc, 1},
        {1, QMessageBox::Ok, 1},
        {1, QMessageBox::Cancel, 2},
        {1, Esc, 2},
        {3, QMessageBox::Yes, 6},
        {3, QMessageBox::No, 7},
        {3, QMessageBox::Cancel, 2},
        {3, Esc, 2},
        {4, QMessageBox::Yes, 6},
        {4, QMessageBox::No, 7},
        {4, Esc, 7},
    };
    for (const Case &c : cases) {
        WhenBoxShows([c](QMessageBox &box) {
            if (c.Click == QMessageBox::NoButton)
                PressEscape(box);
            else
                box.button(c.Click)->click();
        });
        EXPECT_EQ(ShowPromptDialog({"text", c.Buttons, PromptIcon::Question, {}, 0}), c.Answer)
            << "buttons " << c.Buttons << " click " << c.Click;
    }
}

TEST(ShowPromptDialogTest, CaptionsTitleAndIconFromTheRequest)
{
    QGuiApplication::setApplicationDisplayName("Folioscope Viewer");
    ScopedUiTextSource texts(std::make_shared<UiTextTable>(
        QHash<int, QString>{{1, "Abbrechen"}, {5, "&Ja"}, {6, "&Nein"}}));
    QStringList seen;
    WhenBoxShows([&](QMessageBox &box) {
        seen << box.windowTitle() << box.text() << box.button(QMessageBox::Yes)->text()
             << box.button(QMessageBox::No)->text() << box.button(QMessageBox::Cancel)->text();
        EXPECT_EQ(box.icon(), QMessageBox::Warning);
        box.button(QMessageBox::No)->click();
    });
    EXPECT_EQ(ShowPromptDialog({"Save?", PromptButtons::YesNoCancel, PromptIcon::Warning, {}, 0}),
              7);
    EXPECT_EQ(seen, (QStringList{"Folioscope Viewer", "Save?", "&Ja", "&Nein", "Abbrechen"}));
}

TEST(ShowPromptDialogTest, HelpOpensTheTopicAndKeepsTheBox)
{
    QStringList topics;
    const auto previous = SetHelpTopicHandler([&](const QString &topic) {
        topics << topic;
        WhenBoxShows([](QMessageBox &box) { box.button(QMessageBox::Ok)->click(); });
    });
    WhenBoxShows([](QMessageBox &box) { box.button(QMessageBox::Help)->click(); });
    EXPECT_EQ(ShowPromptDialog({"text", PromptButtons::Ok, PromptIcon::Error, " export ", 0}), 1);
    EXPECT_EQ(topics, QStringList{"export"});
    SetHelpTopicHandler(previous);
}

TEST(ShowPromptDialogTest, NoHelpButtonWithoutATopic)
{
    const auto previous = SetHelpTopicHandler([](const QString &) {});
    bool hasHelp = true;
    WhenBoxShows([&](QMessageBox &box) {
        hasHelp = box.button(QMessageBox::Help) != nullptr;
        box.button(QMessageBox::Ok)->click();
    });
    ShowPromptDialog({"text", PromptButtons::Ok, PromptIcon::Error, "  ", 0});
    EXPECT_FALSE(hasHelp);
    SetHelpTopicHandler(previous);
}

TEST(UIStringTest, TextsOfTheActiveSource)
{
    EXPECT_TRUE(UIString(26).isEmpty()) << "no language pack: every text is empty";
    {
        ScopedUiTextSource texts(std::make_shared<UiTextTable>(
            QHash<int, QString>{{26, "Invalid command line."}, {27, QString(2000, 'x')}}));
        EXPECT_EQ(UIString(26), "Invalid command line.");
        EXPECT_TRUE(UIString(28).isEmpty());
        EXPECT_EQ(UIString(27).size(), 1023);
    }
    EXPECT_TRUE(UIString(26).isEmpty()) << "the previous source is back";
}

} // namespace
