// Objects of a report written into its page store, read back, drawn, and
// saved as a static report that reopens without data.
#include "expr/function_library.h"
#include "layout/pagedraw.h"
#include "layout/picturesource.h"
#include "layout/reportstore.h"
#include "layout/staticfile.h"
#include "model/printables.h"
#include "model/trozedazi.h"
#include "platform/canvas.h"
#include "platform/errors.h"
#include "platform/fieldtypes.h"
#include "platform/memory_recordset.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

namespace {

// Anything with gray below 128 counts as ink. DrawPage fills its canvas black first, so a pixel
// the page never paints also counts as dark.
bool Dark(QRgb c)
{
    return qGray(c) < 128;
}

// Gives the smallest rectangle, corners included, that holds every dark pixel inside area, or a
// null QRect when there are none. For QRect(62, 102, 136, 26) it scans x 62..197 and y 102..127.
QRect Ink(const QImage &image, const QRect &area)
{
    // r stays -1 when no dark pixel is found, which is what the return checks.
    int l = INT_MAX, t = INT_MAX, r = -1, b = -1;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (Dark(image.pixel(x, y)))
                l = std::min(l, x), t = std::min(t, y), r = std::max(r, x), b = std::max(b, y);
    return r < 0 ? QRect() : QRect(QPoint(l, t), QPoint(r, b));
}

// Each test gets a fresh temporary directory and report. SetUp gives it one object of each kind,
// some placed on the data band and some on the report itself.
class ReportPagesTest : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    TROZedazi report;

    TKZLabel *label = nullptr;
    TKZShape *shape = nullptr;
    TKZCheckbox *box = nullptr;
    TKZDBCheckbox *dbBox = nullptr;
    TKZImage *image = nullptr;
    TKZBarcode *barcode = nullptr;

    void SetUp() override
    {
        // Margin clearing is off so that objects near the page edge draw; one test turns it on to
        // see the clipping.
        report.SetClearMargins(false);
        label = CreatePrintable<TKZLabel>(report.DataBand());
        label->SetText(QStringLiteral("Hello"));
        // The drawing tests expect this label's text in the right part of its rectangle.
        label->SetAlign(1);
        // The drawing test expects a dark line at the label's left edge from this frame setting.
        label->SetFrame(15);
        label->SetBackgroundColor(QStringLiteral("#FFFF00"));
        shape = CreatePrintable<TKZShape>(&report);
        // The drawing test treats this shape as an ellipse: filled at its centre, white at its
        // corners.
        shape->SetShape(2);
        shape->SetBackgroundColor(QStringLiteral("#0000FF"));
        box = CreatePrintable<TKZCheckbox>(report.DataBand());
        // The data check box has no data behind it, and the drawing test expects it to paint
        // nothing.
        dbBox = CreatePrintable<TKZDBCheckbox>(report.DataBand());
        image = CreatePrintable<TKZImage>(&report);
        // The 4x4 red picture is written into a 20x20 rectangle; the drawing test shows it drawn
        // at its own size, not stretched.
        QImage pic(4, 4, QImage::Format_RGB32);
        pic.fill(Qt::red);
        image->AssignPic(pic);
        barcode = CreatePrintable<TKZBarcode>(&report);
    }

    QString StorePath() const { return dir.filePath(QStringLiteral("RPT_test.tmp")); }

    // Two pages: page 1 holds every kind, page 2 one text.
    void FormatTwoPages(const QString &pageOneText = QStringLiteral("Hello"))
    {
        // The report header must go into the new store before any page begins.
        report.Store = PageStore::Create(StorePath());
        PageStore &store = RequireStore(report);
        report.HeaderToStream(store.Stream());
        store.BeginPage(1);
        // The band's left edge 53 becomes the first entry of the store's left edges.
        WriteObjectRecord(report, *report.DataBand(), TRect(53, 100, 741, 140));
        // Each record takes the label's text at write time. Page 2 later sets "Second", yet page 1
        // still reads back the text given here.
        label->SetText(pageOneText);
        WriteObjectRecord(report, *label, TRect(60, 100, 200, 130));
        WriteObjectRecord(report, *shape, TRect(300, 200, 400, 260));
        WriteObjectRecord(report, *box, TRect(60, 300, 100, 320));
        WriteObjectRecord(report, *dbBox, TRect(60, 400, 100, 420));
        WriteObjectRecord(report, *image, TRect(500, 300, 520, 320));
        WriteObjectRecord(report, *barcode, TRect(600, 300, 650, 320));
        store.BeginPage(2);
        label->SetText(QStringLiteral("Second"));
        WriteObjectRecord(report, *label, TRect(60, 100, 200, 130));
        // The tail closes the store; pages are read back and drawn only after it.
        store.WriteTail();
        // The page size is set after formatting and matches the 794 x 1123 images DrawPage paints
        // into.
        report.PageW = 794;
        report.PageH = 1123;
    }

