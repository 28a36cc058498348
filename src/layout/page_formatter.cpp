/*
 * Lays a report's records out into stored pages. PageFormatter::Run sets the page geometry and
 * initialises the report; a static report then only opens its stored pages. Otherwise
 * FormatRecords walks the data source, placing group headers, data and totals bands, moving to the
 * next column or page, and writing one object record per band and object. A page break runs
 * PrintPageTotals, EndPage (footer and page-level objects), the store's EndPage and then StartPage
 * (page header, title, column header), in that order. Totals bands step the source back one record
 * while they are placed, then forward again. FinishStore patches the page-count texts written
 * during the pass and closes the store, and RunCleanup clears the run's shared state however Run
 * leaves.
 */
#include "layout/page_formatter.h"

#include "expr/aggregates.h"
#include "expr/function_library.h"
#include "layout/pagerecords.h"
#include "layout/reportstore.h"
#include "layout/staticfile.h"
#include "layout/storeio.h"
#include "model/engine_state.h"
#include "model/printables.h"
#include "model/screen.h"
#include "model/trozedazi.h"
#include "platform/canvas.h"
#include "platform/printer_port.h"
#include "platform/rounding.h"
#include "platform/standard_papers.h"
#include "platform/tempfiles.h"

#include <algorithm>

namespace {

// These are levels for Aggregates::StatsOf; CalcGroup+1 and CalcGroup+2 serve the two subgroups,
// so levels run 0 to 4.
constexpr int CalcSummary = 0;
constexpr int CalcPage = 1;
constexpr int CalcGroup = 2;

// Whether an expression is empty or spaces only; asked for every record, so
// without making a trimmed copy.
bool IsBlank(const QString &s)
{
    // An empty string counts as blank, since all_of is true on an empty range.
    return std::all_of(s.begin(), s.end(), [](QChar c) { return c.isSpace(); });
}

QString TrimmedRight(const QString &s)
{
    // Only trailing whitespace goes; e.g. "  ab  " gives "  ab".
    int end = s.size();
    while (end > 0 && s.at(end - 1).isSpace())
        --end;
    return s.left(end);
}

// What an image with Autosize occupies: its picture's size at its own place.
TRect ImageBounds(const TKZImage &image)
{
    // An image without a bitmap keeps its own width and height.
    if (image.Bitmap().isNull())
        return TRect(image.LeftPix(), image.TopPix(), image.LeftPix() + image.WidthPix(),
                     image.TopPix() + image.HeightPix());
    return TRect(image.LeftPix(), image.TopPix(), image.LeftPix() + image.Bitmap().width(),
                 image.TopPix() + image.Bitmap().height());
}

// Clears the run's process-wide state whatever way the run ends.
class RunCleanup
{
public:
    explicit RunCleanup(TROZedazi &report) : m_report(report) {}
    // Because cleanup is a local in Run, this also runs when Run returns false or throws. The
    // static branch returns before it exists, so a static run clears none of this.
    ~RunCleanup()
    {
        m_report.AnchorsForDoblePass.reset();
        m_report.PageCountTexts.clear();
        FormattingInProgress() = false;
        m_report.FreeTempResources();
    }
    RunCleanup(const RunCleanup &) = delete;
    RunCleanup &operator=(const RunCleanup &) = delete;

private:
    TROZedazi &m_report;
};

} // namespace

// The result always has exactly storedLength characters, so it fits the anchor in place. A longer
// value is cut and a shorter one padded: for storedLength 10 and "3 of 12" (7), d is 3. Align 1
// puts 3 spaces before; align 2 puts 1 before and 2 after; any other align puts 3 after.
QString FitPatchedText(const QString &evaluated, int storedLength, int32_t align)
{
    if (evaluated.size() >= storedLength)
        return evaluated.left(storedLength);
    const int d = storedLength - static_cast<int>(evaluated.size());
    if (align == 1)
        return QString(d, QLatin1Char(' ')) + evaluated;
    if (align == 2)
        return QString(d / 2, QLatin1Char(' ')) + evaluated +
               QString(d / 2 + d % 2, QLatin1Char(' '));
    return evaluated + QString(d, QLatin1Char(' '));
}

