// Every user action of the window on an open report, with the report opened
// from the command line as a user does: whatever an action raises must end in
// the message box, never in the end of the program, and the report stays open.
#include "shell/command_line.h"
#include "shell/help.h"
#include "ui/file_dialogs.h"
#include "ui/kzbuttons.h"
#include "window_fixture.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QScrollArea>

namespace {

// Answers whatever modal dialog or menu shows, for as long as it lives:
// options dialogs with OK, save dialogs with a file in Folder, anything else
// with Cancel.
class DialogAnswerer
{
public:
    explicit DialogAnswerer(const QString &folder) : m_folder(folder)
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] { Answer(); });
        m_timer.start(15);
    }

private:
    void Answer()
    {
        // The drop-down menus of the popup buttons close without a choice.
        if (QWidget *popup = QApplication::activePopupWidget()) {
            popup->close();
            return;
        }
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        if (auto *save = qobject_cast<TKZSaveDialog *>(dialog)) {
            save->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))
                ->setText(QDir(m_folder).filePath(QStringLiteral("out%1").arg(++m_files)));
            static_cast<QDialog *>(save)->accept();
        } else if (qobject_cast<TExpOptionsFrm *>(dialog) || qobject_cast<TPassFrm *>(dialog)) {
            dialog->accept();
        } else {
            dialog->reject();
        }
    }

    QString m_folder;
    QTimer m_timer;
    int m_files = 0;
};

TEST_F(WindowTest, EveryButtonMenuEntryAndKeyKeepsTheWindowAndTheOpenReport)
{
    QTemporaryDir out;
    HelpSystem::Instance().Viewer = [](const QUrl &) {};
    ProcessParams({"fscview", WindowData + "/fruits.dtt"}, state, *window);
    ASSERT_EQ(window->Report().PageCount, 3) << prompts.join('|').toStdString();
    DialogAnswerer answerer(out.path());

    auto reportStillOpen = [&](const QString &what) {
        EXPECT_TRUE(window->isVisible()) << what.toStdString();
        EXPECT_EQ(window->Report().PageCount, 3) << what.toStdString();
        EXPECT_TRUE(window->Image1Exists) << what.toStdString();
        EXPECT_EQ(window->windowTitle(), "Folioscope Viewer - fruits.dtt") << what.toStdString();
    };
    for (TkzSoftButton *button : window->findChildren<TkzSoftButton *>()) {
        if (button == window->CloseBtn || !button->isEnabled())
            continue;
        button->Click();
        reportStillOpen(button->toolTip());
    }
    QStringList entries;
    for (QMenu *menu : {window->ExportMenu, window->PrintMenu, window->ZoomMenu, window->RecentMenu,
                        window->HelpMenu, window->LanguageMenu})
        for (QAction *action : menu->actions()) {
            if (action->isSeparator() || action->menu() || !action->isEnabled())
                continue;
            entries << action->text();
            action->trigger();
            reportStillOpen(action->text());
        }
    EXPECT_GE(entries.size(), 11 + 4 + 6 + 1 + 2 + 3) << entries.join('|').toStdString();
    // The tests run without a CUPS scheduler: the print entries say so.
    EXPECT_TRUE(prompts.contains("No printer is installed.")) << prompts.join('|').toStdString();
    // Every export entry of the menu wrote its file.
    const QStringList written = QDir(out.path()).entryList(QDir::Files);
    for (const char *file :
         {"out1.stt", "out2.txt", "out3.htm", "out4.xls", "out5.xlsx", "out6.bmp", "out7.jpg",
          "out8.emf", "out9.gif", "out10.png", "out11.pdf"})
        EXPECT_TRUE(written.contains(file)) << file << ": " << written.join(' ').toStdString();

    for (const int key : {Qt::Key_PageDown, Qt::Key_PageUp, Qt::Key_End, Qt::Key_Home,
                          Qt::Key_Insert, Qt::Key_O, Qt::Key_Plus, Qt::Key_Minus}) {
        QTest::keyClick(window->PageArea, Qt::Key(key), Qt::ControlModifier);
        QTest::keyClick(window->PageArea, Qt::Key(key));
        reportStillOpen(QKeySequence(key).toString());
    }
    window->CloseBtn->Click();
    EXPECT_EQ(window->windowTitle(), "Folioscope Viewer");
    HelpSystem::Instance().Viewer = nullptr;
}

TEST_F(WindowTest, AFailingActionShowsItsMessageAndTheWindowGoesOn)
{
    OpenFruits();
    bool after = false;
    window->RunGuarded([] { throw std::runtime_error("broken action"); });
    window->RunGuarded([] { throw 42; });
    window->RunGuarded([&] { after = true; });
    EXPECT_EQ(prompts, (QStringList{"broken action", "An unexpected error occurred."}));
    EXPECT_TRUE(after);
    EXPECT_EQ(window->Report().PageCount, 3);
    EXPECT_FALSE(QApplication::overrideCursor()) << "no wait cursor is left behind";
}

} // namespace
