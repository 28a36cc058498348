// The HTML and spreadsheet exports opened by the programs people open them
// with: headless Chromium loads the page (its DOM, its pictures, its look),
// and headless LibreOffice reads the .xls and .xlsx files back as CSV. Each
// program runs with a profile folder of its own under a temporary folder.
#include "e2e_program.h"

#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QStandardPaths>

namespace {

// What the page shows once loaded: the texts of its cells in order, its
// pictures and how many of them loaded, its script elements, its title.
// The page is loaded into a frame of a checking page beside it, which reads
// the frame's document when all its pictures have settled.
const char CheckingPage[] = R"(<html><body><pre id="out">not loaded</pre>
<iframe id="page" src="%1" width="1000" height="1500"></iframe>
<script>
const frame = document.getElementById('page');
frame.onload = () => {
  const d = frame.contentDocument;
  const pictures = Array.from(d.images);
  Promise.all(pictures.map(p => p.complete ? 0 : new Promise(r => { p.onload = p.onerror = r; })))
    .then(() => {
      document.getElementById('out').textContent = JSON.stringify({
        cells: Array.from(d.querySelectorAll('td')).map(c => c.innerText.trim()).filter(t => t),
        pictures: pictures.length,
        loaded: pictures.filter(p => p.naturalWidth > 0).length,
        scripts: d.getElementsByTagName('script').length,
        handlers: d.querySelectorAll('[onerror],[onmouseover],[onclick]').length,
        links: Array.from(d.links).map(a => a.getAttribute('href')),
        title: d.title});
    });
};
</script></body></html>)";

// Fixture with helpers that run outside readers on exported files. All of them share one temporary
// folder, Readers, for the profiles, the screenshot and the CSV folders, so files from earlier
// calls in a test stay in place until the fixture goes away.
class E2eExportReaders : public E2eExport
{
protected:
    // Finds the program on PATH. An empty result means it is missing, and each test checks for
    // that first so it can skip instead of fail.
    static QString Program(const char *name)
    {
        return QStandardPaths::findExecutable(QString::fromLatin1(name));
    }

    // Runs a reader with its home and caches under the temporary folder.
    static QByteArray RunReader(const QString &program, const QStringList &arguments,
                                const QString &home)
    {
        // Pointing all three variables at the one folder keeps the reader's settings and caches
        // out of the user's own home.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char *variable : {"HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"})
            environment.insert(variable, home);
        QProcess reader;
        reader.setProcessEnvironment(environment);
        reader.start(program, arguments);
        // Each run gets two minutes. On a timeout the failure is recorded but the test goes on,
        // and the leftover process is killed below so it cannot outlive the temporary folder.
        EXPECT_TRUE(reader.waitForFinished(120000)) << program.toStdString() << " did not end";
        if (reader.state() != QProcess::NotRunning) {
            reader.kill();
            reader.waitForFinished();
        }
        // Only standard output is returned, and the exit code is never checked. Callers judge a
        // run by its output or by the files it leaves.
        return reader.readAllStandardOutput();
    }

    // Every Chromium run in a test uses the same profile folder inside Readers.
    QStringList ChromiumArguments()
    {
        return {"--headless", "--no-sandbox", "--disable-gpu", "--hide-scrollbars",
                "--user-data-dir=" + Readers.filePath("chromium-profile")};
    }

