// The window's print commands over a private CUPS queue with trays and duplex:
// the system print dialog offers the report's page range, and the printer
// settings dialog shows the printer, paper, bin and duplex of the next job.
#include "cups_support.h"
#include "model/trozedazi.h"
#include "print/printer.h"
#include "print/prn_frm.h"
#include "shell/preview_frm.h"
#include "shell/preview_widgets.h"
#include "shell/process_state.h"
#include "ui/ui_string.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPrintDialog>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace {

// The test data PPD with trays and duplex; AddQueue uses it unless told otherwise.
const QString TraysPpd = QStringLiteral(TEST_DATA_DIR "/print/trays-duplex.ppd");
// A queue with no trays and no duplex.
const QString PlainPpd = QStringLiteral("/usr/share/ppd/cups-pdf/CUPS-PDF_noopt.ppd");

// Answers the next modal dialog with the handler, from inside its event loop.
void WhenModal(const std::function<void(QWidget *)> &handler)
{
    // The handler must run from inside the modal's own event loop, because exec blocks the code
    // that opened the dialog. So a heap timer polls every 20 ms for an active modal and deletes
    // itself once it has found one.
    auto *timer = new QTimer;
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer, handler] {
        if (QWidget *modal = QApplication::activeModalWidget()) {
            // The timer is stopped before the handler runs because a handler can open the next
            // modal, and a running timer would fire a second time on it.
            timer->stop();
            timer->deleteLater();
            handler(modal);
        }
    });
    timer->start();
}

// Returns the first menu action whose data holds the integer tag, or null. In these tests tag 1
// opens the system dialog, 2 the own dialog and 0 prints at once.
QAction *PrintEntry(QMenu &menu, int tag)
{
    for (QAction *action : menu.actions()) {
        if (action->data().isValid() && action->data().toInt() == tag)
            return action;
    }
    return nullptr;
}

// The sample in a folder of its own, two records a page: six pages.
QString SixPageSample(const QTemporaryDir &work)
{
    // The data file is copied next to the report. The report is then rewritten with RecordsPerPage
    // = 2 inserted after its object header. The search text ends in CRLF, so a header with another
    // line end is left unchanged, and the six-page check later fails.
    QFile::copy(FSC_SOURCE_DIR "/examples/sales.txt", work.filePath("sales.txt"));
    QFile in(FSC_SOURCE_DIR "/examples/sales.dtt");
    if (!in.open(QIODevice::ReadOnly))
        return {};
    QFile out(work.filePath("sales.dtt"));
    if (!out.open(QIODevice::WriteOnly))
        return {};
    out.write(in.readAll().replace("object TROZedazi\r\n",
                                   "object TROZedazi\r\n  RecordsPerPage = 2\r\n"));
    return out.fileName();
}

// Adds the process id so that runs side by side use different queue names.
QString QueueName(const char *stem)
{
    return stem + QString::number(QCoreApplication::applicationPid());
}

// The window over a private scheduler, showing the six-page sample.
class WindowPrint : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // When the private scheduler did not start, every test of the fixture is skipped before
        // the window is shown.
        if (!cups.Running())
            GTEST_SKIP() << "no private CUPS scheduler: " << cups.Error().toStdString();
        window.show();
    }

    void TearDown() override { window.CloseReport(true); }

    // Adds a queue with the PPD; the first one added becomes the printer.
    QString AddQueue(const char *stem, const QString &ppd = TraysPpd)
    {
        const QString queue = QueueName(stem);
        // Only the first queue that is added successfully becomes the printer. A failed add is
        // recorded as a failure but still returns the name.
        if (!cups.AddQueue(queue, ppd))
            ADD_FAILURE() << cups.Error().toStdString();
        else if (++m_queues == 1)
            Printer().SetPrinterName(queue);
        return queue;
    }

    void OpenSixPages()
    {
        window.OpenReport(SixPageSample(work));
        // This ASSERT returns only from the helper; the calling test goes on after a wrong page
        // count.
        ASSERT_EQ(window.ReportPageCount(), 6);
    }

    PrivateCups cups;
    QTemporaryDir work;
    // State is declared before the window because the window is built with a reference to it, and
    // members are built in the order they are declared.
    ProcessState state;
    TPreviewFrm window{state};

private:
    int m_queues = 0;
};