PageFormatter::PageFormatter(TROZedazi &report, int zoomFactor, QImage *image1, QImage *image2,
                             Canvas *previewFormCanvas)
    : m_report(report), m_zoomFactor(zoomFactor), m_image1(image1), m_image2(image2),
      m_previewFormCanvas(previewFormCanvas)
{
}

PageFormatter::~PageFormatter() = default;

void PageFormatter::SetPageGeometry(TROZedazi &report)
{
    // The offsets stay 0 when no printer is installed.
    report.osx = 0;
    report.osy = 0;
    if (AnyPrinterInstalled()) {
        const PrinterMetrics printer = CurrentPrinterPort()->PageMetrics(report.Landscape());
        const int sx = ScreenMetrics::ScreenPixelsPerInchX();
        const int sy = ScreenMetrics::ScreenPixelsPerInchY();
        // Printer units become screen pixels; e.g. a width of 4800 dots at 600 dpi on a 96 dpi
        // screen gives MulDiv(4800, 96, 600) = 768.
        report.PageW = MulDiv(printer.PhysicalWidth, sx, printer.PixelsPerInchX);
        report.PageH = MulDiv(printer.PhysicalHeight, sy, printer.PixelsPerInchY);
        report.osx = MulDiv(printer.PhysicalOffsetX, sx, printer.PixelsPerInchX);
        report.osy = MulDiv(printer.PhysicalOffsetY, sy, printer.PixelsPerInchY);
        return;
    }
    // Without a printer the template's own paper decides, so that a Letter or
    // A5 report breaks its pages the same way on every machine; A4 otherwise.
    QSize page = ScreenMetrics::DefaultPageSizePix();
    if (const auto paper = StandardPaperSizeMM(report.PaperSizeName()))
        page = QSize(RoundHalfEven(paper->width() * ScreenMetrics::ScreenPixInMMx()),
                     RoundHalfEven(paper->height() * ScreenMetrics::ScreenPixInMMy()));
    report.PageW = page.width();
    report.PageH = page.height();
    // Landscape swaps the paper's size after it is chosen.
    if (report.Landscape())
        std::swap(report.PageW, report.PageH);
}

Canvas &PageFormatter::Measuring()
{
    // Made on first use and kept: a 1×1 image whose dots per meter equal the screen's pixels per
    // mm times 1000, so text is measured at screen density.
    if (!m_measuring) {
        m_measuringImage = QImage(1, 1, QImage::Format_RGB32);
        m_measuringImage.setDotsPerMeterX(RoundHalfEven(ScreenMetrics::ScreenPixInMMx() * 1000));
        m_measuringImage.setDotsPerMeterY(RoundHalfEven(ScreenMetrics::ScreenPixInMMy() * 1000));
        m_measuring = std::make_unique<Canvas>(&m_measuringImage);
    }
    return *m_measuring;
}

bool PageFormatter::Run()
{
    m_report.ExprWarnings.Clear();
    SetPageGeometry(m_report);
    // A static report gets an empty store path, because its pages come from OpenStaticPages.
    m_report.Init(ScreenMetrics::ScreenPixInMMx(), ScreenMetrics::ScreenPixInMMy(),
                  m_report.Static ? QString() : NewPageStorePath());

    bool needAbort = false;
    if (m_report.OnBeforePreview)
        m_report.OnBeforePreview(m_report, needAbort);
    // An OnBeforePreview handler that sets needAbort ends the run with false before any sizing.
    if (needAbort)
        return false;

    m_report.Sizing(m_report.PageW, m_report.PageH);
    if (m_image1)
        *m_image1 = QImage(m_report.PageW, m_report.PageH, QImage::Format_RGB32);

    // A static report draws page 1 at once and skips formatting and RunCleanup.
    if (m_report.Static) {
        m_report.CurrentPage = 1;
        m_report.PageCount = OpenStaticPages(m_report);
        if (m_report.PageCount > 0)
            m_report.DrawPage(false, false, 1, m_zoomFactor, m_image1, m_image2,
                              m_previewFormCanvas);
        return true;
    }

    // It is declared before Prepare, so what Prepare sets is cleared even when a later step
    // throws.
    RunCleanup cleanup(m_report);
    Prepare();
    // False means Stopped was caught; FinishData is skipped, so no tail is written.
    if (!FormatRecords())
        return false;
    FinishData();
    return true;
}

