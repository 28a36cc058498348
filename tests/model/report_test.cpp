// The report's life cycle: a new report, naming, drawing order, change
// notification, defaults, clearing, copying, version numbers and parameters.
#include "expr/aggregates.h"
#include "model/class_registry.h"
#include "model/engine_state.h"
#include "model/printables.h"
#include "model/screen.h"
#include "model/trozedazi.h"
#include "platform/errors.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// A new report owns one band per index. Each band is owned directly by the report and has no
// parent object.
TEST(Report, NewReportHasThirteenBandsWithTheirDefaults)
{
    TROZedazi report;
    const int defaultHeight = ScreenMetrics::DefaultBandHeightPix();
    // Band i must report index i and the component name for i, so the report's band array and the
    // index constants agree.
    for (int i = 0; i < BandCount; ++i) {
        TKZBand *band = report.Bands(i);
        EXPECT_EQ(band->BandIndex(), i);
        EXPECT_EQ(band->OwnReport(), &report);
        EXPECT_EQ(band->Owner(), nullptr);
        EXPECT_EQ(band->Name(), TKZBand::ComponentName(i));
        // Only the report title, column header, data and page footer bands start visible, and only
        // the data band stretches.
        const bool visible =
            i == biReportTitle || i == biColumnHeader || i == biData || i == biPageFooter;
        EXPECT_EQ(band->Visible(), visible) << band->Name().toStdString();
        EXPECT_EQ(band->AutoStretch(), i == biData);
        // Every band prints on the first page except the page header, and on the last page except
        // the report title.
        EXPECT_EQ(band->OnFirstPage(), i != biPageHeader);
        EXPECT_EQ(band->OnLastPage(), i != biReportTitle);
        // The report title starts 2 mm taller than the rest. Every band's height in millimetres is
        // the default pixel height divided by pixels per millimetre.
        const double extra = i == biReportTitle ? 2.0 : 0.0;
        EXPECT_NEAR(band->HeightMM(), defaultHeight / report.ScreenPixInMMy() + extra, 1e-4);
    }
    EXPECT_EQ(report.PageHeaderBand()->Name(), QStringLiteral("PageHeaderBand"));
    EXPECT_EQ(report.SubGroup2TotalsBand()->Name(), QStringLiteral("SubGroup2TotalsBand"));
    // Captions count groups from 1, so the band at biSubGroup1Header is captioned as group 2.
    EXPECT_EQ(TKZBand::Caption(biSubGroup1Header), QStringLiteral("Group 2 header"));
    EXPECT_EQ(report.Bands(biData)->HeightPix(), defaultHeight);
    EXPECT_EQ(report.LeftMarginMM(), 14.0f);
    EXPECT_EQ(report.BottomMarginMM(), 14.0f);
    // Margin pixels come from millimetres at screen resolution. At 96 dpi, 14 / 25.4 * 96 is about
    // 52.9, which rounds to 53.
    EXPECT_EQ(report.LeftMarginPix(), 53);
    EXPECT_EQ(report.EngineVersion(), QStringLiteral("3.0.0.6"));
    EXPECT_EQ(report.MajorVersion(), 3);
    EXPECT_EQ(report.NanoVersion(), 6);
    EXPECT_EQ(report.WidthPix(), ScreenMetrics::DefaultPageSizePix().width());
    // Nothing marks a new report as edited, shown, previewed or static.
    EXPECT_FALSE(report.Modified());
    EXPECT_FALSE(report.Visible);
    EXPECT_FALSE(report.InPreview);
    EXPECT_FALSE(report.Static);
}

TEST(Report, NamesObjectsWithTheFirstFreeNumber)
{
    TROZedazi report;
    TKZLabel *first = CreatePrintable<TKZLabel>(report.DataBand());
    TKZLabel *second = CreatePrintable<TKZLabel>(&report);
    // The data-band label and the page-level label share one numbering, so names are unique across
    // the whole report, not per band.
    EXPECT_EQ(first->Name(), QStringLiteral("Label1"));
    EXPECT_EQ(second->Name(), QStringLiteral("Label2"));
    // Removing Label1 frees number 1. The next label takes the lowest free number even though
    // Label2 still exists.
    report.DataBand()->Objects().Remove(first);
    EXPECT_EQ(CreatePrintable<TKZLabel>(report.TotalsBand())->Name(), QStringLiteral("Label1"));
    // Each class numbers its own prefix, so the first data text is DBText1 whatever labels exist.
    EXPECT_EQ(CreatePrintable<TKZDBText>(report.DataBand())->Name(), QStringLiteral("DBText1"));

    // Renaming the page label to a lower-case expression1 takes number 1 from the Expression
    // prefix, so the new expression becomes Expression2.
    second->SetName(QStringLiteral("expression1"));
    EXPECT_EQ(CreatePrintable<TKZExpression>(report.DataBand())->Name(),
              QStringLiteral("Expression2"))
        << "names compare without case";
}

