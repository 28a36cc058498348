// Printing on a machine without any print queue: CUPS_SERVER points at a
// loopback port where nothing listens. A print to a printer fails with the
// message that names what is missing; a print to a file still writes the
// pages, on the template's own paper, and the pages are laid out for it.
#include "cups_support.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

const QString Examples = QStringLiteral(FSC_SOURCE_DIR "/examples/");
const QString Fixtures = QStringLiteral(TEST_DATA_DIR "/print/");

class NoPrinter : public ::testing::Test
{
protected:
    ProgramRun Fscview(const QStringList &arguments)
    {
        const QString nobody = QStringLiteral("127.0.0.1:%1").arg(PrivateCups::FreePort());
        return RunFscview(nobody, Work.path(), arguments);
    }

    QString Out(const QString &name) const { return Work.filePath(name); }

    static QByteArray Read(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    // A copy of a fixture template, with one text of it replaced.
    QString Variant(const QString &source, const QByteArray &from, const QByteArray &to)
    {
        const QString name = Work.filePath(QStringLiteral("variant.dtt"));
        QFile out(name);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(Read(source).replace(from, to));
        return name;
    }

    QTemporaryDir Work;
};

TEST_F(NoPrinter, PrintingFailsNamingWhatIsMissing)
{
    struct Case
    {
        QStringList Switches;
        QString Message;
    };
    const Case cases[] = {
        {{"/print"}, "No printer is installed."},
        {{"/printername=Office 2", "/print"}, "The printer \"Office 2\" is not installed."},
    };
    for (const Case &c : cases) {
        const ProgramRun run = Fscview(QStringList{Examples + "sales.dtt"} + c.Switches +
                                       QStringList{"/closewhendone"});
        EXPECT_EQ(run.ExitCode, 1) << c.Switches.join(' ').toStdString();
        EXPECT_TRUE(run.StandardError.contains(c.Message)) << run.StandardError.toStdString();
    }
}

TEST_F(NoPrinter, PrintToFileWritesThePagesOnTheTemplatesPaper)
{
    struct Case
    {
        QString Template;
        QString File;
        QString PageSize;
        int Pages;
    };
    const Case cases[] = {
        {Examples + "sales.dtt", "sales.pdf", "595 x 842", 1},
        {Fixtures + "letter.dtt", "letter.pdf", "612 x 792", 3},
    };
    for (const Case &c : cases) {
        const ProgramRun run =
            Fscview({c.Template, "/printtofile=" + Out(c.File), "/closewhendone"});
        ASSERT_EQ(run.ExitCode, 0) << run.StandardError.toStdString();
        EXPECT_EQ(PdfPageSize(Out(c.File)), c.PageSize) << c.File.toStdString();
        EXPECT_EQ(PdfPageCount(Out(c.File)), c.Pages) << c.File.toStdString();
    }
    EXPECT_TRUE(PdfText(Out("sales.pdf")).contains("Year total"));

    const ProgramRun ps =
        Fscview({Fixtures + "letter.dtt", "/printtofile=" + Out("letter.ps"), "/closewhendone"});
    ASSERT_EQ(ps.ExitCode, 0) << ps.StandardError.toStdString();
    EXPECT_TRUE(Read(Out("letter.ps")).startsWith("%!PS"));
}

// 10 mm rows between 10 mm margins above a 10 mm footer: 24 rows fit on
// Letter, 26 on A4; the text export and the static report file both break there.
TEST_F(NoPrinter, TemplatePaperDecidesThePageBreaks)
{
    struct Case
    {
        QString Template;
        QByteArray LastRowOfPage1;
        int Pages;
    };
    const Case cases[] = {
        {Fixtures + "letter.dtt", "24\r\nPage 1", 3},
        {Variant(Fixtures + "letter.dtt", "'Letter'", "'A4'"), "26\r\nPage 1", 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.LastRowOfPage1.toStdString());
        QFile::copy(Fixtures + "fifty.txt", Work.filePath("fifty.txt"));
        const QString stt = Out("pages.stt");
        QFile::remove(stt);
        ASSERT_EQ(Fscview({c.Template, "/exporttofile=" + Out("pages.txt"), "/exportseparatepages",
                           "/closewhendone"})
                      .ExitCode,
                  0);
        EXPECT_TRUE(Read(Out("pages.txt")).contains(c.LastRowOfPage1 + "\r\n"))
            << Read(Out("pages.txt")).left(400).toStdString();
        ASSERT_EQ(Fscview({c.Template, "/exporttofile=" + stt, "/closewhendone"}).ExitCode, 0);
        ASSERT_EQ(Fscview({stt, "/exporttofile=" + Out("static.txt"), "/exportseparatepages",
                           "/closewhendone"})
                      .ExitCode,
                  0);
        const QByteArray fromStatic = Read(Out("static.txt"));
        EXPECT_TRUE(fromStatic.contains(c.LastRowOfPage1 + "\r\n"));
        EXPECT_TRUE(fromStatic.contains("Page " + QByteArray::number(c.Pages)));
        EXPECT_FALSE(fromStatic.contains("Page " + QByteArray::number(c.Pages + 1)));
    }
}

} // namespace