void PageFormatter::Prepare()
{
    PageStore &store = RequireStore(m_report);
    // The report header goes to the store stream before any page.
    m_report.HeaderToStream(store.Stream());
    m_report.PageCount = 0;
    m_report.CurrentPage = 0;
    m_report.Group1RecNo = m_report.Group2RecNo = m_report.Group3RecNo = 0;
    m_report.Group1Number = m_report.Group2Number = m_report.Group3Number = 0;
    m_continue = true;
    m_listSource = IsListKind(m_report.DataSourceType());
    FormattingInProgress() = true;
    m_report.AnchorsForDoblePass = QStringList();
    m_report.PageCountTexts.clear();
    // All five aggregate levels are reset, from the summary through the second subgroup.
    for (int calcType = CalcSummary; calcType <= 4; ++calcType)
        ResetLevel(calcType);
}

void PageFormatter::ResetLevel(int calcType)
{
    if (TKZStats *stats = Aggregates::StatsOf(m_report, calcType))
        stats->ResetAll();
}

bool PageFormatter::FormatRecords()
{
    try {
        // An empty source still opens one page, and FinishData then places its totals and footer.
        if (m_report.IsDSEmpty()) {
            StartPage();
            return m_continue;
        }
        m_report.FirstDS();
        while (!m_report.IsDSEof()) {
            FormatOneRecord();
            if (m_report.OnFormatProgress)
                m_report.OnFormatProgress(m_report, m_n);
            m_report.NextDS();
        }
    } catch (const Stopped &) {
        return false;
    }
    return true;
}

void PageFormatter::FormatOneRecord()
{
    // Each record starts with no header placed and neither fill pending.
    m_headerPlaced = m_pendingPageFill = m_pendingSummaryFill = false;
    ++m_n;
    m_report.RecNo = m_n;
    // Only the first record opens a page here; later pages come from NeedNewPage.
    if (m_report.RecNo == 1)
        StartPage();
    else
        ++m_report.PageRecNo;
    ++m_report.Group1RecNo;
    ++m_report.Group2RecNo;
    ++m_report.Group3RecNo;
    ++m_recordsOnPage;

    DetectGroupChanges();
    const bool(&changed)[3] = m_groupChanged;
    // From the second record on, totals go innermost first. Each fires only where its level
    // changed, so the first record, with no group before it, gets none.
    if (m_n > 1) {
        m_steppedBack = false;
        if (changed[2] && m_report.SubGroup2TotalsBand()->Visible())
            PrintTotalsBand(biSubGroup2Totals);
        if (changed[1] && m_report.SubGroup1TotalsBand()->Visible())
            PrintTotalsBand(biSubGroup1Totals);
        if (changed[0] && m_report.GroupTotalsBand()->Visible())
            PrintTotalsBand(biGroupTotals);
        // The totals bands step back at most once between them, and that one step is undone after
        // all three.
        if (m_steppedBack) {
            StepForward();
            m_steppedBack = false;
        }
    }
    // A changed level's counters and aggregates restart only after its totals are placed, so those
    // totals still show the old group's values.
    if (changed[0]) {
        m_report.Group1RecNo = 1;
        ++m_report.Group1Number;
        ResetLevel(CalcGroup);
    }
    if (changed[1]) {
        m_report.Group2RecNo = 1;
        ++m_report.Group2Number;
        ResetLevel(CalcGroup + 1);
    }
    if (changed[2]) {
        m_report.Group3RecNo = 1;
        ++m_report.Group3Number;
        ResetLevel(CalcGroup + 2);
    }
    // Group levels take this record now. Page and summary fills stay pending until the band's page
    // is settled, so a record that breaks the page is counted in the new page's totals.
    for (int calcType = CalcGroup; calcType <= 4; ++calcType)
        if (TKZStats *stats = Aggregates::StatsOf(m_report, calcType))
            stats->FillAll();
    m_pendingPageFill = m_pendingSummaryFill = true;

    const int headers[3] = {biGroupHeader, biSubGroup1Header, biSubGroup2Header};
    for (int level = 0; level < 3; ++level) {
        if (!changed[level] || !m_report.Bands(headers[level])->Visible())
            continue;
        PrintHeaderBand(headers[level]);
        m_headerPlaced = true;
        // A header whose page break was aborted ends the record with Stopped.
        if (!m_continue)
            throw Stopped{};
    }
    if (m_report.DataBand()->Visible())
        PlaceDataBand();
    DoPendingFills();
}