TEST(Report, FindsObjectsAndBandsByName)
{
    TROZedazi report;
    TKZLabel *inBand = CreatePrintable<TKZLabel>(report.TotalsBand());
    TKZShape *onPage = CreatePrintable<TKZShape>(&report);
    // Lookup ignores case and searches band objects, page-level objects and the bands themselves.
    // An unknown name gives nullptr.
    EXPECT_EQ(report.FindReportObject(QStringLiteral("LABEL1")), inBand);
    EXPECT_EQ(report.FindReportObject(QStringLiteral("shape1")), onPage);
    EXPECT_EQ(report.FindReportObject(QStringLiteral("databand")), report.DataBand());
    EXPECT_EQ(report.FindReportObject(QStringLiteral("Nothing1")), nullptr);
}

// A band's objects list is its drawing order, and SetZOrder moves an object to an index clamped to
// that list.
TEST(Report, SetZOrderClampsAndMarksModified)
{
    TROZedazi report;
    TKZBand *band = report.DataBand();
    TKZLabel *a = CreatePrintable<TKZLabel>(band);
    TKZLabel *b = CreatePrintable<TKZLabel>(band);
    TKZLabel *c = CreatePrintable<TKZLabel>(band);
    report.SetModified(false);
    // Moving an object to the position it already has is not an edit.
    a->SetZOrder(0);
    EXPECT_FALSE(report.Modified()) << "already there";
    // 99 is past the end of three objects, so a lands at index 2 and b and c each shift down one
    // place.
    a->SetZOrder(99);
    EXPECT_EQ(band->Objects().At(0), b);
    EXPECT_EQ(band->Objects().At(1), c);
    EXPECT_EQ(band->Objects().At(2), a);
    EXPECT_TRUE(report.Modified());
    // A negative order clamps to index 0.
    a->SetZOrder(-4);
    EXPECT_EQ(band->Objects().At(0), a);
}

TEST(Report, OnChangeFiresOnModifiedChangesOutsideUpdates)
{
    TROZedazi report;
    int calls = 0;
    // The counter records every notification the report sends.
    report.OnChange = [&calls](TROZedazi &) { ++calls; };
    // The first edit turns Modified from false to true and notifies. The second edit finds it
    // already true.
    report.SetDescription(QStringLiteral("x"));
    report.SetAuthor(QStringLiteral("y"));
    EXPECT_EQ(calls, 1) << "only the change of Modified itself notifies";
    // Setting the same description again leaves Modified true, so only SetModified(false) flips it
    // and gives the second call.
    report.SetDescription(QStringLiteral("x"));
    report.SetModified(false);
    EXPECT_EQ(calls, 2);

    // Two BeginUpdate calls need two EndUpdate calls before notifications flow again. Edits made
    // in between still change Modified but stay silent.
    report.BeginUpdate();
    report.BeginUpdate();
    report.SetAuthor(QStringLiteral("z"));
    report.EndUpdate();
    report.SetModified(false);
    EXPECT_EQ(calls, 2) << "still locked once";
    // Ending the update sends no catch-up notification: the flip to true below is the third call,
    // not the fourth.
    report.EndUpdate();
    report.EndUpdate();
    EXPECT_EQ(report.LockCount(), 0) << "never below zero";
    report.SetModified(true);
    EXPECT_EQ(calls, 3);
}