TEST_F(WindowPrint, DialogOffersThePageRangeAndSettingsShowTheNextJob)
{
    const QString queue = AddQueue("FscWindow");
    OpenSixPages();

    int minPage = 0, maxPage = 0, fromPage = 0, toPage = 0;
    // The handler is armed before the trigger, because the trigger blocks until the handler
    // rejects the dialog.
    WhenModal([&](QWidget *modal) {
        auto *dialog = qobject_cast<QPrintDialog *>(modal);
        // An ASSERT inside the lambda returns only from the lambda. The four values then stay 0,
        // and the checks after the trigger fail.
        ASSERT_NE(dialog, nullptr) << modal->metaObject()->className();
        minPage = dialog->minPage();
        maxPage = dialog->maxPage();
        fromPage = dialog->fromPage();
        toPage = dialog->toPage();
        dialog->reject();
    });
    QAction *withDialog = PrintEntry(*window.PrintMenu, 1);
    ASSERT_NE(withDialog, nullptr);
    withDialog->trigger();
    // For the six-page report the system dialog offers pages 1 to 6, with all of them chosen.
    EXPECT_EQ(minPage, 1);
    EXPECT_EQ(maxPage, 6);
    EXPECT_EQ(fromPage, 1);
    EXPECT_EQ(toPage, 6);
    // The printer name may appear on either the dialog entry or the direct print entry.
    EXPECT_TRUE(withDialog->text().contains(queue) ||
                PrintEntry(*window.PrintMenu, 0)->text().contains(queue))
        << "the print entry names the printer";

    Printer().SelectPaper(QStringLiteral("letter"));
    Printer().SelectBin(QStringLiteral("lower tray"));
    // Duplex 3 is expected to show as "Vertical", the same mapping that the command line gives to
    // "/duplexmode=Vertical".
    Printer().SetDuplexMode(3);
    QStringList shown;
    WhenModal([&](QWidget *modal) {
        for (const QLabel *label : modal->findChildren<QLabel *>())
            shown << label->text();
        qobject_cast<QDialog *>(modal)->accept();
    });
    // The settings entry is found only as the last action of the menu, so an entry added after it
    // would be opened instead.
    window.PrintMenu->actions().back()->trigger(); // "View Current Printer Settings..."
    // The labels are joined with '|' so that each contains check looks across all of them at once.
    const QString text = shown.join('|');
    EXPECT_TRUE(text.contains(queue)) << text.toStdString();
    EXPECT_TRUE(text.contains("US Letter")) << text.toStdString();
    EXPECT_TRUE(text.contains("Lower Tray")) << text.toStdString();
    EXPECT_TRUE(text.contains("Vertical")) << text.toStdString();
}

TEST_F(WindowPrint, OwnDialogPrintsTheChosenPagesAndRemembersTheMode)
{
    const QString queue = AddQueue("FscOwn");
    OpenSixPages();

    QAction *own = PrintEntry(*window.PrintMenu, 2);
    ASSERT_NE(own, nullptr);
    EXPECT_TRUE(own->isVisible());
    WhenModal([&](QWidget *modal) {
        auto *dialog = qobject_cast<TPrnFrm *>(modal);
        ASSERT_NE(dialog, nullptr) << modal->metaObject()->className();
        // Asks for pages 2 to 3, two collated copies, in stretch mode.
        dialog->RangeRadio->setChecked(true);
        dialog->FromEdit->setText("2");
        dialog->ToEdit->setText("3");
        dialog->CopiesEdit->setValue(2);
        dialog->CollateCheck->setChecked(true);
        dialog->StretchRadio->setChecked(true);
        dialog->accept();
    });
    own->trigger();
    // The queue's last job must carry the copies and the IPP collation value that were chosen in
    // the dialog.
    const QMap<QString, QString> job = cups.LastJobAttributes(queue);
    EXPECT_EQ(job.value("copies"), "2");
    EXPECT_EQ(job.value("multiple-document-handling"), "separate-documents-collated-copies");
    // The mode is kept in the shared ProcessState, which the next dialog opens with.
    EXPECT_TRUE(state.StretchPrintMode) << "the mode chosen stays for the next print";

    bool offeredStretch = false;
    WhenModal([&](QWidget *modal) {
        auto *dialog = qobject_cast<TPrnFrm *>(modal);
        ASSERT_NE(dialog, nullptr);
        offeredStretch = dialog->StretchRadio->isChecked();
        dialog->reject();
    });
    own->trigger();
    EXPECT_TRUE(offeredStretch);
}

