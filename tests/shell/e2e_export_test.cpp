// The program run headless on our own templates, its text exports compared
// with texts worked out by hand from the layout rules: 10 mm margins put the
// objects at 0, 40 and 80 mm into grid columns 0, 1 and 2; each band starts
// a new grid row; page headers and footers appear only with separate pages.
#include "e2e_program.h"

namespace {

TEST_F(E2eExport, TextExportsMatchTheHandWrittenTexts)
{
    const QByteArray footerPad(24, ' '); // "<<<" placeholder ">>>" kept its 25 characters
    struct Case
    {
        const char *Template;
        QStringList Switches;
        QByteArray Expected;
    };
    const Case cases[] = {
        // Group and subgroup headers and totals; the group change at 2130
        // closes subgroup 12 before group 1.
        {"grouped.dtt",
         {},
         "Grouped report\r\nKey\t\tAmount\r\nGroup\t1\r\nSub\t11\r\n\t\t1105\r\n\t\t1110\r\n"
         "Sub total\t\t2215\r\nSub\t12\r\n\t\t1220\r\nSub total\t\t1220\r\n"
         "Group total\t3\t3435\r\nGroup\t2\r\nSub\t21\r\n\t\t2130\r\n\t\t2135\r\n"
         "Sub total\t\t4265\r\nSub\t22\r\n\t\t2240\r\nSub total\t\t2240\r\n"
         "Group total\t3\t6505\r\nTotal\t\t9940\r\n"},
        // Two records of 100 mm fill a column; the third moves to column 2
        // under a new column header, the fifth to page 2.
        {"columns.dtt", {}, "Name\tName\r\nA\tC\r\nB\tD\r\nName\r\nE\r\n"},
        // Three records a page, the page count patched in place and padded.
        {"pages.dtt",
         {"-exportseparatepages"},
         "1\r\n2\r\n3\r\nPage 1 of 3" + footerPad + "\r\n4\r\n5\r\n6\r\nPage 2 of 3" + footerPad +
             "\r\n7\r\nCount\t7\r\nPage 3 of 3" + footerPad + "\r\n"},
        // Without separate pages the footers stay out.
        {"pages.dtt", {}, "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\nCount\t7\r\n"},
        // An empty source: one page, no group band, no footer (OnLastPage off).
        {"empty.dtt", {"-exportseparatepages"}, "Header\r\nEmpty report\r\nName\r\nCount\t0\r\n"},
        // Other separator and line terminator.
        {"columns.dtt",
         {"-exporttextseparator=;", "-lineterminator=unix"},
         "Name;Name\nA;C\nB;D\nName\nE\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Template);
        const QString out = Out(QStringLiteral("out.txt"));
        QFile::remove(out);
        QStringList arguments{Fixtures + c.Template, "-exporttofile=" + out, "-closewhendone"};
        arguments += c.Switches;
        const ProgramRun run = Fscview(arguments);
        EXPECT_EQ(run.ExitCode, 0) << run.StandardError.toStdString();
        EXPECT_EQ(Read(out), c.Expected);
        EXPECT_TRUE(NoStoreLeft()) << "the page store is removed at the end";
    }
}

TEST_F(E2eExport, StaticFileReopensToTheSameText)
{
    const QString stt = Out(QStringLiteral("grouped.stt"));
    const QString direct = Out(QStringLiteral("direct.txt"));
    const QString again = Out(QStringLiteral("again.txt"));
    ASSERT_EQ(
        Fscview({Fixtures + "grouped.dtt", "-exporttofile=" + direct, "-closewhendone"}).ExitCode,
        0);
    ASSERT_EQ(
        Fscview({Fixtures + "grouped.dtt", "-exporttofile=" + stt, "-closewhendone"}).ExitCode, 0);
    const ProgramRun run = Fscview({stt, "-exporttofile=" + again, "-closewhendone"});
    EXPECT_EQ(run.ExitCode, 0) << run.StandardError.toStdString();
    EXPECT_EQ(Read(again), Read(direct));
    EXPECT_TRUE(NoStoreLeft());
}

// An argument nested too deeply and an aggregate of no field leave a blank
// and a bare word in every row; the run still ends with its pages, and says
// so once per object on standard error.
TEST_F(E2eExport, ExpressionFailuresGotPastAreToldOnStandardError)
{
    const QString out = Out(QStringLiteral("blanks.txt"));
    const ProgramRun run =
        Fscview({Fixtures + "blanks.dtt", "-exporttofile=" + out, "-closewhendone"});
    EXPECT_EQ(run.ExitCode, 0) << run.StandardError.toStdString();
    EXPECT_EQ(Read(out), "A\t\tSUM\r\nB\t\tSUM\r\nC\t\tSUM\r\nD\t\tSUM\r\nE\t\tSUM\r\n");
    const QStringList told = {
        "blanks.dtt: Deep: Expression nested too deeply",
        "blanks.dtt: Unknown: SUM: 'NoSuchField' is not a field of the data source"};
    for (const QString &line : told)
        EXPECT_EQ(run.StandardError.count(line + "\n"), 1) << run.StandardError.toStdString();
}

// Templates from a newer designer carry what this viewer does not know: the
// report still runs without those blocks, and standard error names each
// problem with its object and the line of the file.
TEST_F(E2eExport, ATemplateWithFaultyBlocksRunsAndNamesEachProblem)
{
    QByteArray text = Read(Fixtures + "pages.dtt");
    text.replace("  Text = 'Count'\n", "  Text = 'Count'\n  Colour = 5\n");
    text.replace("object PageFooterBand: TKZBand", "object Gauge1: TKZGauge\n  Needle = 3\nend\n"
                                                   "object PageFooterBand: TKZBand");
    QFile file(Work.filePath("report.dtt"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
    file.close();
    const auto lineOf = [&text](const QByteArray &part) {
        return text.left(text.indexOf(part)).count('\n') + 1;
    };
    const QString out = Out(QStringLiteral("report.txt"));
    ASSERT_TRUE(QFile::copy(Fixtures + "seven.txt", Work.filePath("seven.txt")));
    const ProgramRun run =
        Fscview({Work.filePath("report.dtt"), "-exporttofile=" + out, "-closewhendone"});
    EXPECT_EQ(run.ExitCode, 0) << run.StandardError.toStdString();
    EXPECT_TRUE(run.StandardError.contains(
        QStringLiteral("report.dtt: CountLabel: Property Colour does not exist (line %1)\n")
            .arg(lineOf("Colour = 5"))))
        << run.StandardError.toStdString();
    EXPECT_TRUE(run.StandardError.contains(
        QStringLiteral("report.dtt: Gauge1: Class TKZGauge not found (line %1)\n")
            .arg(lineOf("object Gauge1"))))
        << run.StandardError.toStdString();
    EXPECT_EQ(Read(out), "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\nCount\t7\r\n");
}

TEST_F(E2eExport, BadInputFailsWithAMessageAndLeavesNoFile)
{
    QDir(Work.path()).mkdir("sub");
    QFile broken(Work.filePath("broken.dtt"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("object TROZedazi\n  Columns = \n");
    broken.close();
    QFile missingData(Work.filePath("missing_data.dtt"));
    ASSERT_TRUE(missingData.open(QIODevice::WriteOnly));
    missingData.write(Read(Fixtures + "pages.dtt").replace("seven.txt", "nowhere.txt"));
    missingData.close();
    QFile badExpression(Work.filePath("bad_expression.dtt"));
    ASSERT_TRUE(badExpression.open(QIODevice::WriteOnly));
    badExpression.write(Read(Fixtures + "pages.dtt")
                            .replace("RecordsPerPage = 3", "RecordsPerPage = 3\n  Filter = 'x('"));
    badExpression.close();

    struct Case
    {
        QString Template;
        QString ExportFile;
        QString Message; // part of the message on standard error
    };
    const Case cases[] = {
        {Work.filePath("broken.dtt"), Out("a.txt"), "KZR-00004"},
        {Work.filePath("missing_data.dtt"), Out("b.txt"), "nowhere.txt"},
        {Work.filePath("nothing.dtt"), Out("c.txt"), "nothing.dtt"},
        {Fixtures + "pages.dtt", Out("no/such/folder/d.txt"), "d.txt"},
        {Fixtures + "pages.dtt", Work.filePath("sub"), "sub"},
        {Work.filePath("bad_expression.dtt"), Out("e.txt"), "KZR-"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Template.toStdString() + " -> " + c.ExportFile.toStdString());
        const ProgramRun run =
            Fscview({c.Template, "-exporttofile=" + c.ExportFile, "-closewhendone"});
        EXPECT_EQ(run.ExitCode, 1);
        EXPECT_TRUE(run.StandardError.contains(c.Message)) << run.StandardError.toStdString();
        EXPECT_FALSE(QFileInfo(c.ExportFile).isFile());
        EXPECT_TRUE(NoStoreLeft()) << "the page store is removed after a failure";
    }
}

} // namespace