TEST(Report, SettersClampAndNormalise)
{
    TROZedazi report;
    // Format names match without case and are stored in their canonical spelling. An unknown name
    // such as Bin falls back to Text.
    report.SetFormat(QStringLiteral("binary"));
    EXPECT_EQ(report.Format(), QStringLiteral("Binary"));
    report.SetFormat(QStringLiteral("Bin"));
    EXPECT_EQ(report.Format(), QStringLiteral("Text"));
    // A column count below 1 is raised to 1.
    report.SetColumns(-3);
    EXPECT_EQ(report.Columns(), 1);

    TKZLabel *label = CreatePrintable<TKZLabel>(report.DataBand());
    label->SetHyperLinkType(2);
    EXPECT_EQ(label->HyperLinkType(), 2);
    // A link type out of the accepted range resets to 0 rather than keeping the earlier 2.
    label->SetHyperLinkType(3);
    EXPECT_EQ(label->HyperLinkType(), 0);
    report.DataBand()->SetHyperLinkType(1);
    EXPECT_EQ(report.DataBand()->HyperLinkType(), 0) << "bands never link";

    // Stretch and Autosize exclude each other on images: turning one on turns the other off.
    TKZImage *image = CreatePrintable<TKZImage>(report.DataBand());
    image->SetStretch(true);
    image->SetAutosize(true);
    EXPECT_FALSE(image->Stretch());
    image->SetStretch(true);
    EXPECT_FALSE(image->Autosize());
    TKZFileIcon *icon = CreatePrintable<TKZFileIcon>(report.DataBand());
    // Source type 0 is not kept; the icon ends with source type 3 and icon index -1.
    icon->SetSourceType(0);
    EXPECT_EQ(icon->SourceType(), 3);
    EXPECT_EQ(icon->IconIndex(), -1);
}

TEST(Report, AssignPicNamesThePictureBySize)
{
    TROZedazi report;
    TKZImage *image = CreatePrintable<TKZImage>(report.DataBand());
    // The source text records the picture's width and height, here 7 by 3.
    QImage picture(7, 3, QImage::Format_RGB32);
    image->AssignPic(picture);
    EXPECT_EQ(image->Source(), QStringLiteral("(7 x 3)"));
    EXPECT_EQ(image->Bitmap().size(), QSize(7, 3));
    // A null picture clears both the source text and the bitmap.
    image->AssignPic(QImage());
    EXPECT_TRUE(image->Source().isEmpty());
    EXPECT_TRUE(image->Bitmap().isNull());
}

TEST(Report, ParsesEngineVersions)
{
    struct Case
    {
        const char *text;
        std::array<int32_t, 4> expected;
    };
    // As the table shows, parts are split on dots and a non-numeric middle part gives 0. A lone or
    // unreadable first part leaves the major number at 1, and with five parts the fourth reads as
    // 0.
    const Case cases[] = {
        {"3.0.0.6", {3, 0, 0, 6}},   {"2.1", {2, 1, 0, 0}}, {"5", {1, 0, 0, 0}},
        {"3.1.2.9.9", {3, 1, 2, 0}}, {"", {1, 0, 0, 0}},    {"x.2", {1, 2, 0, 0}},
        {"4.a.3", {4, 0, 3, 0}},     {"1.", {1, 0, 0, 0}},  {"2.1.2.0", {2, 1, 2, 0}},
    };
    for (const Case &c : cases) {
        // Each case gets a fresh report, so no parts carry over from the previous string.
        TROZedazi report;
        report.SetEngineVersion(QString::fromLatin1(c.text));
        const std::array<int32_t, 4> got = {report.MajorVersion(), report.MiniVersion(),
                                            report.MicroVersion(), report.NanoVersion()};
        EXPECT_EQ(got, c.expected) << '"' << c.text << '"';
    }
}