    QImage DrawPage(TROZedazi &r, int page)
    {
        // The black fill lets tests see whether the page clears itself to white.
        QImage image(794, 1123, QImage::Format_RGB32);
        image.fill(Qt::black);
        Canvas canvas(&image);
        r.DrawPageEx(&canvas, nullptr, false, page, 794, 1123);
        // Painting is ended before the image is returned, so every drawn pixel is in it.
        canvas.EndPaint();
        return image;
    }
};

TEST_F(ReportPagesTest, ObjectsWriteRecordsOfTheirKindAndReadBackTheirValues)
{
    FormatTwoPages();
    // Cleared here so the last check can show that reading the records does not mark the report
    // modified.
    report.SetModified(false);
    struct Seen
    {
        int32_t kind;
        TRect rect;
    };
    std::vector<Seen> seen;
    QString text, hyperlinkless;
    bool checked = false;
    QImage picture;
    QString shapeFill;
    // The callback receives each record's kind, the object loaded with its values, its rectangle
    // and whether it is visible.
    ForEachStoredObject(report, 1, [&](int32_t kind, TKZPrintable &o, const TRect &r, bool) {
        seen.push_back({kind, r});
        if (auto *l = dynamic_cast<TKZLabel *>(&o)) {
            text = l->Text();
            EXPECT_EQ(l->Align(), 1);
            EXPECT_EQ(l->Frame(), 15);
            EXPECT_EQ(l->BackgroundColor(), QStringLiteral("#FFFF00"));
            EXPECT_EQ(l->LeftPix(), 60);
            // TRect holds left, top, right, bottom, so (60, 100, 200, 130) gives a left of 60 and
            // a width of 200 - 60 = 140.
            EXPECT_EQ(l->WidthPix(), 140);
        } else if (auto *c = dynamic_cast<TKZCheckbox *>(&o)) {
            checked = c->CheckedValue();
        } else if (auto *i = dynamic_cast<TKZImage *>(&o)) {
            picture = i->Bitmap();
        } else if (auto *s = dynamic_cast<TKZShape *>(&o)) {
            shapeFill = s->BackgroundColor();
            EXPECT_EQ(s->Shape(), 2);
        }
    });
    // The kinds follow write order: band, label, shape, check box, data check box, image, barcode.
    // The data check box and the barcode both record kind 100.
    const std::vector<int32_t> kinds = {4, 101, 206, 107, 100, 204, 100};
    ASSERT_EQ(seen.size(), kinds.size());
    for (size_t i = 0; i < kinds.size(); ++i)
        EXPECT_EQ(seen[i].kind, kinds[i]) << i;
    EXPECT_EQ(seen[1].rect, TRect(60, 100, 200, 130));
    EXPECT_EQ(seen[2].rect, TRect(300, 200, 400, 260));
    EXPECT_EQ(text, QStringLiteral("Hello"));
    // The plain check box was never set, yet it reads back checked.
    EXPECT_TRUE(checked);
    EXPECT_EQ(shapeFill, QStringLiteral("#0000FF"));
    ASSERT_EQ(picture.size(), QSize(4, 4));
    // OR-ing in 0xFF000000 ignores alpha, so only the colour is compared against opaque red.
    EXPECT_EQ(picture.pixel(1, 1) | 0xFF000000, 0xFFFF0000);
    // Each distinct left edge appears once. The 60 of the label, the check box and the data check
    // box is listed a single time.
    EXPECT_EQ(RequireStore(report).ReadLeftEdges(), (std::vector<int32_t>{53, 60, 300, 500, 600}));
    EXPECT_FALSE(report.Modified());
}