    QJsonObject PageView(const QString &page)
    {
        // Putting checking.html in the page's own folder lets %1 be the bare file name, so the
        // frame finds the page and its pictures by relative path. Any earlier checking.html there
        // is overwritten.
        const QString checker = QFileInfo(page).absoluteDir().filePath("checking.html");
        QFile file(checker);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QString::fromLatin1(CheckingPage).arg(QFileInfo(page).fileName()).toUtf8());
        file.close();
        // File access from files lets the script read the frame's contentDocument over file: URLs.
        // The virtual time budget gives the pictures up to ten seconds of page time, and
        // --dump-dom prints the resulting DOM to standard output.
        const QString dom = QString::fromUtf8(RunReader(
            Program("chromium"),
            ChromiumArguments() << "--allow-file-access-from-files"
                                << "--virtual-time-budget=10000"
                                << "--dump-dom" << QUrl::fromLocalFile(checker).toString(),
            Readers.path()));
        // The JSON sits as text inside the pre element. If the script never finished, the match
        // holds "not loaded", the parse fails and an empty object comes back, so every field reads
        // as empty or zero.
        const QRegularExpressionMatch found =
            QRegularExpression("<pre id=\"out\">(.*)</pre>").match(dom);
        QString json = found.captured(1);
        // &amp; is undone last so escaped entities survive. For example, "&amp;lt;" becomes "&lt;"
        // and not "<". A cell "A & B < C > D" dumped as "A &amp; B &lt; C &gt; D" comes back
        // whole.
        json.replace("&lt;", "<")
            .replace("&gt;", ">")
            .replace("&quot;", "\"")
            .replace("&amp;", "&");
        return QJsonDocument::fromJson(json.toUtf8()).object();
    }

    QImage Screenshot(const QString &page)
    {
        // Each call overwrites the same screenshot.png, so a failed run can leave the previous
        // shot, or a null QImage if there was none.
        const QString shot = Readers.filePath("screenshot.png");
        RunReader(Program("chromium"),
                  ChromiumArguments()
                      << "--window-size=900,900"
                      << "--screenshot=" + shot << QUrl::fromLocalFile(page).toString(),
                  Readers.path());
        return QImage(shot);
    }

    // The sheet as LibreOffice reads it, as CSV rows; texts come in double
    // quotes and numbers bare, so the two cannot be taken for each other.
    QStringList SheetRows(const QString &workbook)
    {
        // The .xls and .xlsx of one workbook both convert to a CSV with the same base name.
        // Separate folders per suffix keep the two apart.
        const QString folder = Readers.filePath("csv-" + QFileInfo(workbook).suffix());
        // The filter options give comma-separated output with text cells always in double quotes,
        // as the comment above relies on. A profile under Readers keeps the user's own settings
        // out of the conversion.
        RunReader(Program("soffice"),
                  {"-env:UserInstallation=" +
                       QUrl::fromLocalFile(Readers.filePath("libreoffice-profile")).toString(),
                   "--headless", "--convert-to",
                   "csv:Text - txt - csv (StarCalc):44,34,76,1,,0,true", "--outdir", folder,
                   workbook},
                  Readers.path());
        const QString csv = folder + "/" + QFileInfo(workbook).completeBaseName() + ".csv";
        // Empty lines are dropped, so the row counts in the tests count only non-empty lines.
        return QString::fromUtf8(Read(csv)).split('\n', Qt::SkipEmptyParts);
    }

    // gtest builds a new fixture for each test, so each test starts with fresh profiles and
    // outputs.
    QTemporaryDir Readers;
};

// A value that is not an array gives an empty list, and items that are not strings become empty
// strings.
QStringList Texts(const QJsonValue &array)
{
    QStringList texts;
    for (const QJsonValue &value : array.toArray())
        texts << value.toString();
    return texts;
}

// The sample's texts, worked out from examples/sales.txt: months by
// quarter, their totals and the year's.
QStringList SalesCells()
{
    // The cells in page order: title and headers, then for each quarter its heading, three month
    // rows as number and amount, and its total, then the year's rows. That makes 42 cells.
    QStringList cells{"Sales 2024", "Month", "Amount"};
    const QStringList amounts{"1250.40", "980.00",  "1430.75", "1610.20", "1725.00", "1540.90",
                              "1320.10", "1190.55", "1685.30", "1810.00", "2045.65", "2390.80"};
    const QStringList totals{"3,661.15", "4,876.10", "4,195.95", "6,246.45"};
    // Worked example: for quarter index 1, month runs from 3 to 5. That adds "Quarter 2", then
    // "4","1610.20", "5","1725.00", "6","1540.90", then "Quarter total","4,876.10", which is the
    // sum of the three amounts.
    for (int quarter = 0; quarter < 4; ++quarter) {
        cells << QStringLiteral("Quarter %1").arg(quarter + 1);
        for (int month = quarter * 3; month < quarter * 3 + 3; ++month)
            cells << QString::number(month + 1) << amounts[month];
        cells << "Quarter total" << totals[quarter];
    }
    return cells << "Year total"
                 << "18,979.65"
                 << "Months: 12";
}