void PageFormatter::DetectGroupChanges()
{
    const QString *expressions[3] = {&m_report.GroupExpression(), &m_report.SubgroupExpression1(),
                                     &m_report.SubgroupExpression2()};
    for (int level = 0; level < 3; ++level) {
        m_groupChanged[level] = false;
        // A blank expression leaves its level unchanged.
        if (IsBlank(*expressions[level]))
            continue;
        const QString value = m_report.ExpressionValue(0, *expressions[level], nullptr);
        // A level changes when its value differs, on the first record for the outer level, or when
        // any outer level changed; e.g. an outer change from A to B restarts a subgroup whose own
        // value stayed the same.
        bool changed = value != m_lastGroupValue[level];
        if (level == 0)
            changed = changed || m_n == 1;
        for (int outer = 0; outer < level; ++outer)
            changed = changed || m_groupChanged[outer];
        if (changed)
            m_lastGroupValue[level] = value;
        m_groupChanged[level] = changed;
    }
}

void PageFormatter::PlaceDataBand()
{
    TKZBand &band = *m_report.DataBand();
    // MaxBottom is the lowest bottom of the band's auto-stretching labels and autosized images,
    // measured at screen density.
    m_maxBottom = m_report.MaxBottom(biData, &Measuring());
    m_bandHeight = band.HeightPix();
    if (band.AutoStretch()) {
        m_bandHeight = std::max(m_bandHeight, m_maxBottom);
        // Only a band that grew adds its pen width, and only when that frame bit is set; e.g.
        // height 40, stretch bottom 55 and pen 2 give 57.
        if (m_bandHeight > band.HeightPix() && (band.Frame() & 8) != 0)
            m_bandHeight += band.PenWidth();
    }
    // The column move is tried before the page break, so a band that doesn't fit goes to the next
    // column while one is left.
    AdvanceColumn(m_bandHeight);
    if (NeedNewPage(biData)) {
        if (!m_continue)
            throw Stopped{};
        // After a break the pending page fill lands on the new page, whose page aggregates
        // StartPage reset.
        DoPendingFills();
    }
    const int originX = m_report.LeftMarginPix() + m_columnX;
    WriteObjectRecord(
        m_report, band,
        TRect(originX, m_y, originX + m_report.BandWidth(biData), m_y + m_bandHeight));
    // The bottom used by PlaceObject's adjustment never exceeds the final band height.
    m_maxBottom = std::min(m_maxBottom, m_bandHeight);
    for (const auto &object : band.Objects())
        PlaceObject(originX, m_y, biData, *object);
    m_y += m_bandHeight;
    m_lastBand = biData;
}

void PageFormatter::DoPendingFills()
{
    if (m_pendingSummaryFill) {
        if (TKZStats *stats = Aggregates::StatsOf(m_report, CalcSummary))
            stats->FillAll();
        m_pendingSummaryFill = false;
    }
    if (m_pendingPageFill) {
        if (TKZStats *stats = Aggregates::StatsOf(m_report, CalcPage))
            stats->FillAll();
        m_pendingPageFill = false;
    }
}

bool PageFormatter::ShownOnThisPage(const TKZBand &band) const
{
    // A band without OnFirstPage shows from page 2 on.
    return band.Visible() && (m_report.CurrentPage > 1 || band.OnFirstPage());
}

void PageFormatter::PlaceBand(int index, int originX, int width)
{
    TKZBand &band = *m_report.Bands(index);
    WriteObjectRecord(m_report, band, TRect(originX, m_y, originX + width, m_y + m_bandHeight));
    // PlaceBand uses the caller's m_bandHeight: it writes the band record, places each object from
    // the band's top left, then moves m_y down by that height.
    m_maxBottom = std::min(m_report.MaxBottom(index, &Measuring()), m_bandHeight);
    for (const auto &object : band.Objects())
        PlaceObject(originX, m_y, index, *object);
    m_y += m_bandHeight;
    m_lastBand = index;
}

