/*
 * Drives exporting from the preview window. The export menu lists each kind with a numeric tag,
 * and choosing an entry runs NTextClick. NTextClick asks for that kind's options, or for the
 * static report's password when the tag is 10, then for a file name, and hands both to
 * ExportReport. The tag is the one key shared by the menu, the options dialog, the default
 * extension and the filter text, so DefaultExtensionOf and FilterTextOf must list the same tags as
 * the menu. LastExportOptions is shared state: the options dialog edits it and ExportReport reads
 * it, so each export starts from the previous choices.
 */
#include "export/export_options.h"
#include "model/trozedazi.h"
#include "platform/errors.h"
#include "shell/preview_frm.h"
#include "shell/process_state.h"
#include "shell/report_session.h"
#include "shell/send_by_mail.h"
#include "ui/file_dialogs.h"
#include "ui/kzbuttons.h"
#include "ui/prompt.h"
#include "ui/ui_string.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>

namespace {

// Any tag not listed here, including 0 for the Text entry, gets "txt".
QString DefaultExtensionOf(int type)
{
    switch (type) {
    case 1:
        return QStringLiteral("htm");
    case 2:
        return QStringLiteral("xls");
    case ExportType::Workbook:
        return QStringLiteral("xlsx");
    case 10:
        return QStringLiteral("stt");
    case 20:
        return QStringLiteral("bmp");
    case 22:
        return QStringLiteral("jpg");
    case 23:
        return QStringLiteral("emf");
    case 24:
        return QStringLiteral("gif");
    case 25:
        return QStringLiteral("png");
    case ExportType::Pdf:
        return QStringLiteral("pdf");
    default:
        return QStringLiteral("txt");
    }
}

// Returns the UI string id of the save dialog's filter for a tag. Unlisted tags, such as 0, fall
// to 207, the same id that SetExportCaptions pairs with the Text entry.
int FilterTextOf(int type)
{
    switch (type) {
    case 1:
        return 224;
    case 2:
        return 231;
    case ExportType::Workbook:
        return 250;
    case 10:
        return 244;
    case 20:
        return 220;
    case 22:
        return 221;
    case 23:
        return 239;
    case 24:
        return 247;
    case 25:
        return 248;
    case ExportType::Pdf:
        return 249;
    default:
        return 207;
    }
}

} // namespace

void TPreviewFrm::NTextClick(int Tag)
{
    // Nothing can be exported while a report is formatting or before a page picture exists.
    if (Formatting() || !Image1Exists)
        return;
    // Tag 10 saves a static report, so the set-password dialog replaces the options dialog. Its
    // check box starts ticked when the report already carries a password.
    if (Tag == 10) {
        TPassFrm dialog(TPassFrm::Mode::SetPassword, this);
        dialog.setWindowTitle(UIString(20701));
        const bool protectedReport = !m_report->StaticPassword.isEmpty();
        dialog.CheckBox1->setChecked(protectedReport);
        if (dialog.exec() != QDialog::Accepted)
            return;
        // Unticking the box clears the password, so the static file is written unprotected.
        m_report->StaticPassword = dialog.CheckBox1->isChecked() ? dialog.Edit1->text() : QString();
    } else {
        // The dialog edits LastExportOptions in place and checks the page range against the page
        // count on OK. Cancel ends the export before any file dialog appears.
        TExpOptionsFrm dialog(LastExportOptions, Tag, m_report->PageCount, CurPage(), this);
        if (dialog.exec() != QDialog::Accepted)
            return;
    }
    const QString extension = DefaultExtensionOf(Tag);
    TKZSaveDialog dialog(this);
    // The title splits at tag 20: the menu's picture kinds use 20 to 25, and the document kinds 0,
    // 1, 2 and 10 lie below it.
    dialog.SetTitle(UIString(Tag < 20 ? 223 : 215));
    dialog.SetFilter(UIString(FilterTextOf(Tag)));
    dialog.SetFilterIndex(1);
    dialog.SetDefaultExt(extension);
    dialog.SetOverwritePrompt(true);
    // The dialog opens in, and writes back, the folder kept in the settings, which the open dialog
    // shares.
    dialog.FolderMemory = DialogFolderMemory();
    const QDir folder(dialog.StartFolder());
    const QString base = m_report->TemplateFileName.isEmpty()
                             ? QStringLiteral("Report")
                             : QFileInfo(m_report->TemplateFileName).completeBaseName();
    QString proposed = base;
    // Proposes a name that is not yet in the start folder. For example, with Report.pdf and
    // Report1.pdf present, the loop tries Report1, then Report2, and stops there. The overwrite
    // prompt still guards whatever name the user finally types.
    for (int n = 1; folder.exists(proposed + QLatin1Char('.') + extension); ++n)
        proposed = base + QString::number(n);
    dialog.SetFileName(proposed);
    if (!dialog.Execute())
        return;
    ExportReport(dialog.FileName(), Tag, LastExportOptions);
}

