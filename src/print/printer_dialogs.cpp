/*
 * Dialogs around the process printer: a read-only settings view, a queue choice for a report whose
 * printer is absent, and the system print dialog. The print dialog is fed a QPrinter built from
 * the current queue, sheet, copies, collate and duplex. After OK, its printer, paper, orientation
 * and duplex are written back into TPrinter. The page metrics before and after are compared to
 * tell the caller whether the printer or its sheet changed. Duplex modes are translated between
 * the program's 0–3 numbering and Qt's enum both ways.
 */
#include "print/printer_dialogs.h"

#include "print/print_actions.h"
#include "print/printer.h"
#include "ui/ui_string.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Shows the busy cursor for the guard's lifetime and restores it on every exit, including
// exceptions.
class WaitCursor
{
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;
};

// 0 (queue default) and unknown values map to DuplexAuto; PrepareQtPrinter only calls this for
// positive modes.
QPrinter::DuplexMode QtDuplex(int mode)
{
    switch (mode) {
    case 1:
        return QPrinter::DuplexNone;
    case 2:
        return QPrinter::DuplexShortSide;
    case 3:
        return QPrinter::DuplexLongSide;
    default:
        return QPrinter::DuplexAuto;
    }
}

// Reverses QtDuplex. DuplexAuto gives 0, which TakeBack ignores, so the stored mode is kept.
int ProgramDuplex(QPrinter::DuplexMode mode)
{
    switch (mode) {
    case QPrinter::DuplexNone:
        return 1;
    case QPrinter::DuplexShortSide:
        return 2;
    case QPrinter::DuplexLongSide:
        return 3;
    default:
        return 0;
    }
}

// A Qt printer standing for the current queue and its settings, for the dialog.
void PrepareQtPrinter(QPrinter &qt, TPrinter &printer, int pageCount)
{
    qt.setPrinterName(printer.PrinterName());
    qt.setPageLayout(printer.PageLayout());
    // Copies below 1 are shown as 1, duplex 0 leaves Qt's own value, and the whole document is
    // preset as the range.
    qt.setCopyCount(std::max(1, printer.DevMode.Copies));
    qt.setCollateCopies(printer.DevMode.Collate);
    if (printer.DevMode.Duplex > 0)
        qt.setDuplex(QtDuplex(printer.DevMode.Duplex));
    qt.setFromTo(1, pageCount);
}

// Takes the dialog's printer, paper, orientation and duplex into the settings.
void TakeBack(const QPrinter &qt, TPrinter &printer)
{
    // Print to file switches the QPrinter away from the native format, so the queue changes only
    // when a real printer was picked. Changing it resets paper, bin and duplex before the choices
    // below are applied.
    if (qt.outputFormat() == QPrinter::NativeFormat && qt.printerName() != printer.PrinterName())
        printer.SetPrinterName(qt.printerName());
    const QPageLayout layout = qt.pageLayout();
    // The page size key is tried first, then its display name. If neither matches a queue paper,
    // the previous paper stays.
    if (const auto paper = printer.FindPaper(layout.pageSize().key()))
        printer.SetPaper(*paper);
    else if (const auto named = printer.FindPaper(layout.pageSize().name()))
        printer.SetPaper(*named);
    // The orientation is taken even when no paper matched.
    printer.DevMode.Landscape = layout.orientation() == QPageLayout::Landscape;
    if (const int duplex = ProgramDuplex(qt.duplex()); duplex > 0)
        printer.SetDuplexMode(duplex);
}

} // namespace

QList<QPair<QString, QString>> PrinterSettingsRows(TPrinter &printer)
{
    // The metrics are read only for the printable size in pixels, in the current orientation. As a
    // PrinterPort call, it also reads the queue on first use.
    const PrinterMetrics metrics = printer.PageMetrics(printer.DevMode.Landscape);
    const QString size =
        printer.GetCurrentPaperName() +
        QStringLiteral(" (%1 x %2 pixels)").arg(metrics.PageWidth).arg(metrics.PageHeight);
    const QString orientation =
        printer.DevMode.Landscape ? UIStringOr(40085, "Landscape") : UIStringOr(40084, "Portrait");
    // A queue without duplex shows the "not supported" text. Mode 0 shows an empty value.
    const QString duplex = printer.DuplexSupported()
                               ? TPrinter::DuplexModeName(printer.GetDuplexMode())
                               : UIStringOr(40797, "not supported");
    return {
        {UIStringOr(40004, "Printer") + ':', printer.PrinterName()},
        {UIStringOr(40031, "Page size") + ':', size},
        {UIStringOr(40029, "Orientation") + ':', orientation},
        {UIStringOr(40014, "Paper source") + ':', printer.GetCurrentBinName()},
        {UIStringOr(40013, "Duplex printing") + ':', duplex},
    };
}

