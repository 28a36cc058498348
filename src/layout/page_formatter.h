#pragma once

#include "platform/geometry.h"

#include <QImage>
#include <QString>
#include <cstdint>
#include <memory>

class Canvas;
class TROZedazi;
struct PageCountText;
class TKZBand;
class TKZPrintable;

// One formatting run: walks the records once, places the thirteen bands in
// their fixed order into the report's page store, then patches the texts
// that waited for the page count. TROZedazi::FormatPages runs it.
class PageFormatter
{
public:
    PageFormatter(TROZedazi &report, int zoomFactor, QImage *image1, QImage *image2,
                  Canvas *previewFormCanvas);
    ~PageFormatter();
    PageFormatter(const PageFormatter &) = delete;
    PageFormatter &operator=(const PageFormatter &) = delete;

    // True when the store holds finished pages; false when the run was
    // refused before it began or stopped by OnAfterFormatPage.
    bool Run();

    // The sheet in screen pixels and the unprintable offsets: the current
    // printer's, or the template's own paper when no printer is installed.
    static void SetPageGeometry(TROZedazi &report);

private:
    struct Stopped
    {
    };

    void Prepare();
    bool FormatRecords();
    void FormatOneRecord();
    void DetectGroupChanges();
    void PlaceDataBand();
    void FinishData();
    void FinishStore();

    // Band placement.
    void PlaceBand(int index, int originX, int width);
    void PrintPageHeader();
    void PrintReportTitle();
    void PrintColumnHeader();
    void PrintHeaderBand(int index);
    void PrintTotalsBand(int index);
    void PrintPageTotals();
    void PrintPageFooter();
    void PrintFinalTotals();
    void PlaceObject(int x, int y, int bandIndex, TKZPrintable &object);
    TRect ObjectRect(int x, int y, TKZPrintable &object);

    // Breaks.
    bool NeedNewPage(int index);
    void AdvanceColumn(int height);
    void StartPage();
    void EndPage();
    int32_t DataTop() const;
    int32_t FooterReserve() const;
    int32_t PageTotalsReserve() const;
    bool ShownOnThisPage(const TKZBand &band) const;

    // Cursor moves and aggregates.
    void StepBack();
    void StepForward();
    bool StepBackForPageBand();
    void DoPendingFills();
    void ResetLevel(int calcType);

    void PatchPageCountAnchor(int64_t position, const PageCountText &kept);
    Canvas &Measuring();

    TROZedazi &m_report;
    int m_zoomFactor;
    QImage *m_image1;
    QImage *m_image2;
    Canvas *m_previewFormCanvas;
    QImage m_measuringImage;
    std::unique_ptr<Canvas> m_measuring;

    int32_t m_y = 0;
    int32_t m_column = 1;
    int32_t m_columnX = 0;
    int m_lastBand = -1;
    int32_t m_bandHeight = 0;
    int32_t m_maxBottom = 0;
    int32_t m_recordsOnPage = -1;
    int32_t m_n = 0;
    bool m_steppedBack = false;
    bool m_headerPlaced = false;
    bool m_pendingPageFill = false;
    bool m_pendingSummaryFill = false;
    bool m_continue = true;
    bool m_listSource = false;
    // The records are used up: totals placed now need no step back.
    bool m_atEnd = false;
    bool m_groupChanged[3] = {false, false, false};
    QString m_lastGroupValue[3];
};

// A page-count text patched after formatting: the placeholder replaced by
// the count and evaluated, then cut or padded to the stored length
// (alignment 1 pads on the left, 2 on both sides, anything else on the right).
QString FitPatchedText(const QString &evaluated, int storedLength, int32_t align);
