/*
 * Builds the preview window's print commands: a drop-down menu of four print entries plus a
 * printer-settings entry, captions that name the current printer, and the steps each entry runs.
 * Every entry goes through PrintEntryClick, which chooses quick print, the system dialog, the own
 * TPrnFrm dialog or sending a file as it stands to the printer. Report printing ends in
 * PrintPages, which hands the job to a PrintActions built for that call from the window's report
 * and process state. BuildPrintMenu must run before SetPrintCaptions, because the captions are set
 * on the menu's actions. It also installs the session hooks that apply page options and refresh
 * captions around each formatting.
 */
#include "model/trozedazi.h"
#include "platform/errors.h"
#include "platform/printer_port.h"
#include "print/print_actions.h"
#include "print/print_job.h"
#include "print/printer.h"
#include "print/printer_dialogs.h"
#include "print/prn_frm.h"
#include "shell/preview_frm.h"
#include "shell/process_state.h"
#include "shell/report_session.h"
#include "ui/kzbuttons.h"
#include "ui/prompt.h"
#include "ui/ui_string.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>

namespace {

// Adds the current printer's name in brackets to a caption, so "Print" becomes "Print (P1)". With
// no printer installed the caption comes back unchanged, and Printer() is asked for a name only
// when a printer exists.
QString WithPrinterName(const QString &caption)
{
    if (!AnyPrinterInstalled())
        return caption;
    return caption + QStringLiteral(" (") + Printer().PrinterName() + QLatin1Char(')');
}

} // namespace

PrintActions TPreviewFrm::WindowPrintActions()
{
    // A new PrintActions is made on each call, so it sees the window's current report and state.
    // When the wanted printer is missing, the lambda lets the user pick another through
    // ChoosePrinterDialog, parented to this window.
    return PrintActions(Report(), m_state, [this](const QString &wanted) {
        return ChoosePrinterDialog(this, wanted);
    });
}

void TPreviewFrm::ApplyPrinterOptions()
{
    WindowPrintActions().ApplyPrinterOptions();
}

void TPreviewFrm::ShowPrinterSetup()
{
    // The page count is raised to at least 1 so the dialog gets a page range even before any page
    // exists. Unlike PrintWithSystemDialog, which passes true and prints what the dialog returns,
    // this path ignores the dialog's result.
    ShowSystemPrintDialog(this, Printer(), std::max(1, ReportPageCount()), false);
}

void TPreviewFrm::PrintReport(const QString &aPages, int aCopies, bool aCollate, bool aStretchPrint)
{
    // No file name is passed. Only the system-dialog path supplies one.
    PrintPages(aPages, aCopies, aCollate, aStretchPrint, QString());
}

void TPreviewFrm::PrintPages(const QString &aPages, int aCopies, bool aCollate, bool aStretchPrint,
                             const QString &fileChosen)
{
    // While formatting runs, the call returns without doing anything.
    if (Formatting())
        return;
    // The status bar is disabled and the wait cursor set for the whole job. Both the normal exit
    // and the exception path go through restore, which undoes them in one place.
    StatusBar->setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    StatusBar->ProgressValue = 0;
    StatusBar->SetPanelText(0, UIString(40784));
    PrintJobHooks hooks;
    // Job progress fills panel 0's bar. repaint paints at once, whereas an update would wait for
    // the event loop, which runs only when ProcessEvents is called.
    hooks.ShowProgress = [this](int percent) {
        StatusBar->ProgressValue = percent;
        StatusBar->repaint();
    };
    hooks.ProcessEvents = [] { QCoreApplication::processEvents(); };
    // The job polls this flag, so clearing KeepRunning stops it at its next check.
    hooks.KeepRunning = [this] { return m_state.KeepRunning; };
    m_printing = true;
    const auto restore = [this] {
        m_printing = false;
        StatusBar->setEnabled(true);
        StatusBar->ProgressValue = 0;
        StatusBar->SetPanelText(0, QString());
        QApplication::restoreOverrideCursor();
    };
    // The exception is rethrown only after restore, so the caller still sees it without the window
    // being left disabled and the override cursor being left pushed.
    try {
        WindowPrintActions().PrintReport(aPages, aCopies, aCollate, aStretchPrint, hooks,
                                         fileChosen);
    } catch (...) {
        restore();
        throw;
    }
    restore();
}