void ShowPrinterSettingsDialog(QWidget *parent, TPrinter &printer)
{
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("PrnSettingsFrm"));
    dialog.setWindowTitle(UIStringOr(40004, "Printer"));
    // The rows are built under a wait cursor because building them can read the CUPS queue. The
    // form is attached to the dialog's layout further down.
    auto *rows = new QFormLayout;
    {
        WaitCursor wait;
        for (const auto &[caption, value] : PrinterSettingsRows(printer))
            rows->addRow(new QLabel(caption), new QLabel(value));
    }
    auto *buttons = new QDialogButtonBox(&dialog);
    // There is only an OK button, and the dialog changes no settings.
    QPushButton *ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    auto *layout = new QVBoxLayout(&dialog);
    layout->addLayout(rows);
    layout->addWidget(buttons);
    dialog.exec();
}

std::optional<int> ChoosePrinterDialog(QWidget *parent, const QString &wantedName)
{
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("PrinterChoiceFrm"));
    dialog.setWindowTitle(UIStringOr(40004, "Printer"));
    auto *label = new QLabel(PrintActions::PrinterNotInstalledText(wantedName));
    label->setWordWrap(true);
    auto *printers = new QComboBox;
    // The list is read afresh, so the returned index is a position in Printers() as it is now.
    printers->addItems(Printer().Printers());
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    // A non-empty string 1 replaces the Cancel button's own text.
    if (const QString cancel = UIString(1); !cancel.isEmpty())
        buttons->button(QDialogButtonBox::Cancel)->setText(cancel);
    // With no queues OK is disabled, so the dialog can only end with nothing.
    buttons->button(QDialogButtonBox::Ok)->setEnabled(printers->count() > 0);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    auto *layout = new QVBoxLayout(&dialog);
    layout->addWidget(label);
    layout->addWidget(printers);
    layout->addWidget(buttons);
    if (dialog.exec() != QDialog::Accepted || printers->currentIndex() < 0)
        return std::nullopt;
    return printers->currentIndex();
}

SystemPrintChoice ShowSystemPrintDialog(QWidget *parent, TPrinter &printer, int pageCount,
                                        bool withPages)
{
    const QString name = printer.PrinterName();
    // Taken before the dialog so that changes of sheet size or orientation can be detected
    // afterwards.
    const PrinterMetrics before = printer.PageMetrics(printer.DevMode.Landscape);

    QPrinter qt(QPrinter::HighResolution);
    PrepareQtPrinter(qt, printer, pageCount);
    QPrintDialog dialog(&qt, parent);
    dialog.setObjectName(QStringLiteral("SystemPrintDialog"));
    // With pages, the dialog offers print to file, a page range and collation. Without, those
    // options are off, leaving only printer set-up.
    if (withPages)
        dialog.setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintPageRange |
                          QAbstractPrintDialog::PrintCollateCopies);
    else
        dialog.setOptions(QAbstractPrintDialog::PrintDialogOptions());
    dialog.setMinMax(1, pageCount);
    dialog.setFromTo(1, pageCount);

    SystemPrintChoice choice;
    // On rejection Accepted stays false and the printer is left untouched.
    if (dialog.exec() != QDialog::Accepted)
        return choice;
    choice.Accepted = true;
    choice.FirstPage = 1;
    choice.LastPage = pageCount;
    // Only an explicit page range narrows the default 1..pageCount.
    if (dialog.printRange() == QAbstractPrintDialog::PageRange) {
        choice.FirstPage = qt.fromPage();
        choice.LastPage = qt.toPage();
    }
    choice.Copies = qt.copyCount();
    choice.Collate = qt.collateCopies();
    // A file name is taken for PDF output, or whenever Qt set an output file.
    if (qt.outputFormat() == QPrinter::PdfFormat || !qt.outputFileName().isEmpty())
        choice.FileName = qt.outputFileName();
    TakeBack(qt, printer);
    // Compares whole-sheet size in pixels and orientation after the write-back. A change of
    // margins alone does not set PrinterChanged.
    const PrinterMetrics after = printer.PageMetrics(printer.DevMode.Landscape);
    choice.NameChanged = printer.PrinterName() != name;
    choice.PrinterChanged = choice.NameChanged || after.PhysicalWidth != before.PhysicalWidth ||
                            after.PhysicalHeight != before.PhysicalHeight ||
                            after.Landscape != before.Landscape;
    return choice;
}
