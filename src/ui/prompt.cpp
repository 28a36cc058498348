/*
 * ShowPrompt sends each message box request one of three ways. If a handler was installed through
 * SetPromptHandler, the request goes to it. If the program is headless or its application object
 * is not a QApplication, the text goes to standard error and the default answer comes back.
 * Otherwise a modal TPromptFrm is shown. Both handlers live in function-local statics, so
 * SetPromptHandler and SetHelpTopicHandler swap them in place and hand back the old one for
 * restoring. Before a dialog shows, PromptOwner picks the window it belongs to and PlaceOver
 * centres it there, kept on that window's screen.
 */
#include "ui/prompt.h"

#include "ui/headless.h"
#include "ui/prompt_frm.h"
#include "ui/ui_string.h"

#include <QApplication>
#include <QMainWindow>
#include <QScreen>
#include <algorithm>
#include <cstdio>

namespace {

PromptHandler &InstalledPromptHandler()
{
    // A function-local static is built on first use, so a handler can be set before any prompt is
    // shown and is found already constructed.
    static PromptHandler handler;
    return handler;
}

HelpTopicHandler &InstalledHelpTopicHandler()
{
    static HelpTopicHandler handler;
    return handler;
}

// Any button code other than OkCancel, YesNoCancel and YesNo becomes Ok (for example 2 or 5 become
// 0), so the dialog and DefaultPromptAnswer agree on the same button set.
int NormalisedButtons(int Buttons)
{
    switch (Buttons) {
    case PromptButtons::OkCancel:
    case PromptButtons::YesNoCancel:
    case PromptButtons::YesNo:
        return Buttons;
    default:
        return PromptButtons::Ok;
    }
}

void WriteToStandardError(const QString &Text)
{
    QString line = Text;
    // CRLF pairs become single newlines, surrounding blanks are trimmed and exactly one newline is
    // appended, so each message ends as one terminated block on stderr.
    line.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    line = line.trimmed();
    line += QLatin1Char('\n');
    // toLocal8Bit encodes for the system locale; the flush makes the text appear before the
    // default answer is returned, even if stderr is buffered.
    std::fputs(line.toLocal8Bit().constData(), stderr);
    std::fflush(stderr);
}

// The window a box belongs to: it is centred over it and kept on its screen.
QWidget *PromptOwner()
{
    // The order of preference is an open modal dialog first, so that a box raised from inside a
    // dialog sits over that dialog. Next comes the active window, then the first visible main
    // window. nullptr leaves the box unowned, and PlaceOver then does not move it.
    if (QWidget *modal = QApplication::activeModalWidget())
        return modal;
    if (QWidget *active = QApplication::activeWindow())
        return active;
    for (QWidget *window : QApplication::topLevelWidgets())
        if (window->isVisible() && qobject_cast<QMainWindow *>(window))
            return window;
    return nullptr;
}

// Centred over the owner, moved back inside the owner's screen where it would
// hang over an edge.
void PlaceOver(QWidget &box, const QWidget *owner)
{
    if (!owner)
        return;
    // A window that reports no screen falls back to the primary screen.
    QScreen *screen = owner->screen() ? owner->screen() : QGuiApplication::primaryScreen();
    const QRect room = screen->availableGeometry();
    // The box gets its frame only when shown: reckon with the owner's.
    const QSize frame = owner->frameGeometry().size() - owner->geometry().size();
    // The frame is the owner's frame size minus its client size; for example, an 800x600 client
    // inside an 816x639 frame adds 16x39 to the box's size.
    QRect place(QPoint(), box.size() + frame);
    place.moveCenter(owner->frameGeometry().center());
    // The clamp keeps the left edge between the screen's left and the last position where the full
    // width still fits. For example, a 1920-wide screen from x 0 and a 400-wide place allow a left
    // edge of 0 to 1520. The max makes a box wider than the screen start at the screen's left
    // edge.
    place.moveLeft(std::clamp(place.left(), room.left(),
                              std::max(room.left(), room.right() - place.width() + 1)));
    place.moveTop(std::clamp(place.top(), room.top(),
                             std::max(room.top(), room.bottom() - place.height() + 1)));
    box.move(place.topLeft());
}

} // namespace

int DefaultPromptAnswer(int Buttons)
{
    switch (NormalisedButtons(Buttons)) {
    case PromptButtons::YesNoCancel:
    case PromptButtons::YesNo:
        return PromptResult::Yes;
    default:
        return PromptResult::Ok;
    }
}

int ShowPromptDialog(const PromptRequest &request)
{
    const HelpTopicHandler &showHelp = InstalledHelpTopicHandler();
    // A help topic is passed only when a help handler exists; otherwise the dialog gets an empty
    // topic and hides its help button.
    TPromptFrm dialog(NormalisedButtons(request.Buttons), request.Icon,
                      showHelp ? request.HelpTopic : QString(), request.CheckID, PromptOwner());
    // The main window clears the display name so that its caption stays its own.
    const QString title = QGuiApplication::applicationDisplayName();
    dialog.AdjustAll(title.isEmpty() ? QCoreApplication::applicationName() : title, request.Text);
    // Placement uses the final size, so it must follow AdjustAll, which fixes the dialog's size to
    // fit its text.
    PlaceOver(dialog, dialog.parentWidget());
    dialog.raise();
    dialog.activateWindow();
    // exec runs a nested event loop until a button click reaches Finish, or the window is closed.
    dialog.exec();
    // The check box keeps no state: nobody reads it back.
    return dialog.Answer();
}

void ShowPromptHelp(const QString &Topic)
{
    if (const HelpTopicHandler &showHelp = InstalledHelpTopicHandler())
        showHelp(Topic);
}

int ShowPrompt(const QString &Text, int Buttons, int Icon, const QString &HelpTopic, int CheckID)
{
    const PromptRequest request{Text, Buttons, Icon, HelpTopic, CheckID};
    // An installed handler wins even when a display exists, and its return value is passed back
    // unchanged as the answer.
    if (const PromptHandler &handler = InstalledPromptHandler())
        return handler(request);
    // Without a QApplication (for example, a QCoreApplication in a command-line run) no widget can
    // be built, so the text goes to stderr and the default button answers.
    if (IsHeadless() || !qobject_cast<QApplication *>(QCoreApplication::instance())) {
        WriteToStandardError(Text);
        return DefaultPromptAnswer(Buttons);
    }
    return ShowPromptDialog(request);
}

void ShowErrorBox(const QString &Text)
{
    ShowPrompt(Text, PromptButtons::Ok, PromptIcon::Error);
}

void ShowWarningBox(const QString &Text)
{
    ShowPrompt(Text, PromptButtons::Ok, PromptIcon::Warning);
}

PromptHandler SetPromptHandler(PromptHandler handler)
{
    // std::exchange stores the new handler and returns the old one; passing that value back
    // restores the earlier state, which is what ScopedPromptHandler's destructor does.
    return std::exchange(InstalledPromptHandler(), std::move(handler));
}

HelpTopicHandler SetHelpTopicHandler(HelpTopicHandler handler)
{
    return std::exchange(InstalledHelpTopicHandler(), std::move(handler));
}