// Tag: 0 quick print, 1 with the system's dialog, 2 with our own dialog, 3 from a file.
void TPreviewFrm::PrintEntryClick(int Tag)
{
    // Both checks come before any dialog opens, so nothing opens while formatting runs or when no
    // printer is installed.
    if (Formatting())
        return;
    if (!AnyPrinterInstalled()) {
        ShowErrorBox(PrintActions::NoPrinterText());
        return;
    }
    // Quick print covers every page, e.g. 12 pages give "1-12", with one uncollated copy in the
    // stretch mode last chosen.
    const int pages = ReportPageCount();
    switch (Tag) {
    case 0:
        PrintReport(QStringLiteral("1-%1").arg(pages), 1, false, m_state.StretchPrintMode);
        break;
    case 1:
        PrintWithSystemDialog(pages);
        break;
    case 2:
        PrintWithOwnDialog(pages);
        break;
    case 3: {
        // Tag 3 sends a file as it stands to the current printer, apart from the report. A
        // cancelled dialog returns an empty name and does nothing; a name that is not a regular
        // file raises FscError.
        const QString file = QFileDialog::getOpenFileName(this, UIString(40774));
        if (file.isEmpty())
            break;
        if (!QFileInfo(file).isFile())
            throw FscError(UIString(28) + QStringLiteral("\r\n\"") + file + QLatin1Char('"'));
        // The job title is the application name followed by the file's path.
        PrintRawFile(file, Printer().PrinterName(),
                     QCoreApplication::applicationName() + QStringLiteral(": ") + file);
        break;
    }
    default:
        break;
    }
}

void TPreviewFrm::PrintWithSystemDialog(int pages)
{
    TPrinter &printer = Printer();
    // The name and the DevMode settings are both kept, so a refused printer change can be undone
    // completely.
    const QString rememberedName = printer.PrinterName();
    const auto rememberedSettings = printer.DevMode;
    const SystemPrintChoice choice = ShowSystemPrintDialog(this, printer, pages, true);
    // Only an accepted dialog that changed the printer asks for confirmation. On refusal the
    // printer and its settings are put back, the captions are refreshed, and nothing prints.
    if (choice.Accepted && choice.PrinterChanged && !ConfirmPrinterChange(choice.NameChanged)) {
        printer.SetPrinterName(rememberedName);
        printer.DevMode = rememberedSettings;
        SetPrintCaptions();
        return;
    }
    // Captions are refreshed before the cancel check, so they follow whatever printer the dialog
    // left selected.
    SetPrintCaptions();
    if (!choice.Accepted)
        return;
    // A report formatted again for a new paper may have fewer pages now.
    const int last = std::min(choice.LastPage, ReportPageCount());
    // For example, pages 3 to 20 chosen with 18 pages after reformatting print "3-18". Stretch
    // printing is off on this path, and the dialog's file name is passed on.
    PrintPages(QStringLiteral("%1-%2").arg(choice.FirstPage).arg(last), choice.Copies,
               choice.Collate, false, choice.FileName);
}

// The pages were laid out for the old printer's paper: with the user's
// consent they are formatted again for the new one.
bool TPreviewFrm::ConfirmPrinterChange(bool nameChanged)
{
    TPrinter &printer = Printer();
    QStringList missing;
    // Only a change of printer name triggers the query for which of the report's paper size,
    // source and duplex mode the printer lacks. The query runs under the wait cursor.
    if (nameChanged) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        missing = MissingOnPrinter(printer, m_report->PaperSizeName(), m_report->PaperSourceName(),
                                   m_report->DuplexMode());
        QApplication::restoreOverrideCursor();
    }
    TPrnPromptFrm prompt(nameChanged, missing, this);
    // Refusing the prompt returns false, and the caller then restores the old printer.
    if (prompt.exec() != QDialog::Accepted)
        return false;
    // With the box ticked, the report's own paper size, source and duplex mode are applied again
    // to the new printer before reformatting.
    if (prompt.ApplyCheck->isChecked()) {
        m_report->ApplyPageSettings(m_report->PaperSizeName());
        m_report->ApplyPrinterSettings(m_report->DuplexMode(), m_report->PaperSourceName());
    }
    // Reformatting happens whether or not the box was ticked.
    ReformatForPrinter();
    return true;
}