TEST(Report, SetToDefaultsKeepsMarginsAndResetsTheRest)
{
    TROZedazi report;
    report.SetLeftMarginMM(20);
    report.SetTopMarginMM(20);
    report.SetColumns(4);
    report.SetDocTitle(QStringLiteral("Mine"));
    report.SetEngineVersion(QStringLiteral("2.0"));
    report.StaticPassword = QStringLiteral("secret");
    report.Parameters().AddItem(QStringLiteral("p"), QString(), QStringLiteral("1"), false, true,
                                3);
    report.DataList = QStringList{QStringLiteral("a")};
    // SetToDefaults keeps the 20 mm margins. It brings columns, title, engine version, static
    // password, parameters and data list back to their new-report values.
    report.SetToDefaults();
    EXPECT_EQ(report.LeftMarginMM(), 20.0f);
    EXPECT_EQ(report.TopMarginMM(), 20.0f);
    EXPECT_EQ(report.Columns(), 1);
    EXPECT_EQ(report.DocTitle(), QStringLiteral("roZedazi"));
    EXPECT_EQ(report.EngineVersion(), QStringLiteral("3.0.0.6"));
    EXPECT_EQ(report.MajorVersion(), 3);
    EXPECT_TRUE(report.StaticPassword.isEmpty());
    EXPECT_EQ(report.Parameters().Count(), 0);
    // DataList is optional: after the reset it holds no list at all, not an empty one.
    EXPECT_FALSE(report.DataList.has_value());
}

TEST(Report, ClearRemovesObjectsButKeepsBandSettings)
{
    TROZedazi report;
    CreatePrintable<TKZLabel>(&report)->SetSelected(true);
    CreatePrintable<TKZLabel>(report.DataBand());
    report.GroupHeaderBand()->SetVisible(true);
    report.SetDescription(QStringLiteral("d"));
    // Only the selected page label counts; the data label was never selected.
    EXPECT_EQ(report.SelCount(), 1);
    // Modified is cleared first, so the final check shows that Clear itself marks the report as
    // edited.
    report.SetModified(false);
    report.Clear();
    EXPECT_EQ(report.Objects().Count(), 0);
    EXPECT_EQ(report.DataBand()->Objects().Count(), 0);
    EXPECT_EQ(report.SelCount(), 0);
    EXPECT_TRUE(report.Description().isEmpty());
    // Band settings such as visibility survive Clear. Only the objects and report texts such as
    // the description are reset.
    EXPECT_TRUE(report.GroupHeaderBand()->Visible());
    EXPECT_TRUE(report.Modified());
}

// A report counts as empty while it has at most one page-level object, at most one page-footer
// object and nothing in the data band. The one-footer case also has one page object and still
// counts as empty.
TEST(Report, IsEmptyAllowsOnePageObjectAndOneFooterObject)
{
    struct Case
    {
        const char *what;
        int pageObjects;
        int footerObjects;
        int dataObjects;
        bool expected;
    };
    const Case cases[] = {
        {"nothing", 0, 0, 0, true},
        {"one page-level object", 1, 0, 0, true},
        {"two page-level objects", 2, 0, 0, false},
        {"one footer object", 1, 1, 0, true},
        {"two footer objects", 0, 2, 0, false},
        {"a data object", 0, 0, 1, false},
    };
    for (const Case &c : cases) {
        TROZedazi report;
        for (int i = 0; i < c.pageObjects; ++i)
            CreatePrintable<TKZLabel>(&report);
        for (int i = 0; i < c.footerObjects; ++i)
            CreatePrintable<TKZLabel>(report.PageFooterBand());
        for (int i = 0; i < c.dataObjects; ++i)
            CreatePrintable<TKZLabel>(report.DataBand());
        EXPECT_EQ(report.IsEmpty(), c.expected) << c.what;
    }
}

TEST(Report, SelectAllCountsEveryBandAndObject)
{
    TROZedazi report;
    CreatePrintable<TKZLabel>(&report);
    CreatePrintable<TKZLabel>(report.DataBand());
    report.SelectAll();
    // Bands are selectable too, so selecting all counts every band plus the two labels.
    EXPECT_EQ(report.SelCount(), BandCount + 2);
    report.DeSelectAll();
    EXPECT_EQ(report.SelCount(), 0);
}