TEST_F(ReportPagesTest, HiddenObjectsCostFiveBytes)
{
    report.Store = PageStore::Create(StorePath());
    PageStore &store = RequireStore(report);
    report.HeaderToStream(store.Stream());
    store.BeginPage(1);
    label->SetVisible(false);
    // The size is taken before the kind is written, so the 5 bytes are the 4-byte kind plus what
    // Draw adds for a hidden object.
    const int64_t before = store.Stream().size();
    TRect rect(0, 0, 10, 10);
    bool visible = false;
    // In the writing state, Draw with a null canvas appends the object's record body to the store.
    label->SetObjectState(osWriting);
    store.Writer().WriteInt32(RecordKindOf(*label));
    label->Draw(nullptr, rect, visible);
    EXPECT_EQ(store.Stream().size() - before, 5);
}

// The text-only walk must see what the full walk sees of every record:
// hidden and empty texts between others, and records of every other kind.
TEST_F(ReportPagesTest, TextWalkSeesWhatTheObjectWalkSees)
{
    report.Store = PageStore::Create(StorePath());
    PageStore &store = RequireStore(report);
    report.HeaderToStream(store.Stream());
    store.BeginPage(1);
    WriteObjectRecord(report, *report.DataBand(), TRect(53, 100, 741, 140));
    label->SetText(QStringLiteral("One"));
    WriteObjectRecord(report, *label, TRect(60, 100, 200, 130));
    label->SetVisible(false);
    TRect hiddenRect(0, 0, 10, 10);
    bool hidden = false;
    label->SetObjectState(osWriting);
    store.Writer().WriteInt32(RecordKindOf(*label));
    // This hidden record is written by hand the same way the five-byte test does it.
    label->Draw(nullptr, hiddenRect, hidden);
    label->SetVisible(true);
    label->SetText(QString());
    WriteObjectRecord(report, *label, TRect(60, 140, 200, 170));
    WriteObjectRecord(report, *shape, TRect(300, 200, 400, 260));
    WriteObjectRecord(report, *box, TRect(60, 300, 100, 320));
    label->SetText(QStringLiteral("Two"));
    WriteObjectRecord(report, *label, TRect(61, 180, 201, 210));
    WriteObjectRecord(report, *image, TRect(500, 300, 520, 320));
    // A band again: the text walk serves it with the object it made for the first.
    WriteObjectRecord(report, *report.DataBand(), TRect(53, 340, 741, 380));
    store.WriteTail();
    report.SetModified(false);

    struct Seen
    {
        int32_t kind;
        TRect rect;
        bool visible;
        QString text;
        bool checked;
        // Defaulted equality compares all five fields, so any difference between the walks fails
        // the loop below.
        bool operator==(const Seen &) const = default;
    };
    using Walk =
        void (*)(TROZedazi &, int32_t,
                 const std::function<void(int32_t, TKZPrintable &, const TRect &, bool)> &);
    // Both walk functions match the Walk pointer type, so the same collector runs through each of
    // them.
    const auto walk = [&](Walk through) {
        std::vector<Seen> seen;
        through(report, 1, [&](int32_t kind, TKZPrintable &o, const TRect &r, bool visible) {
            Seen s{kind, r, visible, QString(), false};
            // Text is collected only from visible labels, so the hidden record's text is not
            // compared.
            if (const auto *l = dynamic_cast<const TKZLabel *>(&o); l && visible)
                s.text = l->Text();
            if (const auto *c = dynamic_cast<const TKZCheckbox *>(&o))
                s.checked = c->CheckedValue();
            seen.push_back(s);
        });
        return seen;
    };
    const std::vector<Seen> full = walk(&ForEachStoredObject);
    const std::vector<Seen> light = walk(&ForEachStoredText);
    // Nine records: band, "One", hidden, empty, shape, check box, "Two", image, band.
    ASSERT_EQ(full.size(), 9u);
    EXPECT_EQ(full[1].text, QStringLiteral("One"));
    EXPECT_FALSE(full[2].visible);
    EXPECT_EQ(full[6].text, QStringLiteral("Two"));
    // The second band was written at top 340, which is 240 below the first band's 100.
    EXPECT_EQ(full[8].rect.Top, full[0].rect.Top + 240);
    ASSERT_EQ(light.size(), full.size());
    for (size_t i = 0; i < full.size(); ++i)
        EXPECT_TRUE(light[i] == full[i]) << i << " " << light[i].text.toStdString();
    // Neither walk marks the report modified.
    EXPECT_FALSE(report.Modified());
}