void PageFormatter::PrintPageHeader()
{
    TKZBand &band = *m_report.PageHeaderBand();
    if (!ShownOnThisPage(band))
        return;
    // Height and bottom are saved because this runs in the middle of another band's placement,
    // from StartPage during a break.
    const int32_t savedHeight = m_bandHeight;
    const int32_t savedBottom = m_maxBottom;
    m_bandHeight = band.HeightPix();
    PlaceBand(biPageHeader, m_report.LeftMarginPix(), m_report.BandWidth(biPageHeader));
    m_bandHeight = savedHeight;
    m_maxBottom = savedBottom;
}

void PageFormatter::PrintReportTitle()
{
    TKZBand &band = *m_report.ReportTitleBand();
    // Only page 1 gets the title.
    if (m_report.CurrentPage != 1 || !band.Visible())
        return;
    m_bandHeight = band.HeightPix();
    PlaceBand(biReportTitle, m_report.LeftMarginPix(), m_report.BandWidth(biReportTitle));
}

void PageFormatter::PrintColumnHeader()
{
    TKZBand &band = *m_report.ColumnHeaderBand();
    if (!ShownOnThisPage(band))
        return;
    const int32_t savedHeight = m_bandHeight;
    const int32_t savedBottom = m_maxBottom;
    m_bandHeight = band.HeightPix();
    // Placed at the current column's x, since AdvanceColumn calls this after moving m_columnX, in
    // the middle of another band's placement.
    PlaceBand(biColumnHeader, m_report.LeftMarginPix() + m_columnX,
              m_report.BandWidth(biColumnHeader));
    m_bandHeight = savedHeight;
    m_maxBottom = savedBottom;
}

void PageFormatter::PrintHeaderBand(int index)
{
    m_bandHeight = m_report.Bands(index)->HeightPix();
    AdvanceColumn(m_bandHeight);
    // When a break was aborted the band is not placed, and FormatOneRecord then throws Stopped.
    if (NeedNewPage(index) && !m_continue)
        return;
    PlaceBand(index, m_report.LeftMarginPix() + m_columnX, m_report.BandWidth(index));
}

void PageFormatter::PrintTotalsBand(int index)
{
    m_bandHeight = m_report.Bands(index)->HeightPix();
    AdvanceColumn(m_bandHeight);
    // It steps back only once per record and never once the data has ended.
    if (!m_steppedBack && !m_atEnd && !m_report.IsDSEof()) {
        StepBack();
        m_steppedBack = true;
    }
    if (NeedNewPage(index) && !m_continue)
        return;
    PlaceBand(index, m_report.LeftMarginPix() + m_columnX, m_report.BandWidth(index));
}

bool PageFormatter::StepBackForPageBand()
{
    // No step back when a totals band already stepped, at the end of data, or when this record's
    // group header is already on the page.
    if (m_steppedBack || m_atEnd || m_report.IsDSEof() || m_headerPlaced)
        return false;
    StepBack();
    return true;
}

void PageFormatter::PrintPageTotals()
{
    TKZBand &band = *m_report.PageTotalsBand();
    // m_lastBand keeps page totals from going twice onto one page; e.g. FinishData's
    // PrintPageTotals followed by a break before the final totals.
    if (!ShownOnThisPage(band) || m_lastBand == biPageTotals)
        return;
    const int32_t savedHeight = m_bandHeight;
    const int32_t savedBottom = m_maxBottom;
    const bool stepped = StepBackForPageBand();
    m_bandHeight = band.HeightPix();
    AdvanceColumn(m_bandHeight);
    PlaceBand(biPageTotals, m_report.LeftMarginPix() + m_columnX, m_report.BandWidth(biPageTotals));
    if (stepped)
        StepForward();
    m_bandHeight = savedHeight;
    m_maxBottom = savedBottom;
}

