// Loading templates: recovery per block, the error list, version rules,
// legacy colours, old line numbers, host aborts and broken files.
#include "model/colors.h"
#include "model/printables.h"
#include "model/trozedazi.h"
#include "platform/errors.h"
#include "platform/input_limits.h"
#include "printers.h"
#include "template_helpers.h"
#include "templates/templatereader.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

// A minimal report block with engine version 3.0.0.6. In the tests below this version loads with
// no abort message and counts parser error lines from the start of the failing block.
const QString ModernReport = QStringLiteral("object TROZedazi\n"
                                            "  Description = 'test'\n"
                                            "  EngineVersion = '3.0.0.6'\n"
                                            "end\n");

QString Label(const QString &name, const QString &lines = QString())
{
    // The label's Text repeats its name. Extra property lines go just before "end", so each must
    // end in its own newline.
    return QStringLiteral("object %1: TKZLabel\n  Text = '%1'\n%2end\n").arg(name, lines);
}

// A 3 x 2 bitmap of 24-bit pixels whose header gives the width as widthHex.
QString Picture(const QString &name, const char *widthHex, const char *heightHex = "02000000")
{
    // The hex digits form one Bitmap.Data value split over three lines inside braces. Only the
    // width and height fields vary, so a case can make the header disagree with the pixel bytes
    // that follow.
    return QStringLiteral("object ") + name +
           QStringLiteral(": TKZImage\n  Bitmap.Data = {\n"
                          "    4E000000424D4E000000000000003600000028000000") +
           QLatin1String(widthHex) + QLatin1String(heightHex) +
           QStringLiteral("0100\n"
                          "    18000000000018000000130B0000130B00000000000000000000FFFFFF000000\n"
                          "    808080000000FF000000FF000000FF000000}\nend\n");
}

TKZPrintable *Find(const TROZedazi &report, const QString &name)
{
    // Looks the name up across the report and its bands. A null result means either no such object
    // or one that is not a TKZPrintable.
    return dynamic_cast<TKZPrintable *>(report.FindReportObject(name));
}

struct ErrorCase
{
    // Passed to SCOPED_TRACE so a failing case names itself.
    const char *what;
    QString text;
    QStringList errors;
    QStringList loaded; // objects that must exist afterwards
};