TEST_F(ReportPagesTest, DrawnPageShowsItsObjectsAndClearsToWhite)
{
    FormatTwoPages();
    const QImage page = DrawPage(report, 1);
    // The canvas was filled black, so white here shows that the page clears its whole area.
    EXPECT_EQ(page.pixel(5, 5) | 0xFF000000, 0xFFFFFFFF);
    // (70, 120) lies inside the label's rectangle, which runs from 60..200 across and 100..130
    // down.
    EXPECT_EQ(page.pixel(70, 120) | 0xFF000000, 0xFFFFFF00) << "label background";
    EXPECT_TRUE(Dark(page.pixel(60, 115))) << "label frame";
    // The search area starts 2 pixels inside the label, so the frame's ink is left out.
    const QRect text = Ink(page, QRect(62, 102, 136, 26));
    ASSERT_FALSE(text.isNull());
    // Text beginning past x 130 sits in the right part of the 60..200 label.
    EXPECT_GT(text.left(), 130) << "right-aligned";
    // (350, 230) is the centre of the shape's rectangle, 300..400 by 200..260.
    EXPECT_EQ(page.pixel(350, 230) | 0xFF000000, 0xFF0000FF) << "ellipse fill";
    EXPECT_EQ(page.pixel(301, 201) | 0xFF000000, 0xFFFFFFFF) << "ellipse corner";
    EXPECT_EQ(page.pixel(501, 301) | 0xFF000000, 0xFFFF0000) << "picture";
    // The 4x4 picture covers only 500..503, so (505, 305) shows the cleared page.
    EXPECT_EQ(page.pixel(505, 305) | 0xFF000000, 0xFFFFFFFF) << "picture at its own size";
    EXPECT_FALSE(Ink(page, QRect(60, 300, 40, 20)).isNull()) << "check box";
    EXPECT_TRUE(Ink(page, QRect(60, 400, 40, 20)).isNull()) << "undecided data check box";

    // Page 2 holds only the "Second" label, so the label's area has ink and the shape's centre is
    // white.
    const QImage second = DrawPage(report, 2);
    EXPECT_FALSE(Ink(second, QRect(62, 102, 136, 26)).isNull());
    EXPECT_EQ(second.pixel(350, 230) | 0xFF000000, 0xFFFFFFFF);
}

TEST_F(ReportPagesTest, ClearMarginsClipsObjectsInTheMargins)
{
    FormatTwoPages();
    report.SetClearMargins(true);
    const QImage page = DrawPage(report, 1);
    // A left margin under 60 pixels leaves the shape at 300..400 outside it, so the shape still
    // draws.
    EXPECT_LT(report.LeftMarginPix(), 60);
    EXPECT_EQ(page.pixel(350, 230) | 0xFF000000, 0xFF0000FF);
    // With this wider margin the shape is no longer painted, and the point beside it is still
    // cleared to white rather than left black.
    report.SetLeftMarginMM(100);
    const QImage clipped = DrawPage(report, 1);
    EXPECT_NE(clipped.pixel(350, 230) | 0xFF000000, 0xFF0000FF);
    EXPECT_EQ(clipped.pixel(600, 230) | 0xFF000000, 0xFFFFFFFF);
}

TEST_F(ReportPagesTest, PageCountPlaceholderShowsDotsAndIsAnchored)
{
    // The list starts empty and formatting adds an anchor to it for the placeholder.
    report.AnchorsForDoblePass = QStringList();
    FormatTwoPages(QStringLiteral("of ") + expr::PageCountPlaceholder);
    ASSERT_EQ(report.AnchorsForDoblePass->size(), 1);
    const int64_t anchor = report.AnchorsForDoblePass->at(0).toLongLong();
    QIODevice &s = RequireStore(report).Stream();
    s.seek(anchor);
    // The int32 at the anchor is 3 + 19, where 3 is the length of "of ".
    EXPECT_EQ(qFromLittleEndian<int32_t>(s.read(4).constData()), 3 + 19);
    const QImage page = DrawPage(report, 1);
    const QRect dots = Ink(page, QRect(62, 102, 136, 26));
    ASSERT_FALSE(dots.isNull());
    // Only low dots are drawn in place of the count, so the inked height stays under 6 pixels.
    EXPECT_LT(dots.height(), 6) << "only the dots of \"...\" are drawn";
}

