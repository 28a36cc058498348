#include "platform/errors.h"
#include "shell/preview_frm.h"
#include "shell/process_state.h"
#include "ui/kzbuttons.h"
#include "ui/prompt.h"
#include "ui/ui_string.h"

#include <QMenu>

namespace {

const QString PrintingUnavailable = QStringLiteral("Printing is not available yet.");

} // namespace

void TPreviewFrm::PrintReport(const QString &, int, bool, bool)
{
    if (Formatting())
        return;
    throw FscError(PrintingUnavailable);
}

// Tag: 0 quick print, 1 with the system's dialog, 2 with our own dialog, 3 from a file.
void TPreviewFrm::PrintEntryClick(int Tag)
{
    if (Formatting())
        return;
    if (Tag != 0)
        throw FscError(PrintingUnavailable);
    PrintReport(QString(), 1, false, false);
}

void TPreviewFrm::PrinterSettingsClick()
{
    throw FscError(PrintingUnavailable);
}

void TPreviewFrm::BuildPrintMenu()
{
    PrintMenu = new QMenu(this);
    for (int tag = 0; tag < 4; ++tag) {
        if (tag == 3)
            PrintMenu->addSeparator();
        QAction *action = PrintMenu->addAction(QString());
        action->setData(tag);
        action->setVisible(tag != 2);
        connect(action, &QAction::triggered, this, Guarded([this, tag] { PrintEntryClick(tag); }));
    }
    PrintMenu->addSeparator();
    QAction *settings = PrintMenu->addAction(QStringLiteral("View Current Printer Settings..."));
    connect(settings, &QAction::triggered, this, Guarded([this] { PrinterSettingsClick(); }));
    PrintBtn->SetDropDownComponent(PrintMenu);
    PrintBtn->OnClick = Guarded([this] { PrintEntryClick(0); });
}

void TPreviewFrm::SetPrintCaptions()
{
    const QList<QAction *> actions = PrintMenu->actions();
    for (QAction *action : actions) {
        if (!action->data().isValid())
            continue;
        switch (action->data().toInt()) {
        case 0:
            action->setText(UIString(40736));
            break;
        case 1:
        case 2:
            action->setText(UIString(40736) + QStringLiteral("..."));
            break;
        case 3:
            action->setText(UIString(40773));
            break;
        default:
            break;
        }
    }
    if (!actions.isEmpty())
        actions.back()->setText(UIString(40772));
    PrintBtn->setToolTip(UIString(40736));
}