TEST_F(E2eExportReaders, ChromiumShowsTheSampleWithEveryPicture)
{
    if (Program("chromium").isEmpty())
        GTEST_SKIP() << "chromium is not installed (scripts/install-deps installs it)";
    const QString page = Out("sales.htm");
    const ProgramRun run =
        Fscview({FSC_SOURCE_DIR "/examples/sales.dtt", "-exporttofile=" + page, "-closewhendone"});
    ASSERT_EQ(run.ExitCode, 0) << run.StandardError.toStdString();
    const QJsonObject view = PageView(page);
    EXPECT_EQ(Texts(view["cells"]), SalesCells());
    EXPECT_EQ(view["title"].toString(), "Sales 2024");
    EXPECT_EQ(view["pictures"].toInt(), 2) << "the logo and the rule under the title";
    // Every picture must have a natural width, so a broken picture path fails here even when the
    // count of img elements is right.
    EXPECT_EQ(view["loaded"].toInt(), view["pictures"].toInt());

    const QImage shot = Screenshot(page);
    ASSERT_FALSE(shot.isNull());
    // Counts pixels with lightness under 128 on Qt's 0 to 255 scale. More than 2000 of them shows
    // that text and pictures were drawn, not a blank window.
    int inked = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            inked += shot.pixelColor(x, y).lightness() < 128;
    EXPECT_GT(inked, 2000) << "the texts and pictures show";

    // A second export into the same folder keeps the first one's pictures.
    const QString second = Out("sales-again.htm");
    ASSERT_EQ(
        Fscview({FSC_SOURCE_DIR "/examples/sales.dtt", "-exporttofile=" + second, "-closewhendone"})
            .ExitCode,
        0);
    // Reading the first page again after the second export checks that the second run left the
    // first page's pictures loadable.
    EXPECT_EQ(PageView(page)["loaded"].toInt(), 2);
    EXPECT_EQ(PageView(second)["loaded"].toInt(), 2);
}

TEST_F(E2eExportReaders, TextsThatLookLikeMarkupShowAsText)
{
    if (Program("chromium").isEmpty())
        GTEST_SKIP() << "chromium is not installed (scripts/install-deps installs it)";
    const QString page = Out("markup.htm");
    const ProgramRun run =
        Fscview({Fixtures + "markup.dtt", "-exporttofile=" + page, "-closewhendone"});
    ASSERT_EQ(run.ExitCode, 0) << run.StandardError.toStdString();
    const QJsonObject view = PageView(page);
    // The cells come from innerText, so they match the source texts only if the export escaped
    // them. A tag that got through would become an element and drop out of the text.
    EXPECT_EQ(Texts(view["cells"]),
              (QStringList{"<script>document.title=\"label\"</script>", "Tom said \"hi\" & left",
                           "Click & see",
                           "</td></tr></TABLE><img src=x onerror=\"document.title='img'\">",
                           "A & B < C > D"}));
    EXPECT_EQ(view["title"].toString(), "</TITLE><script>document.title=\"taken\"</script>");
    // Zero scripts, handlers and pictures confirm that no text turned into markup. The img with
    // onerror in the fourth cell stays plain text.
    EXPECT_EQ(view["scripts"].toInt(), 0);
    EXPECT_EQ(view["handlers"].toInt(), 0);
    EXPECT_EQ(view["pictures"].toInt(), 0);
    EXPECT_EQ(Texts(view["links"]), QStringList{"https://example.invalid/?a=1&b=2"})
        << "a javascript: link is dropped, the other keeps its query";
}