TEST_F(ReportPagesTest, PagesDrawnWhileWritingMatchTheFinishedStore)
{
    report.Store = PageStore::Create(StorePath());
    PageStore &store = RequireStore(report);
    report.HeaderToStream(store.Stream());
    store.BeginPage(1);
    WriteObjectRecord(report, *label, TRect(60, 100, 200, 130));
    // Starting page 2 leaves page 1 complete, so it can be drawn before the tail is written.
    store.BeginPage(2);
    report.PageW = 794;
    report.PageH = 1123;
    const QImage during = DrawPage(report, 1);
    WriteObjectRecord(report, *shape, TRect(300, 200, 400, 260));
    store.WriteTail();
    // The finished store draws page 1 pixel for pixel as it was drawn mid-write.
    EXPECT_EQ(DrawPage(report, 1), during);
}

TEST_F(ReportPagesTest, StaticFileReopensWithSettingsAndPagesWithoutData)
{
    report.SetLeftMarginMM(20);
    report.SetColumns(2);
    report.SetDocTitle(QStringLiteral("Sales"));
    report.SetDescription(QStringLiteral("Monthly"));
    report.SetLandscape(true);
    report.StaticPassword = QStringLiteral("pw");
    FormatTwoPages();
    // Drawn before saving so the reopened static file can be compared with it.
    const QImage original = DrawPage(report, 1);
    const QString saved = dir.filePath(QStringLiteral("sales.stt"));
    report.SaveToFile(saved);

    TROZedazi reopened;
    // HeaderFromFile reads only the settings; the pages are opened separately below.
    reopened.HeaderFromFile(saved);
    EXPECT_TRUE(reopened.Static);
    EXPECT_FALSE(reopened.Modified());
    EXPECT_EQ(reopened.TemplateFileName, saved);
    EXPECT_EQ(reopened.LeftMarginMM(), 20.0f);
    EXPECT_EQ(reopened.Columns(), 2);
    EXPECT_EQ(reopened.DocTitle(), QStringLiteral("Sales"));
    EXPECT_EQ(reopened.Description(), QStringLiteral("Monthly"));
    EXPECT_TRUE(reopened.Landscape());
    EXPECT_EQ(reopened.EngineVersion(), EngineOwnVersion);
    // The password comes back as a verifier, not as its own text, yet it still matches.
    EXPECT_NE(reopened.StaticPassword, QStringLiteral("pw"));
    EXPECT_TRUE(StaticPasswordMatches(reopened.StaticPassword, QStringLiteral("pw")));

    reopened.Store = PageStore::OpenReadOnly(saved);
    EXPECT_EQ(OpenStaticPages(reopened), 2);
    // Matched to the original's setting so the two page images can be compared exactly.
    reopened.SetClearMargins(false);
    reopened.PageW = 794;
    reopened.PageH = 1123;
    EXPECT_EQ(DrawPage(reopened, 1), original);

    // saving the opened static report again keeps the pages
    const QString again = dir.filePath(QStringLiteral("again.stt"));
    // Saving the reopened report again keeps a verifier that still matches the first password.
    reopened.SaveToFile(again);
    TROZedazi third;
    third.HeaderFromFile(again);
    EXPECT_TRUE(StaticPasswordMatches(third.StaticPassword, QStringLiteral("pw")));
}

TEST_F(ReportPagesTest, BrokenStaticFilesAreRefusedWhenOpened)
{
    FormatTwoPages();
    const QString saved = dir.filePath(QStringLiteral("good.stt"));
    report.SaveToFile(saved);
    QFile f(saved);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray good = f.readAll();
    const QString broken = dir.filePath(QStringLiteral("broken.stt"));
    // Three cuts of a valid file: 9 bytes, all but the last byte, and the first 200 bytes.
    for (const QByteArray &bytes : {good.left(9), good.left(good.size() - 1), good.left(200)}) {
        QFile out(broken);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(bytes);
        out.close();
        TROZedazi r;
        try {
            r.HeaderFromFile(broken);
            ADD_FAILURE() << bytes.size() << " of " << good.size() << " bytes accepted";
        } catch (const EngineError &e) {
            EXPECT_EQ(e.message(), KzrText::InvalidFileStructure);
        }
        // A refused file must not leave the report marked static.
        EXPECT_FALSE(r.Static);
    }
}