TEST(TemplateLoad, FaultyBlocksAreReportedAndTheRestLoads)
{
    // Each faulty block gives one message in order, and loading continues with the blocks after
    // it. A bitmap whose header claims more pixels than it holds, or a size whose product
    // overflows, is refused as an invalid value, but the image object stays. A second Label1 is
    // refused, and the first one stays.
    const ErrorCase cases[] = {
        {"unknown property",
         ModernReport +
             BandBlocks(4, Label("Label1") + Label("Label2", QStringLiteral("  Colour = 5\n")) +
                               Label("Label3")),
         {QStringLiteral("Error reading Label2.Colour: Property Colour does not exist")},
         {"Label1", "Label2", "Label3"}},
        {"unknown class",
         ModernReport +
             BandBlocks(4, Label("Label1") +
                               QStringLiteral("object Gauge1: TKZGauge\n  A = 1\nend\n") +
                               Label("Label2")),
         {QStringLiteral("Class TKZGauge not found")},
         {"Label1", "Label2"}},
        {"bad value",
         ModernReport + BandBlocks(2, Label("Label1", QStringLiteral("  FontSize = 'big'\n"))),
         {QStringLiteral("Error reading Label1.FontSize: Invalid property value")},
         {"Label1"}},
        {"bad enumeration in the report block",
         QStringLiteral("object TROZedazi\n  DataSourceType = dstPunchedCards\n"
                        "  EngineVersion = '3.0.0.6'\nend\n") +
             BandBlocks(4, Label("Label1")),
         {QStringLiteral("Error reading DataSourceType: Invalid property value")},
         {"Label1"}},
        {"unknown property of a parameter",
         QStringLiteral("object TROZedazi\n  Parameters = <\n    item\n      Name = 'P'\n"
                        "      Colour = 5\n    end>\nend\n") +
             BandBlocks(4, Label("Label1")),
         {QStringLiteral("Error reading Parameters: Property Colour does not exist")},
         {"Label1"}},
        {"bad type of a parameter",
         QStringLiteral("object TROZedazi\n  Parameters = <\n    item\n"
                        "      DataType = ftPunchedCard\n    end>\nend\n") +
             BandBlocks(4, Label("Label1")),
         {QStringLiteral("Error reading Parameters: Invalid property value")},
         {"Label1"}},
        {"whole bitmap", ModernReport + BandBlocks(4, Picture("Logo", "03000000")), {}, {"Logo"}},
        {"bitmap whose header claims more pixels than it holds",
         ModernReport + BandBlocks(4, Picture("Logo", "00003000")),
         {QStringLiteral("Error reading Logo.Bitmap.Data: Invalid property value")},
         {"Logo"}},
        {"bitmap whose header claims rows times width past 64 bits",
         ModernReport + BandBlocks(4, Picture("Logo", "FFFFFF7F", "FFFFFF7F")),
         {QStringLiteral("Error reading Logo.Bitmap.Data: Invalid property value")},
         {"Logo"}},
        {"duplicate name",
         ModernReport + BandBlocks(4, Label("Label1") + Label("Label1")),
         {QStringLiteral("A component named Label1 already exists")},
         {"Label1"}},
        {"syntax error",
         ModernReport +
             BandBlocks(4, Label("Label1", QStringLiteral("  Left 5\n")) + Label("Label2")),
         {QStringLiteral("'=' expected on line 3")},
         {"Label1", "Label2"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets its own folder and report, so names and errors cannot carry over between
        // cases.
        TemplateFiles files;
        TROZedazi report;
        const QStringList errors =
            LoadInto(report, files.writeText(QStringLiteral("t.dtt"), c.text));
        EXPECT_EQ(errors, c.errors);
        for (const QString &name : c.loaded)
            EXPECT_NE(Find(report, name), nullptr) << name.toStdString();
        // Loading, even with collected faults, must not leave the report marked as modified.
        EXPECT_FALSE(report.Modified());
    }
}

// The line of the file (1 for the first) on which a text first appears.
int LineOf(const QString &text, const QString &part)
{
    return static_cast<int>(text.left(text.indexOf(part)).count(u'\n')) + 1;
}

// What the user is told names the file, the object and the line counted
// from the top of the file, whatever the engine version counts from.
TEST(TemplateLoad, ProblemsNameTheObjectAndTheLineOfTheFile)
{
    struct Case
    {
        const char *what;
        QString text;
        QString marker; // the text on the faulty line
        QString expected;
    };
    const QString oldReport = QStringLiteral("object TROZedazi\n  EngineVersion = '1.5'\nend\n");
    const Case cases[] = {
        {"unknown property",
         ModernReport +
             BandBlocks(4, Label("Label1") + Label("Label2", QStringLiteral("  Colour = 5\n"))),
         "Colour = 5", "t.dtt: Label2: Property Colour does not exist (line %1)"},
        {"bad value",
         ModernReport + BandBlocks(6, Label("Total", QStringLiteral("  FontSize = 'big'\n"))),
         "FontSize", "t.dtt: Total: Invalid property value (line %1)"},
        {"unknown class",
         ModernReport + BandBlocks(4, QStringLiteral("object Gauge1: TKZGauge\n  A = 1\nend\n")),
         "object Gauge1", "t.dtt: Gauge1: Class TKZGauge not found (line %1)"},
        {"syntax error",
         ModernReport + BandBlocks(4, Label("Label1", QStringLiteral("  Left 5\n"))), "Left 5",
         "t.dtt: Label1: '=' expected (line %1)"},
        {"syntax error of an old template",
         oldReport + BandBlocks(4, Label("Label1", QStringLiteral("  Left 5\n"))), "Left 5",
         "t.dtt: Label1: '=' expected (line %1)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TemplateFiles files;
        TROZedazi report;
        QStringList errors;
        std::vector<TemplateProblem> problems;
        const QString path = files.writeText(QStringLiteral("t.dtt"), c.text);
        report.LoadTemplate(path, errors, problems);
        // Each case must give exactly one structured problem and exactly one entry in the plain
        // error list.
        ASSERT_EQ(problems.size(), 1u);
        EXPECT_EQ(errors.size(), 1);
        EXPECT_EQ(TemplateProblemText(path, problems[0]), c.expected.arg(LineOf(c.text, c.marker)));
    }
}

// Templates come from Windows in Windows-1252 and from editors here in
// UTF-8, with or without a mark; each reads with its own characters.
TEST(TemplateLoad, WindowsAndUtf8TemplatesBothKeepTheirCharacters)
{
    const QString cafe = QStringLiteral("Caf\u00e9");
    const QString hello = QStringLiteral("\u041f\u0440\u0438\u0432\u0435\u0442 \u6771\u4eac");
    auto text = [](const QString &label) {
        return ModernReport +
               BandBlocks(
                   4, QStringLiteral("object Label1: TKZLabel\n  Text = '%1'\nend\n").arg(label));
    };
    struct Case
    {
        const char *what;
        QByteArray bytes;
        QString expected;
    };
    // toLatin1 gives the same byte for é as Windows-1252, so the first case is a single-byte file
    // with no mark. The Cyrillic and CJK text fits only the UTF-8 cases.
    const Case cases[] = {
        {"Windows-1252", text(cafe).toLatin1(), cafe},
        {"UTF-8 without a mark", text(hello).toUtf8(), hello},
        {"UTF-8 with a mark", "\xEF\xBB\xBF" + text(hello).toUtf8(), hello},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TemplateFiles files;
        TROZedazi report;
        // Only the path is passed in, so the reader must tell the encoding from the bytes alone,
        // and each variant loads with no errors.
        EXPECT_TRUE(LoadInto(report, files.write(QStringLiteral("t.dtt"), c.bytes)).isEmpty());
        auto *label = dynamic_cast<TKZLabel *>(Find(report, QStringLiteral("Label1")));
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->Text(), c.expected);
    }
}

TEST(TemplateLoad, PropertiesBeforeTheFaultStaySet)
{
    TemplateFiles files;
    TROZedazi report;
    const QString text =
        ModernReport +
        BandBlocks(
            4, Label("Label1", QStringLiteral("  WidthMM = 33s\n  Bogus = 1\n  FontSize = 20\n")));
    LoadInto(report, files.writeText(QStringLiteral("t.dtt"), text));
    auto *label = dynamic_cast<TKZLabel *>(Find(report, QStringLiteral("Label1")));
    ASSERT_NE(label, nullptr);
    // WidthMM before the unknown Bogus line keeps its 33, but FontSize after it stays at 8 instead
    // of 20. Reading a block stops at its first fault rather than skipping only that line.
    EXPECT_FLOAT_EQ(label->WidthMM(), 33.0f);
    EXPECT_EQ(label->FontSize(), 8);
}

TEST(TemplateLoad, BlocksAreFoundWhateverLiesBetweenThem)
{
    TemplateFiles files;
    TROZedazi report;
    // Stray text and a missing band: the band keeps its defaults, the object
    // after the stray text still lands in the band before it.
    QString text = ModernReport + BandBlocks(4, QStringLiteral("garbage here\n") + Label("Label1"));
    // Drops the PageTotalsBand block, so that band is never read from the file.
    text.remove(QStringLiteral("object PageTotalsBand: TKZBand\n  HeightMM = 5s\nend\n"));
    const QStringList errors = LoadInto(report, files.writeText(QStringLiteral("t.dtt"), text));
    // Neither the stray text nor the missing band produces an error.
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    EXPECT_EQ(report.DataBand()->Objects().Count(), 1);
}

struct LineCase
{
    // Text placed before the report block; the header alone can mark the file as old.
    const char *header;
    // An optional EngineVersion line inside the report block; empty means none.
    const char *engineVersion;
    const char *expected;
};

TEST(TemplateLoad, OldTemplatesCountErrorLinesFromTheStartOfTheFile)
{
    // The fourth block (Label1) has its fault on its third line.
    const LineCase cases[] = {
        {"[Report Template]\nReportVersion=15\n", "", "Invalid string constant on line 14"},
        {"", "  EngineVersion = '1.5'\n", "Invalid string constant on line 13"},
        {"\n\n", "  EngineVersion = '1.5'\n", "Invalid string constant on line 15"},
        {"", "  EngineVersion = '3.0.0.6'\n", "Invalid string constant on line 3"},
        {"", "  EngineVersion = '2.0'\n", "Invalid string constant on line 3"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.expected);
        const QString text = QString::fromLatin1(c.header) +
                             QStringLiteral("object TROZedazi\n  Description = 'x'\n") +
                             QString::fromLatin1(c.engineVersion) + QStringLiteral("end\n") +
                             BandBlocks(1, QStringLiteral("object Label1: TKZLabel\n"
                                                          "  WidthMM = 10s\n"
                                                          "  Text = 'open\n"
                                                          "end\n"));
        TemplateFiles files;
        TROZedazi report;
        EXPECT_EQ(LoadInto(report, files.writeText(QStringLiteral("t.dtt"), text)),
                  QStringList{QString::fromLatin1(c.expected)});
    }
}

TEST(TemplateLoad, HeaderVersionMarksAnOldTextTemplate)
{
    TemplateFiles files;
    TROZedazi report;
    const QString text = QStringLiteral("[Report Template]\nReportVersion=14\n\n"
                                        "object TROZedazi\n  Description = 'old'\nend\n") +
                         BandBlocks();
    EXPECT_TRUE(LoadInto(report, files.writeText(QStringLiteral("t.dtt"), text)).isEmpty());
    // The block has no EngineVersion line, yet ReportVersion=14 in the header comes out as engine
    // version 1.1.4. The version parts and the Text format follow from it.
    EXPECT_EQ(report.EngineVersion(), QStringLiteral("1.1.4"));
    EXPECT_EQ(report.MajorVersion(), 1);
    EXPECT_EQ(report.MiniVersion(), 1);
    EXPECT_EQ(report.MicroVersion(), 4);
    EXPECT_EQ(report.Format(), QStringLiteral("Text"));
    EXPECT_EQ(report.Description(), QStringLiteral("old"));
}

struct ColourCase
{
    const char *object;
    // A std::function so the table can hold any of the readers below.
    std::function<QString(TKZPrintable *)> read;
    const char *expected;
};

QString Background(TKZPrintable *o)
{
    return o->BackgroundColor();
}
QString HighlightBackground(TKZPrintable *o)
{
    return o->HighlightBackgroundColor();
}
QString Line(TKZPrintable *o)
{
    return o->LineColor();
}
QString Foreground(TKZPrintable *o)
{
    // The static_cast is used in the table only on Title and Name.
    return static_cast<TKZLabel *>(o)->ForegroundColor();
}
QString HighlightForeground(TKZPrintable *o)
{
    return static_cast<TKZLabel *>(o)->HighlightForegroundColor();
}
QString Brush(TKZPrintable *o)
{
    // BrushColor is a number, not a colour string, so it is compared as its decimal text.
    return QString::number(o->BrushColor());
}

TEST(TemplateLoad, LegacyColourIndexesBecomeColourStrings)
{
    TROZedazi report;
    ASSERT_TRUE(LoadInto(report, TemplateFixture("templates/legacy_colours.dtt")).isEmpty());
    EXPECT_EQ(report.EngineVersion(), QStringLiteral("1.1.5"));
    // String colours come out as "#RRGGBB" text, and Brush stays a number. Name's background stays
    // an empty string, so an unset colour is not filled in by the conversion.
    const ColourCase cases[] = {
        {"Title", Foreground, "#000080"}, {"Title", HighlightForeground, "#0000FF"},
        {"Title", Background, "#FFFFFF"}, {"Title", Line, "#800000"},
        {"Name", Foreground, "#FF0000"},  {"Name", HighlightForeground, "#FF0000"},
        {"Name", Background, ""},         {"Name", HighlightBackground, "#FFFF00"},
        {"Name", Line, "#000000"},        {"Box", Brush, "13"},
        {"Box", Background, "#0000FF"},   {"Box", Line, "#008000"},
        {"Blank", Brush, "16"},           {"Blank", Background, "#FFFFFF"},
    };
    for (const auto &c : cases) {
        TKZPrintable *object = Find(report, QString::fromLatin1(c.object));
        ASSERT_NE(object, nullptr) << c.object;
        EXPECT_EQ(c.read(object), QString::fromLatin1(c.expected)) << c.object << " " << c.expected;
    }
}

TEST(TemplateLoad, LegacyColoursConvertUpToVersionTwoOnly)
{
    const QString objects = QStringLiteral("object Shape1: TKZShape\n  BrushColor = 12\nend\n"
                                           "object Label1: TKZLabel\n  FontColor = 9\nend\n");
    const struct
    {
        const char *version;
        int shapeBrush;
        const char *shapeBackground;
    } cases[] = {{"2.0", 13, "#0000FF"}, {"3.0.0.6", 12, "#0000FF"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.version);
        const QString text = QStringLiteral("object TROZedazi\n  EngineVersion = '%1'\nend\n")
                                 .arg(QLatin1String(c.version)) +
                             BandBlocks(4, objects);
        TemplateFiles files;
        TROZedazi report;
        EXPECT_TRUE(LoadInto(report, files.writeText(QStringLiteral("t.dtt"), text)).isEmpty());
        TKZPrintable *shape = Find(report, QStringLiteral("Shape1"));
        ASSERT_NE(shape, nullptr);
        EXPECT_EQ(shape->BrushColor(), c.shapeBrush);
        EXPECT_EQ(shape->BackgroundColor(), QLatin1String(c.shapeBackground));
        auto *label = dynamic_cast<TKZLabel *>(Find(report, QStringLiteral("Label1")));
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->ForegroundColor(), QStringLiteral("#FF0000"));
    }
}

struct AbortCase
{
    const char *version;
    const char *message; // empty: no message
};

TEST(TemplateLoad, HostAbortKeepsTheReportAndNamesTheVersion)
{
    const AbortCase cases[] = {
        {"0.9", "Abort: Report version is unknown"},
        {"1.3", "Abort: Report version is unknown"},
        {"1.4.0.1", "Abort: Report version is unknown"},
        {"91.0", "Abort: Report version is unknown"},
        {"4.0.0.0", "Abort: Report Version = 4.0.0.0"},
        {"3.0.0.7", "Abort: Report Version = 3.0.0.7"},
        {"3.0.0.6", ""},
        {"1.4", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.version);
        TemplateFiles files;
        TROZedazi report;
        // The report is filled from another template first, so the test can see that an aborted
        // load leaves it as it was.
        ASSERT_TRUE(LoadInto(report, TemplateFixture("templates/plain_list.dtt")).isEmpty());
        QString seenVersion;
        // The hook receives the version read from the file and asks for an abort every time.
        report.OnBeforeLoad = [&seenVersion](TROZedazi &, const QString &version, bool &abort) {
            seenVersion = version;
            abort = true;
        };
        const QString text = QStringLiteral("object TROZedazi\n  EngineVersion = '%1'\nend\n")
                                 .arg(QLatin1String(c.version)) +
                             BandBlocks();
        const QStringList errors = LoadInto(report, files.writeText(QStringLiteral("t.dtt"), text));
        EXPECT_EQ(seenVersion, QLatin1String(c.version));
        const QStringList expected =
            *c.message ? QStringList{QString::fromLatin1(c.message)} : QStringList{};
        EXPECT_EQ(errors, expected);
        // The description and the two data objects are those of plain_list.dtt, so nothing of the
        // aborted template got in.
        EXPECT_EQ(report.Description(), QStringLiteral("A plain list: one name a line"));
        EXPECT_EQ(report.DataBand()->Objects().Count(), 2);
    }
}

TEST(TemplateLoad, HostThatDoesNotAbortSeesTheVersionAndLoadGoesOn)
{
    TROZedazi report;
    QString seen;
    report.OnBeforeLoad = [&seen](TROZedazi &, const QString &version, bool &) { seen = version; };
    EXPECT_TRUE(LoadInto(report, TemplateFixture("templates/fixed_layout_14.dtt")).isEmpty());
    // The binary fixture's version reaches the hook as 1.1.4. Abort is left untouched, so the load
    // goes on and its three data objects arrive.
    EXPECT_EQ(seen, QStringLiteral("1.1.4"));
    EXPECT_EQ(report.DataBand()->Objects().Count(), 3);
}

TEST(TemplateLoad, FixedLayoutTemplateFillsTheReport)
{
    TROZedazi report;
    ASSERT_TRUE(LoadInto(report, TemplateFixture("templates/fixed_layout_14.dtt")).isEmpty());
    EXPECT_EQ(report.EngineVersion(), QStringLiteral("1.1.4"));
    // The fixed-layout file reports Format "Binary", while a header-marked text template reports
    // "Text".
    EXPECT_EQ(report.Format(), QStringLiteral("Binary"));
    EXPECT_EQ(report.DBName(), QStringLiteral("C:\\Data\\Old"));
    EXPECT_EQ(report.DSName(), QStringLiteral("SELECT * FROM Orders"));
    EXPECT_TRUE(report.DrawBool());
    EXPECT_FALSE(report.SelectPrinter());
    EXPECT_FLOAT_EQ(report.LeftMarginMM(), 12.0f);
    EXPECT_FLOAT_EQ(report.TopMarginMM(), 10.0f);
    EXPECT_EQ(report.GroupExpression(), QStringLiteral("CustomerID"));
    EXPECT_EQ(report.Description(), QStringLiteral("Orders by customer"));

    ASSERT_EQ(report.Objects().Count(), 1);
    auto *shape = dynamic_cast<TKZShape *>(report.Objects().At(0));
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(shape->Shape(), 1);
    EXPECT_EQ(shape->BrushColor(), 13);
    EXPECT_EQ(shape->BackgroundColor(), QStringLiteral("#0000FF"));
    EXPECT_EQ(shape->LineColor(), QStringLiteral("#000080"));

    ASSERT_EQ(report.ReportTitleBand()->Objects().Count(), 2);
    auto *title = dynamic_cast<TKZLabel *>(report.ReportTitleBand()->Objects().At(0));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->ClassName(), QStringLiteral("TKZLabel"));
    EXPECT_TRUE(title->AlignToParent());
    EXPECT_EQ(title->ForegroundColor(), QStringLiteral("#000080"));
    EXPECT_EQ(title->FontName(), QStringLiteral("Times New Roman"));
    const int bandWidth = report.WidthPix() - report.LeftMarginPix() - report.RightMarginPix();
    // An AlignToParent title is centred in the band width between the margins: half the band width
    // minus half its own width, both halves cut by integer division.
    EXPECT_EQ(title->LeftPix(), bandWidth / 2 - title->WidthPix() / 2);
    auto *picture = dynamic_cast<TKZImage *>(report.ReportTitleBand()->Objects().At(1));
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->Bitmap().size(), QSize(2, 2));
    EXPECT_TRUE(picture->Stretch());
    // For a loaded bitmap, Source gives its size as "(w x h)".
    EXPECT_EQ(picture->Source(), QStringLiteral("(2 x 2)"));

    const TKZObjectList &data = report.DataBand()->Objects();
    ASSERT_EQ(data.Count(), 3);
    EXPECT_EQ(data.At(0)->ClassName(), QStringLiteral("TKZDBText"));
    EXPECT_EQ(data.At(0)->Frame(), 15);
    auto *sum = dynamic_cast<TKZExpression *>(data.At(1));
    ASSERT_NE(sum, nullptr);
    EXPECT_EQ(sum->CalcType(), 2);
    EXPECT_EQ(sum->Text(), QStringLiteral("SUM(Amount)"));
    EXPECT_EQ(sum->ForegroundColor(), QStringLiteral("#FF0000"));
    EXPECT_EQ(sum->BackgroundColor(), QStringLiteral("#008000"));
    auto *field = dynamic_cast<TKZImage *>(data.At(2));
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->SourceType(), 1);
    EXPECT_TRUE(field->Center());
    EXPECT_EQ(field->Source(), QStringLiteral("Photo"));

    EXPECT_TRUE(report.DataBand()->AutoStretch());
    EXPECT_TRUE(report.ReportTitleBand()->Visible());
    EXPECT_FALSE(report.GroupHeaderBand()->Visible());
    EXPECT_FLOAT_EQ(report.ReportTitleBand()->HeightMM(), 12.0f);
    // These are the flags that the no-trailer fixture, tested below, must leave untouched.
    EXPECT_TRUE(report.GroupHeaderBand()->ForceNewPage());
    EXPECT_FALSE(report.ReportTitleBand()->OnLastPage());
    EXPECT_TRUE(report.PageFooterBand()->OnLastPage());
}