void TPreviewFrm::ExportReport(const QString &FileName, int ExpType, const ExportOptions &Options)
{
    {
        // The busy note and wait cursor last only for this block. Leaving it, including by an
        // exception, puts the previous status text back before the note below is shown.
        const BusyStatus busy(*this, UIString(912));
        ExportReportFile(*m_report, FileName, ExpType, Options);
    }
    // Picture exports count the chosen page range, at least 1 even when the end lies before the
    // start; start 3 and end 5 gives 3 pages. Other kinds report the whole page count.
    const int pages = IsPictureExport(ExpType)
                          ? std::max(1, Options.ExportPageEnd - Options.ExportPageStart + 1)
                          : m_report->PageCount;
    ShowStatusNote(ExportedNote(pages, FileName));
    // The mail is sent only after the file has been written and the note shown.
    if (Options.ExportEmail)
        SendByMail(FileName);
}

void TPreviewFrm::BuildExportMenu()
{
    ExportMenu = new QMenu(this);
    struct Entry
    {
        // Separator entries also carry tag 0, but they never become actions, so that tag never
        // reaches NTextClick for them.
        const char *Caption; // none: a separator
        int Tag;
    };
    const Entry entries[] = {{"STT", 10},  {nullptr, 0},
                             {"Text", 0},  {"HTML", 1},
                             {"XLS", 2},   {"XLSX", ExportType::Workbook},
                             {nullptr, 0}, {"BMP", 20},
                             {"JPG", 22},  {"EMF", 23},
                             {"GIF", 24},  {"PNG", 25},
                             {nullptr, 0}, {"PDF", ExportType::Pdf}};
    for (const Entry &entry : entries) {
        if (!entry.Caption) {
            ExportMenu->addSeparator();
            continue;
        }
        // The tag is stored as the action's data so that SetExportCaptions can find each entry
        // again when the language changes.
        QAction *action = ExportMenu->addAction(QString::fromLatin1(entry.Caption));
        action->setData(entry.Tag);
        const int tag = entry.Tag;
        connect(action, &QAction::triggered, this, Guarded([this, tag] { NTextClick(tag); }));
    }
    // The menu drops from the export button, which is created without a separate drop-down part.
    SaveBtn->SetDropDownComponent(ExportMenu);
}

void TPreviewFrm::SetExportCaptions()
{
    // Pairs each menu tag with the UI string id of its caption; the short form of that string
    // becomes the menu text.
    const std::pair<int, int> texts[] = {{10, 244},
                                         {0, 207},
                                         {1, 224},
                                         {2, 231},
                                         {3, 250},
                                         {20, 220},
                                         {22, 221},
                                         {23, 239},
                                         {24, 247},
                                         {25, 248},
                                         {ExportType::Pdf, 249}};
    for (QAction *action : ExportMenu->actions()) {
        // Separators carry no data and are skipped. An entry whose tag is missing from the table
        // keeps its current caption.
        if (!action->data().isValid() || action->isSeparator())
            continue;
        for (const auto &text : texts)
            if (action->data().toInt() == text.first)
                action->setText(ShortForm(UIString(text.second)));
    }
}
