// The window's print commands over a private CUPS queue with trays and duplex:
// the system print dialog offers the report's page range, and the printer
// settings dialog shows the printer, paper, bin and duplex of the next job.
#include "cups_support.h"
#include "print/printer.h"
#include "shell/preview_frm.h"
#include "shell/process_state.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPrintDialog>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace {

const QString TraysPpd = QStringLiteral(TEST_DATA_DIR "/print/trays-duplex.ppd");

// Answers the next modal dialog with the handler, from inside its event loop.
void WhenModal(const std::function<void(QWidget *)> &handler)
{
    auto *timer = new QTimer;
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer, handler] {
        if (QWidget *modal = QApplication::activeModalWidget()) {
            timer->stop();
            timer->deleteLater();
            handler(modal);
        }
    });
    timer->start();
}

QAction *PrintEntry(QMenu &menu, int tag)
{
    for (QAction *action : menu.actions()) {
        if (action->data().isValid() && action->data().toInt() == tag)
            return action;
    }
    return nullptr;
}

TEST(WindowPrint, DialogOffersThePageRangeAndSettingsShowTheNextJob)
{
    PrivateCups cups;
    if (!cups.Running())
        GTEST_SKIP() << "no private CUPS scheduler: " << cups.Error().toStdString();
    const QString queue = "FscWindow" + QString::number(QCoreApplication::applicationPid());
    ASSERT_TRUE(cups.AddQueue(queue, TraysPpd)) << cups.Error().toStdString();
    Printer().SetPrinterName(queue);

    QTemporaryDir work;
    QFile::copy(FSC_SOURCE_DIR "/examples/sales.txt", work.filePath("sales.txt"));
    QFile in(FSC_SOURCE_DIR "/examples/sales.dtt");
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    QFile out(work.filePath("sales.dtt"));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    QByteArray sample = in.readAll();
    sample.insert(sample.indexOf('\n') + 1, "  RecordsPerPage = 2\n");
    out.write(sample);
    out.close();

    ProcessState state;
    TPreviewFrm window(state);
    window.show();
    window.OpenReport(work.filePath("sales.dtt"));
    ASSERT_EQ(window.ReportPageCount(), 6);

    int minPage = 0, maxPage = 0, fromPage = 0, toPage = 0;
    WhenModal([&](QWidget *modal) {
        auto *dialog = qobject_cast<QPrintDialog *>(modal);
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
    EXPECT_EQ(minPage, 1);
    EXPECT_EQ(maxPage, 6);
    EXPECT_EQ(fromPage, 1);
    EXPECT_EQ(toPage, 6);
    EXPECT_TRUE(withDialog->text().contains(queue) ||
                PrintEntry(*window.PrintMenu, 0)->text().contains(queue))
        << "the print entry names the printer";

    Printer().SelectPaper(QStringLiteral("letter"));
    Printer().SelectBin(QStringLiteral("lower tray"));
    Printer().SetDuplexMode(3);
    QStringList shown;
    WhenModal([&](QWidget *modal) {
        for (const QLabel *label : modal->findChildren<QLabel *>())
            shown << label->text();
        qobject_cast<QDialog *>(modal)->accept();
    });
    window.PrintMenu->actions().back()->trigger(); // "View Current Printer Settings..."
    const QString text = shown.join('|');
    EXPECT_TRUE(text.contains(queue)) << text.toStdString();
    EXPECT_TRUE(text.contains("US Letter")) << text.toStdString();
    EXPECT_TRUE(text.contains("Lower Tray")) << text.toStdString();
    EXPECT_TRUE(text.contains("Vertical")) << text.toStdString();
    window.CloseReport(true);
}

} // namespace