TEST_F(ReportPagesTest, ZoomedPreviewScalesThePageInsideAFrameWithShadow)
{
    FormatTwoPages();
    QImage image1(800, 1100, QImage::Format_RGB32);
    QImage image2(400, 550, QImage::Format_RGB32);
    image2.fill(Qt::green);
    // image1 receives the full page and image2 a scaled preview with a frame and a shadow.
    report.DrawPage(false, false, 1, 50, &image1, &image2, nullptr);
    EXPECT_TRUE(report.Visible);
    EXPECT_EQ(image1.pixel(350, 230) | 0xFF000000, 0xFF0000FF);
    // page (350, 230) lands at 1 + 350 * 396 / 800, 1 + 230 * 546 / 1100
    EXPECT_EQ(image2.pixel(174, 115) | 0xFF000000, 0xFF0000FF);
    // The frame is column 0. The shadow takes the two rightmost columns and the bottom row, but
    // begins below the top and right of the left edge, so (399, 1) and (1, 549) are not dark.
    EXPECT_TRUE(Dark(image2.pixel(0, 100))) << "frame";
    EXPECT_TRUE(Dark(image2.pixel(399, 100))) << "shadow";
    EXPECT_TRUE(Dark(image2.pixel(398, 100))) << "shadow";
    EXPECT_FALSE(Dark(image2.pixel(399, 1))) << "shadow cut at its end";
    EXPECT_FALSE(Dark(image2.pixel(1, 549)));
    EXPECT_TRUE(Dark(image2.pixel(200, 549)));
}

TEST_F(ReportPagesTest, PrintedPagesFitThePrinterThroughABitmapOrItsOwnScaling)
{
    FormatTwoPages();
    // The paper is half the 794 x 1123 page each way, so the shape's centre (350, 230) lands at
    // (175, 115) and its corner (301, 201) near (151, 101).
    QImage paper(397, 562, QImage::Format_RGB32); // a printer of 48 pixels per inch
    // Both print modes must place the page at the same points on the paper.
    for (const bool ownPrintMode : {false, true}) {
        paper.fill(Qt::white);
        Canvas printer(&paper);
        CurrentPrinterPageProvider() = [&] {
            return std::optional<PrinterPage>(PrinterPage{&printer, 48, 48, 397, 562});
        };
        report.DrawPage(true, ownPrintMode, 1, 100, nullptr, nullptr, nullptr);
        printer.EndPaint();
        EXPECT_EQ(paper.pixel(175, 115) | 0xFF000000, 0xFF0000FF) << ownPrintMode;
        EXPECT_EQ(paper.pixel(151, 101) | 0xFF000000, 0xFFFFFFFF) << ownPrintMode;
    }
    // With no printer page available, printing throws EngineError.
    CurrentPrinterPageProvider() = nullptr;
    EXPECT_THROW(report.DrawPage(true, false, 1, 100, nullptr, nullptr, nullptr), EngineError);
}

TEST_F(ReportPagesTest, ObjectBitmapsPaintFromTheObjectsOwnProperties)
{
    label->SetWidthPix(120);
    label->SetHeightPix(30);
    label->SetText(QStringLiteral("IIII"));
    QImage withBackground;
    // With true, the bitmap is the label's full 120x30 rectangle, with background, frame and
    // right-aligned text.
    label->GetBitmap(true, withBackground);
    ASSERT_EQ(withBackground.size(), QSize(120, 30));
    EXPECT_EQ(withBackground.pixel(5, 15) | 0xFF000000, 0xFFFFFF00);
    EXPECT_TRUE(Dark(withBackground.pixel(0, 15))) << "frame";
    const QRect text = Ink(withBackground, QRect(2, 2, 116, 26));
    ASSERT_FALSE(text.isNull());
    EXPECT_GT(text.left(), 90) << "right-aligned";

    QImage foreground;
    label->GetBitmap(false, foreground);
    // Without the background, the bitmap is one pixel smaller on each side, 118x28, and white
    // where the yellow fill was.
    EXPECT_EQ(foreground.size(), QSize(118, 28));
    EXPECT_EQ(foreground.pixel(5, 15) | 0xFF000000, 0xFFFFFFFF);

    QImage tick;
    box->GetBitmap(false, tick);
    ASSERT_EQ(tick.size(), QSize(17, 17));
    EXPECT_FALSE(Ink(tick, tick.rect()).isNull());
    // Making bitmaps leaves the object in the inactive state.
    EXPECT_EQ(label->ObjectState(), osInactive);
}

