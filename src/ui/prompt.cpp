#include "ui/prompt.h"

#include "ui/headless.h"
#include "ui/ui_string.h"

#include <QApplication>
#include <QCheckBox>
#include <QMessageBox>
#include <QPushButton>
#include <cstdio>

namespace {

PromptHandler &InstalledPromptHandler()
{
    static PromptHandler handler;
    return handler;
}

HelpTopicHandler &InstalledHelpTopicHandler()
{
    static HelpTopicHandler handler;
    return handler;
}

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
    line.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    line = line.trimmed();
    line += QLatin1Char('\n');
    std::fputs(line.toLocal8Bit().constData(), stderr);
    std::fflush(stderr);
}

QMessageBox::Icon MessageBoxIcon(int Icon)
{
    switch (Icon) {
    case PromptIcon::Error:
        return QMessageBox::Critical;
    case PromptIcon::Question:
        return QMessageBox::Question;
    case PromptIcon::Warning:
        return QMessageBox::Warning;
    case PromptIcon::Information:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

// A caption from the language pack, or Qt's own while no pack is loaded.
void SetCaption(QMessageBox &box, QMessageBox::StandardButton which, int Id)
{
    const QString caption = UIString(Id);
    if (!caption.isEmpty())
        box.button(which)->setText(caption);
}

// Lays out the button set; the first button is the default one, and Esc acts
// as Cancel, as No in the Yes/No box, and as OK in the OK-only box.
void AddButtons(QMessageBox &box, int Buttons)
{
    switch (Buttons) {
    case PromptButtons::OkCancel:
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        box.setDefaultButton(QMessageBox::Ok);
        box.setEscapeButton(QMessageBox::Cancel);
        SetCaption(box, QMessageBox::Cancel, 1);
        break;
    case PromptButtons::YesNoCancel:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        box.setDefaultButton(QMessageBox::Yes);
        box.setEscapeButton(QMessageBox::Cancel);
        SetCaption(box, QMessageBox::Cancel, 1);
        SetCaption(box, QMessageBox::Yes, 5);
        SetCaption(box, QMessageBox::No, 6);
        break;
    case PromptButtons::YesNo:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(QMessageBox::Yes);
        box.setEscapeButton(QMessageBox::No);
        SetCaption(box, QMessageBox::Yes, 5);
        SetCaption(box, QMessageBox::No, 6);
        break;
    default:
        box.setStandardButtons(QMessageBox::Ok);
        box.setDefaultButton(QMessageBox::Ok);
        box.setEscapeButton(QMessageBox::Ok);
        break;
    }
}

int ResultOf(QMessageBox::StandardButton clicked)
{
    switch (clicked) {
    case QMessageBox::Ok:
        return PromptResult::Ok;
    case QMessageBox::Cancel:
        return PromptResult::Cancel;
    case QMessageBox::Yes:
        return PromptResult::Yes;
    default:
        return PromptResult::No;
    }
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
    QMessageBox box;
    // The main window clears the display name so that its caption stays its own.
    const QString title = QGuiApplication::applicationDisplayName();
    box.setWindowTitle(title.isEmpty() ? QCoreApplication::applicationName() : title);
    box.setText(request.Text);
    box.setIcon(MessageBoxIcon(request.Icon));
    box.setTextInteractionFlags(Qt::TextSelectableByMouse);
    const int buttons = NormalisedButtons(request.Buttons);
    AddButtons(box, buttons);

    const QString helpTopic = request.HelpTopic.trimmed();
    const HelpTopicHandler &showHelp = InstalledHelpTopicHandler();
    if (!helpTopic.isEmpty() && showHelp) {
        box.addButton(QMessageBox::Help);
        const QString caption = UIString(2).remove(QLatin1Char('&'));
        if (!caption.isEmpty())
            box.button(QMessageBox::Help)->setText(caption);
    }
    if (request.CheckID > 0) {
        // The box's check box keeps no state: nobody reads it back.
        QString caption = UIString(193);
        const QString note = UIString(14);
        if (!note.isEmpty())
            caption += QStringLiteral(" (") + note + QLatin1Char(')');
        box.setCheckBox(new QCheckBox(caption, &box));
    }

    // Help does not answer the box: it opens the topic and the box stays.
    for (;;) {
        box.raise();
        box.activateWindow();
        box.exec();
        const auto clicked = box.standardButton(box.clickedButton());
        if (clicked == QMessageBox::Help) {
            showHelp(helpTopic);
            continue;
        }
        if (clicked == QMessageBox::NoButton)
            return ResultOf(box.standardButton(box.escapeButton()));
        return ResultOf(clicked);
    }
}

int ShowPrompt(const QString &Text, int Buttons, int Icon, const QString &HelpTopic, int CheckID)
{
    const PromptRequest request{Text, Buttons, Icon, HelpTopic, CheckID};
    if (const PromptHandler &handler = InstalledPromptHandler())
        return handler(request);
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
    return std::exchange(InstalledPromptHandler(), std::move(handler));
}

HelpTopicHandler SetHelpTopicHandler(HelpTopicHandler handler)
{
    return std::exchange(InstalledHelpTopicHandler(), std::move(handler));
}