void PageFormatter::PrintPageFooter()
{
    TKZBand &band = *m_report.PageFooterBand();
    if (!ShownOnThisPage(band))
        return;
    // At the end of data the footer shows only when OnLastPage is set.
    if ((m_atEnd || m_report.IsDSEof()) && !band.OnLastPage())
        return;
    const int32_t savedHeight = m_bandHeight;
    const int32_t savedBottom = m_maxBottom;
    const bool stepped = StepBackForPageBand();
    m_bandHeight = band.HeightPix();
    // The footer always sits on the bottom margin, whatever m_y was; e.g. PageH 1123, bottom
    // margin 38 and height 50 put it at 1035.
    m_y = m_report.PageH - m_report.BottomMarginPix() - m_bandHeight;
    PlaceBand(biPageFooter, m_report.LeftMarginPix(), m_report.BandWidth(biPageFooter));
    if (stepped)
        StepForward();
    m_bandHeight = savedHeight;
    m_maxBottom = savedBottom;
}

void PageFormatter::PrintFinalTotals()
{
    TKZBand &band = *m_report.TotalsBand();
    if (!band.Visible())
        return;
    m_bandHeight = band.HeightPix();
    AdvanceColumn(m_bandHeight);
    NeedNewPage(biTotals);
    const int32_t y = m_y;
    PlaceBand(biTotals, m_report.LeftMarginPix() + m_columnX, m_report.BandWidth(biTotals));
    m_y = y;
}

TRect PageFormatter::ObjectRect(int x, int y, TKZPrintable &object)
{
    if (auto *label = AsLabel(object)) {
        if (label->AutoSize() || label->AutoStretch()) {
            // Auto-sized labels are measured on their evaluated Value and cut at the band height;
            // e.g. a text 120 high in an 80-pixel band ends 80 below its top.
            TRect r = label->AdjustBounds(&Measuring(), label->Value(), false).Offset(x, y);
            if (r.Height() > m_bandHeight)
                r.Bottom = r.Top + m_bandHeight;
            return r;
        }
    } else if (auto *image = AsImage(object); image && image->Autosize()) {
        TRect r = ImageBounds(*image).Offset(x, y);
        if (r.Height() > m_bandHeight)
            r.Bottom = r.Top + m_bandHeight;
        return r;
    }
    const int x0 = x + object.LeftPix();
    const int y0 = y + object.TopPix();
    return TRect(x0, y0, x0 + object.WidthPix(), y0 + object.HeightPix());
}

void PageFormatter::PlaceObject(int x, int y, int bandIndex, TKZPrintable &object)
{
    if (!object.IsOnPaper())
        return;
    TRect rect = ObjectRect(x, y, object);
    // bandIndex -1 marks EndPage's page-level objects, which get no bottom adjustment; an
    // m_maxBottom of 0 or PageH also turns it off.
    if (bandIndex != -1 && m_report.Bands(bandIndex)->AdjustBottoms() && m_maxBottom > 0 &&
        m_maxBottom != m_report.PageH) {
        const auto *image = AsImage(object);
        // Labels, and images whose SourceType is above 0, reach down at least to the band's lowest
        // stretched bottom.
        if (AsLabel(object) || (image && image->SourceType() > 0))
            rect.Bottom = std::max(rect.Bottom, y + m_maxBottom);
    }
    WriteObjectRecord(m_report, object, rect);
}

int32_t PageFormatter::FooterReserve() const
{
    const TKZBand &footer = *m_report.PageFooterBand();
    // The footer's height is reserved only on pages where it shows.
    return ShownOnThisPage(footer) ? footer.HeightPix() : 0;
}

int32_t PageFormatter::PageTotalsReserve() const
{
    const TKZBand &totals = *m_report.PageTotalsBand();
    return ShownOnThisPage(totals) && m_lastBand != biPageTotals ? totals.HeightPix() : 0;
}

int32_t PageFormatter::DataTop() const
{
    const TKZBand &header = *m_report.PageHeaderBand();
    const TKZBand &title = *m_report.ReportTitleBand();
    const TKZBand &columns = *m_report.ColumnHeaderBand();
    // For example, margin 38, page header 40 and title 60 give a data top of 138 on page 1.
    const bool later = m_report.PageCount > 1;
    int32_t top = m_report.TopMarginPix();
    if (header.Visible() && (later || header.OnFirstPage()))
        top += header.HeightPix();
    if (m_report.PageCount == 1 && title.Visible())
        top += title.HeightPix();
    if (columns.Visible() && (later || columns.OnFirstPage()))
        top += columns.HeightPix();
    return top;
}