// A crafted right margin of 3e38 mm once overflowed the aligned title's
// arithmetic (left margin + right margin in int); margins, positions and sizes
// are now held to plausible page values wherever they come from.
TEST(TemplateLoad, ImplausibleGeometryIsClampedToThePage)
{
    TROZedazi report;
    ASSERT_TRUE(LoadInto(report, TemplateFixture("broken/huge_margin_aligned.dtt")).isEmpty());
    // Clamping works in both directions: the right margin stops at +MaxPageMM and the bottom
    // margin at -MaxPageMM.
    EXPECT_FLOAT_EQ(report.RightMarginMM(), static_cast<float>(MaxPageMM));
    EXPECT_FLOAT_EQ(report.BottomMarginMM(), static_cast<float>(-MaxPageMM));
    auto *title = dynamic_cast<TKZLabel *>(report.ReportTitleBand()->Objects().At(0));
    ASSERT_NE(title, nullptr);
    // Computed in 64 bits so the expected value does not depend on the engine's own int
    // arithmetic.
    const int64_t bandWidth =
        int64_t{report.WidthPix()} - report.LeftMarginPix() - report.RightMarginPix();
    EXPECT_EQ(title->LeftPix(), bandWidth / 2 - title->WidthPix() / 2);

    TemplateFiles files;
    TROZedazi text;
    LoadInto(text,
             files.writeText(
                 QStringLiteral("t.dtt"),
                 ModernReport +
                     BandBlocks(4, Label("Far", QStringLiteral("  LeftMM = 123456789.0s\n"
                                                               "  WidthMM = -5s\n"
                                                               "  TopMM = -123456789.0s\n")))));
    auto *far = Find(text, QStringLiteral("Far"));
    ASSERT_NE(far, nullptr);
    // LeftMM 123456789 is held to MaxPageMM, TopMM -123456789 to -MaxPageMM, and a negative width
    // gives 0 pixels. The left pixel position then stays below 2^20.
    EXPECT_FLOAT_EQ(far->LeftMM(), static_cast<float>(MaxPageMM));
    EXPECT_FLOAT_EQ(far->TopMM(), static_cast<float>(-MaxPageMM));
    EXPECT_EQ(far->WidthPix(), 0);
    EXPECT_LT(far->LeftPix(), 1 << 20);
}

