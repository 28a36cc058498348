// Printing through a private CUPS scheduler: a cups-pdf queue and a second
// cups-pdf queue whose PPD (tests/data/print/trays-duplex.ppd) offers two
// trays and duplex. The program runs unattended the way a user runs it; the
// job's IPP attributes and the PDF that cups-pdf makes show what was asked for.
#include "cups_support.h"
#include "model/trozedazi.h"
#include "print/printer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The directory macros are string literals fixed by the build and joined to the file names here.
const QString Examples = QStringLiteral(FSC_SOURCE_DIR "/examples/");
const QString TraysPpd = QStringLiteral(TEST_DATA_DIR "/print/trays-duplex.ppd");
const QString PdfPpd = QStringLiteral("/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd");

// The sales sample with two months a page, so that it has pages 2, 3 and 5.
QString WriteSalesSample(const QString &folder)
{
    // The data file goes beside the rewritten template in the work folder.
    QFile::copy(Examples + "sales.txt", folder + "/sales.txt");
    QFile in(Examples + "sales.dtt");
    EXPECT_TRUE(in.open(QIODevice::ReadOnly));
    QByteArray text = in.readAll();
    // The property goes right below the first line, whatever its line ends are.
    text.insert(text.indexOf('\n') + 1, "  RecordsPerPage = 2\n");
    const QString name = folder + "/sales.dtt";
    QFile out(name);
    EXPECT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(text);
    return name;
}

class CupsPrint : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Without a scheduler every test in this fixture is skipped, not failed; both queues are
        // added anew for each test.
        if (!Cups.Running())
            GTEST_SKIP() << "no private CUPS scheduler: " << Cups.Error().toStdString();
        ASSERT_TRUE(Cups.AddQueue(PdfQueue, PdfPpd)) << Cups.Error().toStdString();
        ASSERT_TRUE(Cups.AddQueue(TraysQueue, TraysPpd)) << Cups.Error().toStdString();
    }

    // gtest builds the fixture once per test, so each test gets its own scheduler, and the
    // destructor stops it.
    PrivateCups Cups;
    // The process id makes the queue names unique to this test process.
    const QString Suffix = QString::number(QCoreApplication::applicationPid());
    const QString PdfQueue = "FscPdf" + Suffix;
    const QString TraysQueue = "FscTrays" + Suffix;
    QTemporaryDir Work;
};

TEST_F(CupsPrint, QueuesOfferTheirPapersBinsAndDuplexByName)
{
    TPrinter printer;
    EXPECT_TRUE(printer.Printers().contains(PdfQueue));
    printer.SetPrinterName(TraysQueue);
    ASSERT_EQ(printer.PrinterName(), TraysQueue);
    struct Case
    {
        const char *Asked;
        const char *Found; // empty: not offered
    };
    // Lookups ignore case and accept spoken names and IPP self-describing media names, answering
    // with the PPD's own paper name. A3 yields no value, which is compared as an empty string.
    const Case papers[] = {{"A4", "A4"},
                           {"a4", "A4"},
                           {"us letter", "Letter"},
                           {"LETTER", "Letter"},
                           {"na_letter_8.5x11in", "Letter"},
                           {"iso_a4_210x297mm", "A4"},
                           {"Legal", "Legal"},
                           {"A3", ""}};
    for (const Case &c : papers)
        EXPECT_EQ(printer.FindPaper(c.Asked).value_or(QString()), QString::fromLatin1(c.Found))
            << c.Asked;
    // FindBin answers with the short choice name ("Lower"), while GetCurrentBinName returns the
    // longer text ("Upper Tray").
    const Case bins[] = {{"lower tray", "Lower"}, {"UPPER", "Upper"}, {"Tray 2", ""}};
    for (const Case &c : bins)
        EXPECT_EQ(printer.FindBin(c.Asked).value_or(QString()), QString::fromLatin1(c.Found))
            << c.Asked;
    EXPECT_TRUE(printer.DuplexSupported());
    EXPECT_EQ(printer.GetCurrentPaperName(), "A4");
    EXPECT_EQ(printer.GetCurrentBinName(), "Upper Tray");
    // The PPD's imageable area: 12 points (4.23 mm) around A4 at 300 dpi.
    const PrinterMetrics a4 = printer.PageMetrics(false);
    EXPECT_EQ(a4.PixelsPerInchX, 300);
    EXPECT_EQ(a4.PhysicalWidth, 2480);
    EXPECT_EQ(a4.PhysicalOffsetX, 50);

    // The plain PDF queue offers neither duplex nor trays but still finds A4.
    printer.SetPrinterName(PdfQueue);
    EXPECT_FALSE(printer.DuplexSupported());
    EXPECT_TRUE(printer.GetBinList().isEmpty());
    EXPECT_EQ(printer.FindPaper("a4").value_or(QString()), "A4");
}