TEST_F(E2eExportReaders, LibreOfficeReadsTheCellsAndSumsTheAmounts)
{
    if (Program("soffice").isEmpty())
        GTEST_SKIP() << "LibreOffice is not installed (scripts/install-deps installs it)";
    // SCOPED_TRACE labels each failure with the suffix. A failed ASSERT ends the whole test, so
    // the other format is then not checked.
    for (const QString suffix : {"xls", "xlsx"}) {
        SCOPED_TRACE(suffix.toStdString());
        const QString workbook = Out("sales." + suffix);
        const ProgramRun run = Fscview(
            {FSC_SOURCE_DIR "/examples/sales.dtt", "-exporttofile=" + workbook, "-closewhendone"});
        ASSERT_EQ(run.ExitCode, 0) << run.StandardError.toStdString();
        const QStringList rows = SheetRows(workbook);
        // Title and header make 2 rows, and four quarters of five rows each (heading, three
        // months, total) make 20 more. The year total at index 22 and the months count bring it to
        // 24.
        ASSERT_EQ(rows.size(), 24) << rows.join('\n').toStdString();
        // Numbers come back bare without trailing zeros, so 1250.40 reads 1250.4 and 980.00 reads
        // 980. Texts are quoted, and empty cells leave bare commas.
        EXPECT_EQ(rows.mid(0, 5), (QStringList{"\"Sales 2024\",,", "\"Month\",,\"Amount\"",
                                               "\"Quarter 1\",,", ",1,1250.4", ",2,980"}));
        EXPECT_EQ(rows[6], ",\"Quarter total\",3661.15");
        // The months' amounts are numbers, and so is the year's total.
        double sum = 0;
        int months = 0;
        for (const QString &row : rows) {
            const QStringList cells = row.split(',');
            // Only month rows have digits alone in the middle cell. Headings and the year rows
            // leave it empty, and the quarter totals put quoted text there.
            if (cells.size() == 3 && QRegularExpression("^\\d+$").match(cells[1]).hasMatch()) {
                bool number = false;
                sum += cells[2].toDouble(&number);
                EXPECT_TRUE(number) << row.toStdString();
                ++months;
            }
        }
        EXPECT_EQ(months, 12);
        EXPECT_EQ(rows[22], "\"Year total\",,18979.65");
        EXPECT_NEAR(sum, 18979.65, 1e-6);
    }
}

TEST_F(E2eExportReaders, LibreOfficeReadsEachKindOfCell)
{
    if (Program("soffice").isEmpty())
        GTEST_SKIP() << "LibreOffice is not installed (scripts/install-deps installs it)";
    // 300 characters, past the 255 the case is named for.
    const QString longText(300, 'x');
    struct Case
    {
        const char *What;
        QString Xls;
        QString Xlsx;
    };
    // cells.txt holds one text a line.
    const Case cases[] = {
        {"letters beyond ASCII: the .xls keeps what its code page holds",
         QString::fromUtf8("\"Gr\xc3\xbc\xc3\x9f"
                           "e \xe2\x82\xac ?\""),
         QString::fromUtf8("\"Gr\xc3\xbc\xc3\x9f"
                           "e \xe2\x82\xac \xce\xa9\"")},
        {"grouped thousands", "1250.4", "1250.4"},
        {"a negative number", "-3.5", "-3.5"},
        {"leading zeros read as a number", "7", "7"},
        {"a date: text in the .xls, a date in the .xlsx", "\"12/13/2026\"", "12/13/2026"},
        {"a formula stays text", "\"=1+1\"", "\"=1+1\""},
        {"a text past 255 characters is whole", '"' + longText + '"', '"' + longText + '"'},
    };
    QStringList xls, xlsx;
    for (const QString suffix : {"xls", "xlsx"}) {
        const QString workbook = Out("cells." + suffix);
        const ProgramRun run =
            Fscview({Fixtures + "cells.dtt", "-exporttofile=" + workbook, "-closewhendone"});
        ASSERT_EQ(run.ExitCode, 0) << run.StandardError.toStdString();
        (suffix == "xls" ? xls : xlsx) = SheetRows(workbook);
        // Only the .xls run is expected to report a character it cannot hold, matching the first
        // case, whose .xls text differs from the .xlsx.
        if (suffix == "xls")
            EXPECT_TRUE(run.StandardError.contains("1 character"))
                << run.StandardError.toStdString();
    }
    // Checking both sizes first keeps the indexing below in range, since a failed ASSERT stops the
    // test before it.
    ASSERT_EQ(xls.size(), std::size(cases)) << xls.join('\n').toStdString();
    ASSERT_EQ(xlsx.size(), std::size(cases)) << xlsx.join('\n').toStdString();
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(xls[i], cases[i].Xls) << cases[i].What;
        EXPECT_EQ(xlsx[i], cases[i].Xlsx) << cases[i].What;
    }
}

} // namespace