TEST(TemplateLoad, FixedLayoutWithoutTrailerLeavesThoseBandFlagsAlone)
{
    TROZedazi report;
    // These flags are set before loading and must survive a fixed-layout file that lacks the
    // trailing section.
    report.GroupHeaderBand()->SetForceNewPage(true);
    report.DataBand()->SetOnLastPage(false);
    ASSERT_TRUE(
        LoadInto(report, TemplateFixture("templates/fixed_layout_no_trailer.dtt")).isEmpty());
    EXPECT_TRUE(report.GroupHeaderBand()->ForceNewPage());
    EXPECT_FALSE(report.DataBand()->OnLastPage());
    EXPECT_EQ(report.DataBand()->Objects().Count(), 3);
}

TEST(TemplateLoad, HandMadeComponentStreamTemplate)
{
    TROZedazi report;
    ASSERT_TRUE(LoadInto(report, TemplateFixture("templates/handmade_stream.dtt")).isEmpty());
    // The en dash lies outside Latin-1, so the description must keep a character no single-byte
    // page holds.
    EXPECT_EQ(report.Description(),
              QStringLiteral("Hand-made stream \u2013 every value tag we read"));
    EXPECT_EQ(report.DataSourceType(), dstList);
    EXPECT_EQ(report.Columns(), 2);
    EXPECT_EQ(report.Format(), QStringLiteral("Binary"));
    ASSERT_EQ(report.Parameters().Count(), 1);
    EXPECT_EQ(report.Parameters()[0]->Name(), QStringLiteral("Region"));
    EXPECT_FALSE(report.Parameters()[0]->ValuePrompt());
    ASSERT_EQ(report.Objects().Count(), 1);
    EXPECT_EQ(report.Objects().At(0)->Name(), QStringLiteral("Watermark"));
    auto *item = dynamic_cast<TKZDBText *>(report.DataBand()->Objects().At(0));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->TextAngle(), 300);
    EXPECT_EQ(item->OnPrint(), QString(300, QLatin1Char('x')));
    EXPECT_EQ(report.PageFooterBand()->Objects().Count(), 1);
}