TEST(Report, LoadContextGivesOwnerlessObjectsTheirPlace)
{
    TROZedazi report;
    // Outside a load, an ownerless object has nowhere to go, so creation gives nullptr.
    EXPECT_EQ(CreateObject(QStringLiteral("TKZLabel"), nullptr), nullptr)
        << "no owner outside a load";
    {
        // The scope sets the loading report and band index, and on exit resets the shared
        // LoadContext, as the checks after the block show.
        LoadContextScope loading(&report, biTotals);
        TKZPrintable *inBand = CreateObject(QStringLiteral("TKZDBText"), nullptr);
        ASSERT_NE(inBand, nullptr);
        EXPECT_EQ(inBand->Owner(), report.TotalsBand());
        EXPECT_EQ(inBand->OwnReport(), &report);
        EXPECT_EQ(inBand->Name(), QStringLiteral("DBText1"));
        // A band index of -1 in the context places the next ownerless object on the page rather
        // than in a band.
        LoadContext().BandIndex = -1;
        TKZPrintable *onPage = CreateObject(QStringLiteral("TKZShape"), nullptr);
        ASSERT_NE(onPage, nullptr);
        EXPECT_TRUE(onPage->IsPageLevel());
    }
    EXPECT_FALSE(LoadContext().Loading);
    EXPECT_EQ(LoadContext().Report, nullptr);
    // An unregistered class name gives nullptr even with a valid owner.
    EXPECT_EQ(CreateObject(QStringLiteral("TKZNothing"), report.DataBand()), nullptr);
}

TEST(Report, AssignCopiesSettingsObjectsAndNames)
{
    TROZedazi source;
    source.SetDescription(QStringLiteral("copied"));
    source.SetDataSourceType(dstList);
    source.SetLeftMarginMM(25);
    source.SetEnableColumns(false);
    source.TemplateFileName = QStringLiteral("/tmp/a.dtt");
    source.Parameters().AddItem(QStringLiteral("Year"), QStringLiteral("Which year?"),
                                QStringLiteral("2024"), false, true, 3);
    source.GroupHeaderBand()->SetVisible(true);
    source.GroupHeaderBand()->SetHeightMM(12);
    TKZLabel *label = CreatePrintable<TKZLabel>(source.GroupHeaderBand());
    label->SetText(QStringLiteral("Title"));
    label->SetName(QStringLiteral("Heading"));
    label->SetLeftMM(7);
    CreatePrintable<TKZShape>(&source)->SetShape(2);
    source.SetModified(false);

    TROZedazi copy;
    // Assign must remove this label that the copy already owns.
    CreatePrintable<TKZLabel>(copy.DataBand());
    copy.Assign(source);
    EXPECT_EQ(copy.Description(), QStringLiteral("copied"));
    EXPECT_EQ(copy.DataSourceType(), dstList);
    EXPECT_EQ(copy.LeftMarginMM(), 25.0f);
    EXPECT_FALSE(copy.EnableColumns());
    EXPECT_EQ(copy.TemplateFileName, QStringLiteral("/tmp/a.dtt"));
    ASSERT_EQ(copy.Parameters().Count(), 1);
    EXPECT_EQ(copy.Parameters()[0]->PromptText(), QStringLiteral("Which year?"));
    EXPECT_EQ(copy.DataBand()->Objects().Count(), 0) << "own objects are replaced";
    EXPECT_TRUE(copy.GroupHeaderBand()->Visible());
    EXPECT_FLOAT_EQ(copy.GroupHeaderBand()->HeightMM(), 12.0f);
    ASSERT_EQ(copy.GroupHeaderBand()->Objects().Count(), 1);
    auto *copied = dynamic_cast<TKZLabel *>(copy.GroupHeaderBand()->Objects().At(0));
    ASSERT_NE(copied, nullptr);
    // Copied objects keep their names instead of being renumbered, and they belong to the copy
    // rather than the source.
    EXPECT_EQ(copied->Name(), QStringLiteral("Heading"));
    EXPECT_EQ(copied->Text(), QStringLiteral("Title"));
    EXPECT_FLOAT_EQ(copied->LeftMM(), 7.0f);
    EXPECT_EQ(copied->OwnReport(), &copy);
    ASSERT_EQ(copy.Objects().Count(), 1);
    EXPECT_EQ(dynamic_cast<TKZShape *>(copy.Objects().At(0))->Shape(), 2);
    // Assign leaves the copy marked unmodified and the load context inactive.
    EXPECT_FALSE(copy.Modified());
    EXPECT_FALSE(LoadContext().Loading);

    // Assigning a band instead of a report changes nothing, so the copied description stays.
    copy.Assign(*source.DataBand());
    EXPECT_EQ(copy.Description(), QStringLiteral("copied")) << "only a report is copied";
}