// A Boolean field of a report that draws Booleans as boxes is still a text
// object: its page record holds the field's text, and it paints that text
// from its properties exactly as the stored page shows it.
TEST_F(ReportPagesTest, BooleanFieldsAreStoredAndPaintedAsTheirText)
{
    auto data = std::make_shared<MemoryRecordSet>();
    data->SetFieldDefs({{QStringLiteral("Paid"), ftBoolean, 1}});
    data->AppendRow({true});
    data->AppendRow({false});
    data->Open();
    report.SetDataSourceType(dstODBC);
    report.Dataset = data;
    // With Booleans drawn as boxes, the record must still be a text record holding "True" or
    // "False".
    report.SetDrawBool(true);
    auto *field = CreatePrintable<TKZDBText>(report.DataBand());
    field->SetText(QStringLiteral("Paid"));
    const TRect rect(60, 100, 200, 130);
    for (const QString &expected : {QStringLiteral("True"), QStringLiteral("False")}) {
        SCOPED_TRACE(expected.toStdString());
        // The first pass reads the first row, true, and the second pass moves on to the false row.
        if (expected == QStringLiteral("True"))
            data->First();
        else
            data->Next();
        // Each pass builds a new store and drops it at the end of the loop.
        report.Store = PageStore::Create(StorePath());
        PageStore &store = RequireStore(report);
        report.HeaderToStream(store.Stream());
        store.BeginPage(1);
        WriteObjectRecord(report, *field, rect);
        store.WriteTail();
        report.PageW = 794;
        report.PageH = 1123;

        std::vector<int32_t> kinds;
        QString stored;
        ForEachStoredObject(report, 1, [&](int32_t kind, TKZPrintable &o, const TRect &, bool) {
            kinds.push_back(kind);
            if (auto *l = dynamic_cast<TKZLabel *>(&o))
                stored = l->Text();
        });
        EXPECT_EQ(kinds, std::vector<int32_t>{RecordKind::Text});
        EXPECT_EQ(stored, expected);

        const QImage page = DrawPage(report, 1);
        // The rectangle 60..200 by 100..130 copies as a 140x30 area at (60, 100).
        const QImage storedText = page.copy(rect.Left, rect.Top, rect.Width(), rect.Height());
        ASSERT_FALSE(Ink(storedText, storedText.rect()).isNull());
        // The field is given the stored rectangle so that its own bitmap has the same size as the
        // copied area.
        field->SetLeftPix(rect.Left);
        field->SetTopPix(rect.Top);
        field->SetWidthPix(rect.Width());
        field->SetHeightPix(rect.Height());
        QImage painted;
        field->GetBitmap(true, painted);
        EXPECT_TRUE(painted.convertToFormat(QImage::Format_RGB32) ==
                    storedText.convertToFormat(QImage::Format_RGB32))
            << "painted from its properties unlike its stored page";
        report.Store.reset();
    }
}

// The fuzzer's seed, written byte by byte by its script, opens like any static report.
TEST(StaticFileSeed, OpensAndDraws)
{
    // FSC_SOURCE_DIR is a macro expected from the build that points at the source tree.
    const QString seed = QStringLiteral(FSC_SOURCE_DIR "/tests/fuzz/corpus/static_file/seed.stt");
    TROZedazi report;
    report.HeaderFromFile(seed);
    EXPECT_EQ(report.DocTitle(), QStringLiteral("Seed"));
    report.Store = PageStore::OpenReadOnly(seed);
    ASSERT_EQ(OpenStaticPages(report), 2);
    report.SetClearMargins(false);
    QImage image(794, 1123, QImage::Format_RGB32);
    Canvas canvas(&image);
    // The image is not filled first, so the check also relies on the page clearing its own area.
    report.DrawPageEx(&canvas, nullptr, false, 2, 794, 1123);
    canvas.EndPaint();
    EXPECT_FALSE(Ink(image, QRect(60, 55, 140, 15)).isNull()) << "text \"Page 2\"";
    // The picture's right edge falls between x 409 and 410 on row 89.
    EXPECT_EQ(image.pixel(409, 89) | 0xFF000000, 0xFFFF0000) << "centred picture";
    EXPECT_EQ(image.pixel(410, 89) | 0xFF000000, 0xFFFFFFFF);
}