struct BrokenCase
{
    const char *file;
    // When true, LoadTemplate must throw EngineError with InvalidFileStructure, and the errors
    // field is not used.
    bool raises;
    QStringList errors; // when it does not raise
};

TEST(TemplateLoad, BrokenFilesFailCleanly)
{
    const QString invalid = KzrText::InvalidFileStructure;
    // wrong_signature gives the same InvalidFileStructure text, but as an entry in the list and
    // not as an exception.
    const BrokenCase cases[] = {
        {"nine_bytes.dtt", true, {}},
        {"version_too_large.dtt", true, {}},
        {"stream_truncated.dtt", true, {}},
        {"fixed_layout_truncated.dtt", true, {}},
        {"impossible_length.dtt", true, {}},
        {"impossible_count.dtt", true, {}},
        {"wrong_signature.dtt", false, {invalid}},
        {"unknown_class_stream.dtt", false, {QStringLiteral("Class TKZGauge not found")}},
        {"label_unknown_property.dtt",
         false,
         {QStringLiteral("Error reading Label2.Caption: Property Caption does not exist")}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        TROZedazi report;
        QStringList errors;
        const QString path = TemplateFixture(QStringLiteral("broken/") + QLatin1String(c.file));
        ASSERT_TRUE(QFile::exists(path));
        if (c.raises) {
            try {
                report.LoadTemplate(path, errors);
                ADD_FAILURE() << "no exception";
            } catch (const EngineError &e) {
                // Every throwing fixture reports the same text, whatever part of its structure is
                // wrong.
                EXPECT_EQ(e.message(), invalid);
            }
            // The lock count must be back at 0 after the throw, so the load releases its lock on
            // the way out.
            EXPECT_EQ(report.LockCount(), 0);
        } else {
            report.LoadTemplate(path, errors);
            EXPECT_EQ(errors, c.errors);
        }
    }
}

// Inputs far past any real template end the whole load at once with a clear
// message, even though other faults are collected and skipped.
TEST(TemplateLoad, HostileSizesAreRefusedWithTheirLimit)
{
    QString manyObjects = ModernReport + BandBlocks();
    // i runs up to MaxTemplateObjects inclusive, which adds MaxTemplateObjects + 1 label blocks on
    // top of the band blocks.
    for (int i = 0; i <= InputLimits::MaxTemplateObjects; ++i)
        manyObjects += QStringLiteral("object L%1: TKZLabel\nend\n").arg(i);
    // Each piece is just over half the limit. Either piece alone fits, but the two joined by '+'
    // exceed it, so the check applies to the joined text.
    const QString longPiece = QString(InputLimits::MaxPropertyTextChars / 2 + 1, QLatin1Char('x'));
    const QString longText =
        ModernReport +
        BandBlocks(4,
                   Label("Long", QStringLiteral("  OnPrint = '%1' +\n    '%1'\n").arg(longPiece)));
    // A valid template followed by MaxTemplateBytes spaces, so the file goes past the size limit
    // only through the padding.
    QByteArray huge = (ModernReport + BandBlocks()).toLatin1();
    huge += QByteArray(InputLimits::MaxTemplateBytes, ' ');
    struct Case
    {
        const char *what;
        QByteArray bytes;
        QString message;
    };
    const Case cases[] = {
        {"template size", huge, InputLimits::TemplateTooLarge()},
        {"object count", manyObjects.toLatin1(), InputLimits::TooManyObjects()},
        {"one property's text", longText.toLatin1(), InputLimits::PropertyTextTooLong(4)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        TemplateFiles files;
        TROZedazi report;
        QStringList errors;
        try {
            report.LoadTemplate(files.write(QStringLiteral("t.dtt"), c.bytes), errors);
            ADD_FAILURE() << "no exception";
        } catch (const LimitExceeded &e) {
            // These limits throw LimitExceeded instead of being collected like other faults, and
            // the lock is still released.
            EXPECT_EQ(e.message(), c.message);
        }
        EXPECT_EQ(report.LockCount(), 0);
    }
}

// Each object's name was once checked against every other object, which made
// loading many objects quadratic; the names now go through an index, which
// must still find duplicates, free names and band names as before.
TEST(TemplateLoad, NamesStayUniqueThroughTheIndex)
{
    TemplateFiles files;
    TROZedazi report;
    // Unnamed objects get numbered names taken from the class: Label1, Label3 (Label2 is taken)
    // and Shape1. "label1" clashes with Label1 without regard to case, and "DataBand" clashes with
    // a band. Both are reported, and their objects stay under the next free names, Label4 and
    // Label5.
    const QString text =
        ModernReport +
        BandBlocks(4, QStringLiteral("object TKZLabel\nend\n") + Label("Label2") +
                          QStringLiteral("object TKZLabel\nend\n") + Label("label1") +
                          Label("DataBand") + QStringLiteral("object TKZShape\nend\n"));
    const QStringList errors = LoadInto(report, files.writeText(QStringLiteral("t.dtt"), text));
    EXPECT_EQ(errors, (QStringList{QStringLiteral("A component named label1 already exists"),
                                   QStringLiteral("A component named DataBand already exists")}));
    QStringList names;
    for (const auto &object : report.DataBand()->Objects())
        names << object->Name();
    EXPECT_EQ(names, (QStringList{"Label1", "Label2", "Label3", "Label4", "Label5", "Shape1"}));
}

// A report that already holds a template loads the next one with the same
// names: the objects it throws away must leave the name index with them.
TEST(TemplateLoad, LoadingAgainGivesTheSameNames)
{
    // Report-level objects first, then each band's in band order, so two reports compare as one
    // list.
    const auto names = [](const TROZedazi &report) {
        QStringList all;
        for (const auto &object : report.Objects())
            all << object->Name();
        for (int i = 0; i < BandCount; ++i)
            for (const auto &object : report.Bands(i)->Objects())
                all << object->Name();
        return all;
    };
    for (const char *fixture : {"templates/fixed_layout_14.dtt", "templates/handmade_stream.dtt",
                                "templates/grouped_totals.dtt"}) {
        SCOPED_TRACE(fixture);
        TROZedazi fresh, reused;
        ASSERT_TRUE(LoadInto(fresh, TemplateFixture(fixture)).isEmpty());
        ASSERT_TRUE(LoadInto(reused, TemplateFixture("templates/pictures_shapes.dtt")).isEmpty());
        // The second load discards the pictures_shapes.dtt objects. Names left behind in the index
        // would make generated names differ from those in the fresh report.
        EXPECT_TRUE(LoadInto(reused, TemplateFixture(fixture)).isEmpty());
        EXPECT_EQ(names(reused), names(fresh));
    }
}

TEST(TemplateLoad, UnknownClassInAStreamSkipsOnlyThatObject)
{
    TROZedazi report;
    LoadInto(report, TemplateFixture("broken/unknown_class_stream.dtt"));
    // Four of the five objects load, and the one after the unknown class keeps its name Fifth, so
    // reading resumes at the next object.
    ASSERT_EQ(report.Objects().Count(), 4);
    EXPECT_EQ(report.Objects().At(3)->Name(), QStringLiteral("Fifth"));
}

TEST(TemplateLoad, MissingFileRaises)
{
    TROZedazi report;
    QStringList errors;
    EXPECT_THROW(report.LoadTemplate(QStringLiteral("/nonexistent/x.dtt"), errors), EngineError);
    // A missing file throws EngineError and still leaves the lock count at zero.
    EXPECT_EQ(report.LockCount(), 0);
}

} // namespace