TEST(Report, ParametersAcceptKnownTypesAndMarkModified)
{
    TROZedazi report;
    TkzParam *param = report.Parameters().AddItem(QStringLiteral("Year"), QString(),
                                                  QStringLiteral("0"), false, true, 0);
    EXPECT_EQ(param->DataType(), 3) << "0 is not a type; the default stays";
    // Each pass resets to 3 first, so a rejected type shows as 3. Types 1 to 7 and 9 to 11 are
    // accepted; -1, 0, 8 and 12 are rejected.
    for (int type = -1; type <= 12; ++type) {
        param->SetDataType(3);
        param->SetDataType(type);
        const bool accepted = (type >= 1 && type <= 7) || (type >= 9 && type <= 11);
        EXPECT_EQ(param->DataType(), accepted ? type : 3) << type;
    }
    // Parameter lookup ignores case and returns -1 for an unknown name.
    EXPECT_EQ(report.Parameters().IndexOf(QStringLiteral("YEAR")), 0);
    EXPECT_EQ(report.Parameters().IndexOf(QStringLiteral("Month")), -1);
    report.SetModified(false);
    param->SetValue(QStringLiteral("2020"));
    EXPECT_TRUE(report.Modified());

    // Switching to dstADO keeps the parameter; switching to a text file drops all of them.
    report.SetDataSourceType(dstADO);
    EXPECT_EQ(report.Parameters().Count(), 1);
    report.SetDataSourceType(dstTextFile);
    EXPECT_EQ(report.Parameters().Count(), 0) << "list kinds have no query parameters";
}

TEST(Report, InitPreparesThePageStoreAndUnloadRemovesIt)
{
    QTemporaryDir dir;
    TROZedazi report;
    report.SetDataSourceType(dstList);
    report.DataList = QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
    TKZLabel *label = CreatePrintable<TKZLabel>(report.DataBand());
    label->SetLeftMM(10);
    report.SetModified(false);

    const QString pageFile = dir.filePath(QStringLiteral("pages.tmp"));
    // The two scale factors are pixels per millimetre across and down. The 10 mm label lands at 20
    // pixels, and the 14 mm margins become 28 and 42.
    report.Init(2.0, 3.0, pageFile);
    // The record count comes from the three-item data list.
    EXPECT_EQ(report.RecordCount, 3);
    EXPECT_EQ(report.CurrentPage, 1);
    EXPECT_TRUE(report.InPreview);
    ASSERT_NE(report.Stream, nullptr);
    EXPECT_TRUE(report.Stream->isWritable());
    EXPECT_TRUE(QFile::exists(pageFile));
    EXPECT_EQ(label->LeftPix(), 20);
    EXPECT_EQ(report.LeftMarginPix(), 28);
    EXPECT_EQ(report.TopMarginPix(), 42);
    EXPECT_FALSE(report.Modified()) << "formatting start is no edit";

    // Unload closes the page stream, leaves preview and deletes the page file that Init created.
    report.Unload();
    EXPECT_FALSE(report.InPreview);
    EXPECT_EQ(report.Stream, nullptr);
    EXPECT_FALSE(QFile::exists(pageFile));
}

TEST(Report, InitOfAStaticReportReadsItsOwnFile)
{
    QTemporaryDir dir;
    const QString staticFile = dir.filePath(QStringLiteral("report.stt"));
    QFile file(staticFile);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("0123456789");
    file.close();

    TROZedazi report;
    // A static report reads its pages from TemplateFileName instead of writing a page file.
    report.Static = true;
    report.TemplateFileName = staticFile;
    report.PageFile = QStringLiteral("left over");
    report.Init(2.0, 2.0, dir.filePath(QStringLiteral("unused.tmp")));
    ASSERT_NE(report.Stream, nullptr);
    EXPECT_TRUE(report.Stream->isReadable());
    // The old PageFile value is cleared, and the page file path passed to Init is never created.
    EXPECT_TRUE(report.PageFile.isEmpty());
    EXPECT_TRUE(report.InPreview);
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("unused.tmp"))));
    report.Unload();
    EXPECT_TRUE(QFile::exists(staticFile)) << "the static file itself stays";
}

TEST(Report, InitFailsWhenThePageFileCannotBeCreated)
{
    TROZedazi report;
    report.SetDataSourceType(dstList);
    // The folder does not exist, so the page file cannot be opened and Init throws EngineError.
    EXPECT_THROW(report.Init(2.0, 2.0, QStringLiteral("/nonexistent-folder/pages.tmp")),
                 EngineError);
}