bool PageFormatter::NeedNewPage(int index)
{
    const bool forcing = index == biGroupHeader || index == biData || index == biTotals ||
                         index == biSubGroup1Header || index == biSubGroup2Header;
    bool brk = false;
    // ForceNewPage breaks only for header, data and totals bands, and only once something lies
    // below the data top, so a forced band on a fresh page doesn't break again.
    if (m_report.Bands(index)->ForceNewPage() && forcing && DataTop() < m_y)
        brk = true;
    else if (m_report.RecordsPerPage() > 0 && m_recordsOnPage == m_report.RecordsPerPage())
        brk = true;
    else if (m_column == m_report.Columns())
        brk = m_y + m_bandHeight + PageTotalsReserve() + FooterReserve() >
              m_report.PageH - m_report.BottomMarginPix();
    // Without a break the pending fills go to the current page.
    if (!brk) {
        DoPendingFills();
        return false;
    }
    // Page totals are placed while still on the old page; the footer and page objects follow, and
    // the store closes the page before StartPage opens the next.
    PrintPageTotals();
    EndPage();
    RequireStore(m_report).EndPage();
    m_recordsOnPage = 0;
    StartPage();
    return true;
}

void PageFormatter::AdvanceColumn(int height)
{
    // The last column never moves on here; NeedNewPage breaks the page instead.
    if (m_column >= m_report.Columns())
        return;
    if (m_y + height + FooterReserve() <= m_report.PageH - m_report.BottomMarginPix())
        return;
    ++m_column;
    // Columns step by the column-header band's width plus ColumnSpace; e.g. width 300 and space 20
    // put column 2 at x 320.
    m_columnX += m_report.BandWidth(biColumnHeader) + m_report.ColumnSpace();
    m_y = m_report.TopMarginPix();
    const TKZBand &header = *m_report.PageHeaderBand();
    if (ShownOnThisPage(header))
        m_y += header.HeightPix();
    if (m_report.CurrentPage == 1 && m_report.ReportTitleBand()->Visible())
        m_y += m_report.ReportTitleBand()->HeightPix();
    PrintColumnHeader();
}

void PageFormatter::StartPage()
{
    if (m_report.PageCount == 1)
        m_report.DrawPage(false, false, 1, m_zoomFactor, m_image1, m_image2, m_previewFormCanvas);
    m_y = m_report.TopMarginPix();
    m_columnX = 0;
    m_column = 1;
    m_lastBand = -1;
    ResetLevel(CalcPage);
    m_report.PageRecNo = 1;
    ++m_report.PageCount;
    m_report.CurrentPage = m_report.PageCount;
    // OnAfterFormatPage runs from page 2 on; an abort sets m_continue false and leaves the new
    // page without BeginPage or headers.
    if (m_report.PageCount > 1 && m_report.OnAfterFormatPage) {
        bool needAbort = false;
        m_report.OnAfterFormatPage(m_report, m_report.PageCount, needAbort);
        m_continue = !needAbort;
        if (needAbort)
            return;
    }
    RequireStore(m_report).BeginPage(m_report.CurrentPage);
    PrintPageHeader();
    PrintReportTitle();
    PrintColumnHeader();
}

void PageFormatter::EndPage()
{
    PrintPageFooter();
    for (const auto &object : m_report.Objects())
        PlaceObject(0, 0, -1, *object);
}

void PageFormatter::StepBack()
{
    m_report.PriorDS();
    // A list source keeps RecNo, while any other source moves it with the cursor; StepForward
    // mirrors this.
    if (!m_listSource)
        --m_report.RecNo;
    --m_report.PageRecNo;
    --m_report.Group1RecNo;
    --m_report.Group2RecNo;
    --m_report.Group3RecNo;
}

void PageFormatter::StepForward()
{
    m_report.NextDS();
    if (!m_listSource)
        ++m_report.RecNo;
    ++m_report.PageRecNo;
    ++m_report.Group1RecNo;
    ++m_report.Group2RecNo;
    ++m_report.Group3RecNo;
}