// Picks the queue in the system print dialog's printer list and accepts it.
void ChooseInSystemDialog(QWidget *modal, const QString &queue)
{
    auto *dialog = qobject_cast<QPrintDialog *>(modal);
    ASSERT_NE(dialog, nullptr) << modal->metaObject()->className();
    bool found = false;
    for (QComboBox *list : dialog->findChildren<QComboBox *>()) {
        // Every combo box that lists the queue is set, because the printer list is not picked out
        // by name.
        if (const int index = list->findText(queue); index >= 0) {
            list->setCurrentIndex(index);
            found = true;
        }
    }
    ASSERT_TRUE(found) << "the system dialog lists " << queue.toStdString();
    dialog->accept();
}

TEST_F(WindowPrint, ANewPrinterAsksBeforeTheReportIsFormattedAgain)
{
    if (!QFile::exists(PlainPpd))
        GTEST_SKIP() << "no cups-pdf PPD";
    const QString trays = AddQueue("FscTrays");
    const QString plain = AddQueue("FscPlain", PlainPpd);
    OpenSixPages();
    // What the report asks of its printer, and the plain queue cannot give.
    window.Report().SetPaperSourceName("Lower Tray");
    window.Report().SetDuplexMode(2);

    struct Seen
    {
        bool Asked = false;
        bool CheckShown = false;
        QString Missing;
    };
    // Builds a prompt handler that records into a Seen held by reference. Each Seen is a local of
    // the test and outlives its modal.
    const auto answerPrompt = [](Seen &seen, bool accept) {
        return [&seen, accept](QWidget *modal) {
            auto *prompt = qobject_cast<TPrnPromptFrm *>(modal);
            ASSERT_NE(prompt, nullptr) << modal->metaObject()->className();
            seen.Asked = true;
            // The apply box counts only when it is both visible and checked.
            seen.CheckShown = !prompt->ApplyCheck->isHidden() && prompt->ApplyCheck->isChecked();
            seen.Missing = prompt->MissingLabel->text();
            accept ? prompt->accept() : prompt->reject();
        };
    };
    QAction *withDialog = PrintEntry(*window.PrintMenu, 1);
    ASSERT_NE(withDialog, nullptr);

    Seen refused;
    // The prompt opens after the system dialog is accepted, while the trigger still blocks. So its
    // handler is armed inside the first handler, just before accepting.
    WhenModal([&](QWidget *modal) {
        WhenModal(answerPrompt(refused, false));
        ChooseInSystemDialog(modal, plain);
    });
    withDialog->trigger();
    EXPECT_TRUE(refused.Asked);
    EXPECT_TRUE(refused.CheckShown);
    EXPECT_TRUE(refused.Missing.contains("Lower Tray")) << refused.Missing.toStdString();
    // After Cancel the printer stays the trays queue, the first queue added.
    EXPECT_EQ(Printer().PrinterName(), trays) << "Cancel keeps the printer the report had";
    EXPECT_TRUE(cups.OutputFiles(plain, 2000).isEmpty()) << "nothing printed after Cancel";

    Seen accepted;
    WhenModal([&](QWidget *modal) {
        WhenModal(answerPrompt(accepted, true));
        ChooseInSystemDialog(modal, plain);
    });
    withDialog->trigger();
    EXPECT_TRUE(accepted.Asked);
    EXPECT_EQ(Printer().PrinterName(), plain);
    // InPreview being set is taken as the sign that the report was formatted again for the new
    // printer.
    EXPECT_TRUE(window.Report().InPreview) << "the report was formatted again";
    EXPECT_EQ(window.ReportPageCount(), 6);
    EXPECT_EQ(cups.OutputFiles(plain).size(), 1) << "and printed on the new printer";
}

TEST_F(WindowPrint, EscStopsTheJobAndNothingReachesTheQueue)
{
    const QString queue = AddQueue("FscEsc");
    OpenSixPages();

    QString shownOnEsc;
    // Runs in the job's first look at the event queue, after page 1.
    QTimer::singleShot(0, &window, [&] {
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(&window, &esc);
        shownOnEsc = window.StatusBar->PanelText(0);
    });
    PrintEntry(*window.PrintMenu, 0)->trigger();
    EXPECT_EQ(shownOnEsc, UIString(40785));
    EXPECT_TRUE(cups.OutputFiles(queue, 3000).isEmpty());
    // Once the job has stopped, the status bar is enabled again and its first panel is empty.
    EXPECT_TRUE(window.StatusBar->isEnabled());
    EXPECT_TRUE(window.StatusBar->PanelText(0).isEmpty());
}

} // namespace