TEST(Report, FreeTempResourcesDropsTheAggregateCollections)
{
    TROZedazi report;
    report.SummaryStats = std::make_shared<TKZStats>();
    report.Group2Stats = std::make_shared<TKZStats>();
    // Freeing drops the report's hold on the shared aggregate collections, leaving both pointers
    // null.
    report.FreeTempResources();
    EXPECT_EQ(report.SummaryStats, nullptr);
    EXPECT_EQ(report.Group2Stats, nullptr);
}

TEST(Report, DestroyNotifiesFirst)
{
    bool notified = false;
    {
        TROZedazi report;
        CreatePrintable<TKZLabel>(report.DataBand());
        // OnDestroy runs while the report still owns its data label, so the handler sees a count
        // of 1.
        report.OnDestroy = [&notified](TROZedazi &sender) {
            notified = sender.DataBand()->Objects().Count() == 1;
        };
    }
    EXPECT_TRUE(notified);
}

TEST(Report, NamingSkipsOnlyExactNumberedNames)
{
    TROZedazi report;
    // Only names of the exact form prefix plus number count as taken, with case ignored. LABEL3
    // and Label2 take 3 and 2, while Label01, Label1x and Label leave 1 free.
    const char *existing[] = {"Label01", "Label1x", "Label", "Label2", "LABEL3", "Shape1"};
    for (const char *name : existing)
        CreatePrintable<TKZLabel>(report.DataBand())->SetName(QString::fromLatin1(name));
    EXPECT_EQ(report.CompNameCreate(QStringLiteral("Label")), QStringLiteral("Label1"));
    // Once label1 takes 1, numbers 1 to 3 are all taken and the next free one is 4.
    CreatePrintable<TKZLabel>(report.DataBand())->SetName(QStringLiteral("label1"));
    EXPECT_EQ(report.CompNameCreate(QStringLiteral("Label")), QStringLiteral("Label4"));
}

TEST(Report, DestroyingASelectedObjectKeepsSelCount)
{
    TROZedazi report;
    TKZLabel *label = CreatePrintable<TKZLabel>(report.DataBand());
    label->SetSelected(true);
    // Removing a selected object from its band also takes it out of the selection count.
    report.DataBand()->Objects().Remove(label);
    EXPECT_EQ(report.SelCount(), 0);
}

TEST(Report, CopiesAreNotSelected)
{
    TROZedazi source;
    CreatePrintable<TKZLabel>(source.DataBand())->SetSelected(true);
    TROZedazi copy;
    // Assign copies objects without their selection state, so the copy counts none and DeSelectAll
    // has nothing to undo.
    copy.Assign(source);
    EXPECT_EQ(copy.SelCount(), 0);
    EXPECT_FALSE(copy.DataBand()->Objects().At(0)->Selected());
    copy.DeSelectAll();
    EXPECT_EQ(copy.SelCount(), 0);
}

TEST(Report, NewLabelsTakeTheReportFont)
{
    TROZedazi report;
    report.SetFontName(QStringLiteral("Courier New"));
    report.SetFontCharset(238);
    // A new expression takes the report's font name and charset, for its highlight font as well,
    // plus the other defaults shown here.
    TKZExpression *expression = CreatePrintable<TKZExpression>(report.DataBand());
    EXPECT_EQ(expression->FontName(), QStringLiteral("Courier New"));
    EXPECT_EQ(expression->HighlightFontName(), QStringLiteral("Courier New"));
    EXPECT_EQ(expression->FontCharset(), 238);
    EXPECT_EQ(expression->TextIndent(), 2);
    EXPECT_EQ(expression->HighlightFontColor(), 9);
    EXPECT_EQ(expression->HighlightForegroundColor(), QStringLiteral("#FF0000"));
    // A data check box starts unchecked with TRUE as its true condition, while a plain check box
    // starts checked.
    TKZDBCheckbox *box = CreatePrintable<TKZDBCheckbox>(report.DataBand());
    EXPECT_FALSE(box->CheckedValue());
    EXPECT_EQ(box->ConditionTrue(), QStringLiteral("TRUE"));
    EXPECT_TRUE(CreatePrintable<TKZCheckbox>(report.DataBand())->CheckedValue());
}