void PageFormatter::FinishData()
{
    m_atEnd = true;
    // For a list source RecNo is capped at the list's size.
    if (m_listSource && m_report.DataList && m_report.DataList->size() < m_report.RecNo)
        m_report.RecNo = static_cast<int32_t>(m_report.DataList->size());
    if (m_n > 0) {
        // At the end, each non-blank group level closes with its totals, innermost first.
        if (!IsBlank(m_report.SubgroupExpression2()) && m_report.SubGroup2TotalsBand()->Visible())
            PrintTotalsBand(biSubGroup2Totals);
        if (!IsBlank(m_report.SubgroupExpression1()) && m_report.SubGroup1TotalsBand()->Visible())
            PrintTotalsBand(biSubGroup1Totals);
        if (!IsBlank(m_report.GroupExpression()) && m_report.GroupTotalsBand()->Visible())
            PrintTotalsBand(biGroupTotals);
    }
    PrintPageTotals();
    PrintFinalTotals();
    EndPage();
    FinishStore();
}

void PageFormatter::FinishStore()
{
    // Anchor i and PageCountTexts[i] were appended together in TKZLabel::DrawForeGround, so the
    // indexes match.
    const QStringList anchors = *m_report.AnchorsForDoblePass;
    if (!anchors.isEmpty()) {
        QIODevice &device = RequireStore(m_report).Stream();
        const int64_t saved = device.pos();
        for (qsizetype i = 0; i < anchors.size(); ++i)
            PatchPageCountAnchor(anchors[i].toLongLong(), m_report.PageCountTexts.at(i));
        // The stream position is put back after patching, so the store's EndPage and tail go where
        // writing stopped.
        device.seek(saved);
    }
    PageStore &store = RequireStore(m_report);
    store.EndPage();
    store.WriteTail();
    m_report.CurrentPage = 1;
    // A hidden report, or one whose page count was patched, has page 1 drawn from the finished
    // store.
    if (!m_report.Visible || !anchors.isEmpty())
        m_report.DrawPage(false, false, 1, m_zoomFactor, m_image1, m_image2, m_previewFormCanvas);
}

// Every anchor keeps the length it was written with, so the count goes in
// place. Its text was kept when it was written: reading each one back cost a
// seek and a buffer refill apiece, one per page of a "Page X of Y" report.
void PageFormatter::PatchPageCountAnchor(int64_t position, const PageCountText &kept)
{
    QString text = kept.Text;
    // The placeholder gets the final page count and the whole text is evaluated again;
    // FitPatchedText then trims or pads it to the kept text's length.
    text.replace(expr::PageCountPlaceholder, QString::number(m_report.PageCount));
    const QString evaluated = m_report.ExpressionValue(0, text, nullptr);
    RequireStore(m_report).RewriteString(
        position, FitPatchedText(evaluated, static_cast<int>(kept.Text.size()), kept.Align));
}

bool TROZedazi::FormatPages(int ZoomFactor, QImage *Image1, QImage *Image2,
                            Canvas *PreviewFormCanvas)
{
    return PageFormatter(*this, ZoomFactor, Image1, Image2, PreviewFormCanvas).Run();
}

int32_t TROZedazi::MaxBottom(int BandIndex, Canvas *canvas)
{
    int32_t result = 0;
    for (const auto &object : Bands(BandIndex)->Objects()) {
        if (auto *label = AsLabel(*object)) {
            // Only auto-stretching labels and autosized images on paper count, and trailing spaces
            // are trimmed first so they add no height.
            if (!label->AutoStretch() || !label->IsOnPaper())
                continue;
            const TRect r = label->AdjustBounds(canvas, TrimmedRight(label->Value()), false);
            result = std::max(result, label->TopPix() + r.Height());
        } else if (auto *image = AsImage(*object)) {
            if (!image->Autosize() || !image->IsOnPaper())
                continue;
            result = std::max(result, image->TopPix() + ImageBounds(*image).Height());
        }
    }
    // This is 0 when nothing stretches, and then PlaceObject skips the bottom adjustment.
    return result;
}