TEST_F(CupsPrint, TemplateWishesApplyOnlyWhereTheQueueCanMeetThem)
{
    TPrinter printer;
    // The report reaches the printer through this port. The previous port is put back at the end
    // because this printer object dies with the test.
    PrinterPort *previous = SetCurrentPrinterPort(&printer);
    TROZedazi report;
    // The template's duplex wish; the later expectation message calls mode 3 vertical.
    report.SetDuplexMode(3);
    report.SetPaperSourceName("lower tray");
    report.SetPaperSizeName("letter");

    printer.SetPrinterName(PdfQueue); // no duplex, no trays
    // The command-line duplex of 2 is dropped here, as is the template's tray, because the PDF
    // queue offers neither.
    report.ApplyPrinterSettings(2, QString());
    EXPECT_EQ(printer.GetDuplexMode(), 0);
    EXPECT_TRUE(printer.DevMode.Bin.isEmpty());

    printer.SetPrinterName(TraysQueue);
    // A command-line duplex of 0 leaves the template's 3 in force, and "lower tray" resolves to
    // the queue's "Lower".
    report.ApplyPrinterSettings(0, QString());
    EXPECT_EQ(printer.GetDuplexMode(), 3) << "the template's vertical duplex";
    EXPECT_EQ(printer.DevMode.Bin, "Lower");
    // Both command-line values override the template, and "Upper Tray" resolves to the choice name
    // "Upper".
    report.ApplyPrinterSettings(2, "Upper Tray");
    EXPECT_EQ(printer.GetDuplexMode(), 2) << "the command line's wins";
    EXPECT_EQ(printer.DevMode.Bin, "Upper");
    report.ApplyPageSettings("Tabloid"); // unknown here: the template's paper
    EXPECT_EQ(printer.DevMode.Paper, "Letter");
    // Resetting clears both the paper and the duplex mode.
    report.ResetPrinterSettings();
    EXPECT_EQ(printer.DevMode.Paper, QString());
    EXPECT_EQ(printer.GetDuplexMode(), 0);
    SetCurrentPrinterPort(previous);
}

TEST_F(CupsPrint, UnattendedJobCarriesPaperBinDuplexCopiesAndPages)
{
    const QString sample = WriteSalesSample(Work.path());
    const ProgramRun run =
        RunFscview(Cups.Server(), Work.path(),
                   {sample, "/printername=" + TraysQueue.toLower(), "/papersize=Letter",
                    "/papersource=Lower Tray", "/duplexmode=vertical", "/pages=2-3,5", "/copies=2",
                    "/collate", "/print", "/closewhendone"});
    ASSERT_EQ(run.ExitCode, 0) << run.StandardError.toStdString();

    // This waits up to the default time-out for the completed job before reading its attributes.
    const QMap<QString, QString> job = Cups.LastJobAttributes(TraysQueue);
    EXPECT_EQ(job.value("job-name"), "Sales 2024");
    EXPECT_EQ(job.value("copies"), "2");
    EXPECT_EQ(job.value("multiple-document-handling"), "separate-documents-collated-copies");
    EXPECT_EQ(job.value("sides"), "two-sided-long-edge");
    EXPECT_EQ(job.value("InputSlot"), "Lower");
    EXPECT_TRUE(job.value("media").contains("letter", Qt::CaseInsensitive))
        << job.value("media").toStdString();

    const QStringList pdfs = Cups.OutputFiles(TraysQueue);
    ASSERT_EQ(pdfs.size(), 1);
    // 612 x 792 points is 8.5 x 11 inches at 72 points an inch, which is Letter.
    EXPECT_EQ(PdfPageSize(pdfs.first()), "612 x 792");
    // Three pages on both sides take two sheets; each collated copy starts on a sheet of its own.
    EXPECT_EQ(PdfPageCount(pdfs.first()), 8) << "three pages and a blank back, twice";
    const QString text = PdfText(pdfs.first());
    QStringList footers;
    for (const QString &line : text.split('\n')) {
        if (line.contains("Page "))
            footers << line.trimmed().section("Page ", 1).prepend("Page ");
    }
    // "of 6" shows that the footers number the whole six-page report, not just the selected pages.
    EXPECT_EQ(footers, QStringList({"Page 2 of 6", "Page 3 of 6", "Page 5 of 6", "Page 2 of 6",
                                    "Page 3 of 6", "Page 5 of 6"}));
}

TEST_F(CupsPrint, PdfQueuePrintsEveryPageOnItsOwnPaper)
{
    const QString sample = WriteSalesSample(Work.path());
    const ProgramRun run =
        RunFscview(Cups.Server(), Work.path(),
                   {sample, "/printername=" + PdfQueue, "/print", "/closewhendone"});
    ASSERT_EQ(run.ExitCode, 0) << run.StandardError.toStdString();
    const QMap<QString, QString> job = Cups.LastJobAttributes(PdfQueue);
    const QStringList pdfs = Cups.OutputFiles(PdfQueue);
    ASSERT_EQ(pdfs.size(), 1);
    // With RecordsPerPage = 2 the full sample runs to 6 pages, all of them printed when no page
    // list is given.
    EXPECT_EQ(PdfPageCount(pdfs.first()), 6);
    EXPECT_TRUE(PdfText(pdfs.first()).contains("Year total"));
    // The job passes when the sides attribute is absent or says one-sided.
    EXPECT_FALSE(job.contains("sides") && job.value("sides") != "one-sided");
}

TEST_F(CupsPrint, AnUnknownPrinterFailsNamingIt)
{
    const QString sample = WriteSalesSample(Work.path());
    const ProgramRun run = RunFscview(
        Cups.Server(), Work.path(), {sample, "/printername=Nowhere 9", "/print", "/closewhendone"});
    // Exit code 1 and a message quoting the name are the two things a script calling the program
    // can check.
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_TRUE(run.StandardError.contains("The printer \"Nowhere 9\" is not installed."))
        << run.StandardError.toStdString();
}

} // namespace