TEST(PictureSources, FilePicturesAreFoundBesideTheTemplateAndDetectedByContent)
{
    QTemporaryDir dir;
    QImage red(3, 2, QImage::Format_RGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(dir.filePath(QStringLiteral("pic.png")), "PNG"));
    ASSERT_TRUE(red.save(dir.filePath(QStringLiteral("exif.jpg")), "JPEG"));
    TROZedazi report;
    // Relative picture names resolve in the directory of this template path.
    report.TemplateFileName = dir.filePath(QStringLiteral("report.dtt"));
    auto *file = CreatePrintable<TKZFileImage>(&report);
    struct Case
    {
        QString source;
        TKZImageType type;
        bool loads;
    };
    // The first source is an expression that builds the file name. The last case shows that an
    // explicit type wins over the file's content, so a PNG read as GIF fails.
    const Case cases[] = {
        {QStringLiteral("='pic' + '.png'"), itAutoDetect, true},
        {QStringLiteral("pic.png"), itAutoDetect, true},
        {dir.filePath(QStringLiteral("pic.png")), itAutoDetect, true},
        {QStringLiteral("missing.png"), itAutoDetect, false},
        // Qt writes JPEG files with a JFIF header; only the type setting reads them here
        {QStringLiteral("exif.jpg"), itJPEG, true},
        {QStringLiteral("pic.png"), itGIF, false},
    };
    for (const Case &c : cases) {
        file->SetSource(c.source);
        file->SetImageType(c.type);
        const QImage picture = LoadPicture(*file);
        EXPECT_EQ(!picture.isNull(), c.loads) << c.source.toStdString();
        if (c.loads) {
            EXPECT_EQ(picture.size(), QSize(3, 2));
        }
    }
}

TEST(PictureSources, ContentSignaturesPickThePictureType)
{
    struct Case
    {
        QByteArray bytes;
        std::optional<TKZImageType> type;
    };
    // 100 zero bytes with a first byte of 1 and " EMF" at offset 40 are detected as a metafile.
    QByteArray emf(100, '\0');
    emf[0] = 1; // the header record comes first
    emf.replace(40, 4, " EMF");
    // GIF is matched in either letter case, a JPEG with an Exif segment gives no type, and unknown
    // bytes give none.
    const Case cases[] = {
        {QByteArray("GIF89a"), itGIF},
        {QByteArray("gif87a"), itGIF},
        {QByteArray("\x89PNG\r\n\x1a\n", 8), itPNG},
        {QByteArray("BM...."), itBitmap},
        {QByteArray("\xFF\xD8\xFF\xE0\x00\x10JFIF\x00", 11), itJPEG},
        {QByteArray("\xFF\xD8\xFF\xE1\x00\x10"
                    "Exif\x00\x00",
                    12),
         std::nullopt},
        {QByteArray("\x00\x00\x01\x00\x01\x00\x10\x10\x00\x00", 10), itIcon},
        {emf, itMetafile},
        {QByteArray("\xD7\xCD\xC6\x9A", 4) + QByteArray(20, 'x'), itMetafile},
        {QByteArray("hello"), std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(DetectPictureType(c.bytes), c.type) << c.bytes.toHex().toStdString();
}

TEST(PictureSources, FileIconsComeFromTheFileType)
{
    QTemporaryDir dir;
    QFile text(dir.filePath(QStringLiteral("notes.txt")));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("notes");
    text.close();
    TROZedazi report;
    auto *icon = CreatePrintable<TKZFileIcon>(&report);
    icon->SetSource(text.fileName());
    // A file's icon defaults to 32x32; the index -2 gives the 16x16 size.
    EXPECT_EQ(LoadPicture(*icon).size(), QSize(32, 32));
    icon->SetIconIndex(-2);
    EXPECT_EQ(LoadPicture(*icon).size(), QSize(16, 16));
    icon->SetSource(dir.path());
    EXPECT_FALSE(LoadPicture(*icon).isNull()) << "folders have icons too";
    icon->SetSource(dir.filePath(QStringLiteral("none.txt")));
    // A file that does not exist gives a null picture.
    EXPECT_TRUE(LoadPicture(*icon).isNull());
}

} // namespace