void TPreviewFrm::ReformatForPrinter()
{
    // A static report holds finished pages: there is nothing to lay out again.
    if (m_report->Static)
        return;
    // The current page is shown again after reformatting only if the new layout still has it; page
    // 7 of a report that now has 6 pages is not restored.
    const int page = CurPage();
    // The old pages are unloaded and the image reset before the new layout is made.
    CloseReport(true);
    InitImage();
    try {
        // If formatting throws, the session's Formatting flag is cleared before the exception goes
        // on.
        m_session->FormatReport();
    } catch (...) {
        m_session->Formatting = false;
        throw;
    }
    if (m_report->InPreview && page <= m_report->PageCount)
        GoToPage(page);
}

void TPreviewFrm::PrintWithOwnDialog(int pages)
{
    // Printer options are applied first, so the dialog opens with the printer name the report will
    // use.
    ApplyPrinterOptions();
    TPrnFrm dialog(Printer().PrinterName(), pages, CurPage(), m_state.StretchPrintMode, this);
    // The queue makes copies and collates them itself.
    dialog.EnableCopies(true, true);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The chosen mode is kept in the process state, where quick print picks it up.
    m_state.StretchPrintMode = dialog.StretchPrint();
    PrintReport(QStringLiteral("%1-%2").arg(dialog.FirstPage()).arg(dialog.LastPage()),
                dialog.Copies(), dialog.Collate(), m_state.StretchPrintMode);
}

void TPreviewFrm::PrinterSettingsClick()
{
    ShowPrinterSettingsDialog(this, Printer());
}

void TPreviewFrm::BuildPrintMenu()
{
    PrintMenu = new QMenu(this);
    // Each print entry keeps its tag as action data, and a separator goes before tag 3.
    // SetPrintCaptions uses that data to tell the four entries apart from the settings entry,
    // which has none.
    for (int tag = 0; tag < 4; ++tag) {
        if (tag == 3)
            PrintMenu->addSeparator();
        QAction *action = PrintMenu->addAction(QString());
        action->setData(tag);
        connect(action, &QAction::triggered, this, Guarded([this, tag] { PrintEntryClick(tag); }));
    }
    PrintMenu->addSeparator();
    QAction *settings = PrintMenu->addAction(QStringLiteral("View Current Printer Settings..."));
    connect(settings, &QAction::triggered, this, Guarded([this] { PrinterSettingsClick(); }));
    PrintBtn->SetDropDownComponent(PrintMenu);
    // A click on the button itself is a quick print, the same as tag 0.
    PrintBtn->OnClick = Guarded([this] { PrintEntryClick(0); });
    // The report's printer and paper are chosen before each formatting.
    Session().SessionHooks().ApplyPageOptions = [this] { WindowPrintActions().ApplyPageOptions(); };
    // LoadAndFormatReport calls this hook after applying page options, so the captions name the
    // printer the new layout uses.
    Session().SessionHooks().ShowPrintCaptions = [this] { SetPrintCaptions(); };
}

void TPreviewFrm::SetPrintCaptions()
{
    // Captions are set here rather than in BuildPrintMenu so they can follow printer changes.
    // Entries 0 and 2 name the current printer; entry 1 leaves the choice to the system dialog.
    const QList<QAction *> actions = PrintMenu->actions();
    for (QAction *action : actions) {
        if (!action->data().isValid())
            continue;
        switch (action->data().toInt()) {
        case 0:
            action->setText(WithPrinterName(UIString(40736)));
            break;
        case 1:
            action->setText(UIString(40736) + QStringLiteral("..."));
            break;
        case 2:
            action->setText(WithPrinterName(UIString(40736) + QStringLiteral("...")));
            break;
        case 3:
            action->setText(UIString(40773));
            break;
        default:
            break;
        }
    }
    // The last action is the settings entry. Its caption is replaced here, and the button's
    // tooltip names the printer just as the quick-print entry does.
    if (!actions.isEmpty())
        actions.back()->setText(UIString(40772));
    PrintBtn->setToolTip(WithPrinterName(UIString(40736)));
}
