/*
 * Declares the report object, which holds the stored settings with their getters and setters and
 * pixel mirrors of the margins. It also holds the run-time state that formatting, data and drawing
 * code reads and writes directly, the host callbacks, and the operations of those subsystems. The
 * bands live in a fixed array of unique_ptr indexed by the bi constants, and the page-level
 * objects live in FObjects. The report owns both, which is why copying is deleted. Each millimetre
 * margin has a pixel mirror kept up to date by its setter. Each stored setter feeds the Modified
 * flag that OnChange reports, subject to the BeginUpdate lock count.
 */
#pragma once

#include "model/component.h"
#include "model/enums.h"
#include "model/deferred_count.h"
#include "model/expression_warnings.h"
#include "model/params.h"
#include "model/printable.h"
#include "platform/geometry.h"

#include <QImage>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// Forward declarations keep the device, canvas, record-set, statistics and page-store headers out
// of this one; members only hold pointers or references to these types.
class QIODevice;
class Canvas;
class RecordSet;        // platform/recordset.h
class TKZStats;         // expr/aggregates.h
class PageStore;        // layout
struct TemplateProblem; // templates/templatereader.h

// The engine's own version; new reports and saved templates carry it.
inline const QString EngineOwnVersion = QStringLiteral("3.0.0.6");

// The text and alignment a page-count anchor was written with, so that the
// page count goes in without reading the store back.
struct PageCountText
{
    QString Text;
    int32_t Align = 0;
};

// One report: report-wide settings, thirteen bands and the objects placed on
// the page itself. Other subsystems define the operations that belong to them
// (templates, expressions, data, layout, static files, printer settings).
class TROZedazi : public TKZComponent
{
public:
    using TKZChangeEvent = std::function<void(TROZedazi &Sender)>;
    using TKZDestroyEvent = std::function<void(TROZedazi &Sender)>;
    using TKZBeforeLoadEvent =
        std::function<void(TROZedazi &Sender, const QString &Version, bool &NeedAbort)>;
    using TKZBeforePreviewEvent = std::function<void(TROZedazi &Sender, bool &NeedAbort)>;
    using TKZAfterFormatPageEvent =
        std::function<void(TROZedazi &Sender, int PageCount, bool &NeedAbort)>;
    using TKZFormatProgressEvent = std::function<void(TROZedazi &Sender, int RecCount)>;

    explicit TROZedazi(TKZComponent *AOwner = nullptr);
    ~TROZedazi() override;
    // Copying is deleted because the bands and the parameter list are owned through unique_ptr.
    TROZedazi(const TROZedazi &) = delete;
    TROZedazi &operator=(const TROZedazi &) = delete;

    QString ClassName() const override { return QStringLiteral("TROZedazi"); }
    // Exposes only the page-level list; band objects are reached through each band's own
    // Objects().
    TKZObjectList *OwnedObjects() override { return &FObjects; }
    // Objects placed on the page itself, in drawing order.
    TKZObjectList &Objects() { return FObjects; }
    const TKZObjectList &Objects() const { return FObjects; }
    // at() makes an index outside the band array throw std::out_of_range instead of reading past
    // it.
    TKZBand *Bands(int index) const { return FBands.at(index).get(); }

    TKZBand *PageHeaderBand() const { return Bands(biPageHeader); }
    TKZBand *ReportTitleBand() const { return Bands(biReportTitle); }
    TKZBand *ColumnHeaderBand() const { return Bands(biColumnHeader); }
    TKZBand *GroupHeaderBand() const { return Bands(biGroupHeader); }
    TKZBand *DataBand() const { return Bands(biData); }
    TKZBand *GroupTotalsBand() const { return Bands(biGroupTotals); }
    TKZBand *PageTotalsBand() const { return Bands(biPageTotals); }
    TKZBand *TotalsBand() const { return Bands(biTotals); }
    TKZBand *PageFooterBand() const { return Bands(biPageFooter); }
    TKZBand *SubGroup1HeaderBand() const { return Bands(biSubGroup1Header); }
    TKZBand *SubGroup2HeaderBand() const { return Bands(biSubGroup2Header); }
    TKZBand *SubGroup1TotalsBand() const { return Bands(biSubGroup1Totals); }
    TKZBand *SubGroup2TotalsBand() const { return Bands(biSubGroup2Totals); }

    // ---- stored properties, in declaration order ----
    bool EnableColumns() const { return FEnableColumns; }
    // Each stored setter marks the report modified only when the value actually changes.
    void SetEnableColumns(bool value);
    bool SelectPrinter() const { return FSelectPrinter; }
    void SetSelectPrinter(bool value);
    bool Landscape() const { return FLandscape; }
    void SetLandscape(bool value);
    bool ClearMargins() const { return FClearMargins; }
    void SetClearMargins(bool value);
    int32_t RecordsPerPage() const { return FRecordsPerPage; }
    void SetRecordsPerPage(int32_t value);
    int32_t Columns() const { return FColumns; }
    // Values below 1 are stored as 1.
    void SetColumns(int32_t value);
    float LeftMarginMM() const { return FLeftMarginMM; }
    // Each margin setter also updates the matching pixel mirror.
    void SetLeftMarginMM(float value);
    float RightMarginMM() const { return FRightMarginMM; }
    void SetRightMarginMM(float value);
    float TopMarginMM() const { return FTopMarginMM; }
    void SetTopMarginMM(float value);
    float BottomMarginMM() const { return FBottomMarginMM; }
    void SetBottomMarginMM(float value);
    float ColumnSpaceMM() const { return FColumnSpaceMM; }
    // Negative spacing is stored as 0.
    void SetColumnSpaceMM(float value);
    const QString &Description() const { return FDescription; }
    void SetDescription(const QString &value);
    const QString &PrinterName() const { return FPrinterName; }
    void SetPrinterName(const QString &value);
    const QString &GroupExpression() const { return FGroupExpression; }
    void SetGroupExpression(const QString &value);
    const QString &FontName() const { return FFontName; }
    void SetFontName(const QString &value);
    int32_t FontCharset() const { return FFontCharset; }
    void SetFontCharset(int32_t value);
    TKZDataSourceType DataSourceType() const { return FDataSourceType; }
    // Deactivates the data source first; list kinds also drop Parameters.
    void SetDataSourceType(TKZDataSourceType value);
    const QString &DBName() const { return FDBName; }
    // A changed name deactivates the data source before it is stored.
    void SetDBName(const QString &value);
    const QString &DSName() const { return FDSName; }
    // Also runs UpdateParams.
    void SetDSName(const QString &value);
    const QString &SortOrder() const { return FSortOrder; }
    // Only a list-kind source is deactivated by a new sort order or filter.
    void SetSortOrder(const QString &value);
    const QString &Filter() const { return FFilter; }
    void SetFilter(const QString &value);
    const QString &DocTitle() const { return FDocTitle; }
    void SetDocTitle(const QString &value);
    bool DrawBool() const { return FDrawBool; }
    void SetDrawBool(bool value);
    bool PrintIfBlank() const { return FPrintIfBlank; }
    void SetPrintIfBlank(bool value);
    const QString &DBUserName() const { return FDBUserName; }
    // Changing either credential deactivates the data source first.
    void SetDBUserName(const QString &value);
    const QString &DBPassword() const { return FDBPassword; }
    void SetDBPassword(const QString &value);
    TkzParamList &Parameters() { return *FParameters; }
    const TkzParamList &Parameters() const { return *FParameters; }
    const QString &SubgroupExpression1() const { return FSubgroupExpression1; }
    void SetSubgroupExpression1(const QString &value);
    const QString &SubgroupExpression2() const { return FSubgroupExpression2; }
    void SetSubgroupExpression2(const QString &value);
    const QString &Author() const { return FAuthor; }
    void SetAuthor(const QString &value);
    const QString &ChangedBy() const { return FChangedBy; }
    void SetChangedBy(const QString &value);
    const QString &EngineVersion() const { return FEngineVersion; }
    // Also parses the four version numbers.
    void SetEngineVersion(const QString &value);
    const QString &Format() const { return FFormat; }
    // "Binary" (any case) stores "Binary"; anything else "Text".
    void SetFormat(const QString &value);
    const QString &PaperSizeName() const { return FPaperSizeName; }
    void SetPaperSizeName(const QString &value);
    const QString &PaperSourceName() const { return FPaperSourceName; }
    void SetPaperSourceName(const QString &value);
    int32_t DuplexMode() const { return FDuplexMode; }
    void SetDuplexMode(int32_t value);

    // ---- pixel mirrors and page geometry ----
    int32_t LeftMarginPix() const { return FLeftMarginPix; }
    int32_t RightMarginPix() const { return FRightMarginPix; }
    int32_t TopMarginPix() const { return FTopMarginPix; }
    int32_t BottomMarginPix() const { return FBottomMarginPix; }
    int32_t ColumnSpace() const { return FColumnSpace; }
    // Set by the constructor from the default page size and by Sizing.
    int32_t WidthPix() const { return FWidthPix; }
    int32_t HeightPix() const { return FHeightPix; }
    // Pixels per millimetre; the defaults equal 96 / 25.4.
    double ScreenPixInMMx() const { return FScreenPixInMMx; }
    double ScreenPixInMMy() const { return FScreenPixInMMy; }
    // Leaves the pixel mirrors and Modified as they are.
    void SetScreenPixInMM(double x, double y);
    int LoadedScreenPixelsPerInchX() const { return FLoadedScreenPixelsPerInchX; }
    int LoadedScreenPixelsPerInchY() const { return FLoadedScreenPixelsPerInchY; }
    void SetLoadedScreenPixelsPerInch(int x, int y);
    // Page size in pixels; re-applies label alignment, keeps Modified.
    void Sizing(int32_t W, int32_t H);

    // ---- run-time state read by other subsystems ----
    int32_t osx = 0;
    int32_t osy = 0;
    int32_t PageW = 0;
    int32_t PageH = 0;
    int32_t RecNo = 0;
    int32_t PageRecNo = 0;
    int32_t Group1RecNo = 0;
    int32_t Group2RecNo = 0;
    int32_t Group3RecNo = 0;
    // Records of the data source; a record set's count is worked out when
    // first read.
    DeferredCount RecordCount;
    int32_t Group1Number = 0;
    int32_t Group2Number = 0;
    int32_t Group3Number = 0;
    int32_t CurrentPage = 0;
    int32_t PageCount = 0;
    QString TemplateFileName;
    QString StaticPassword;
    bool Static = false;
    bool Visible = false;
    bool InPreview = false;
    QString PageFile;
    bool RemoveFilterOnUnload = false;
    // Page-store positions (decimal text) of texts holding the page-count placeholder.
    std::optional<QStringList> AnchorsForDoblePass;
    // The text each of those anchors was written with, in the same order.
    std::vector<PageCountText> PageCountTexts;
    // Page store while formatting or previewing; the open file of a static report.
    std::shared_ptr<QIODevice> Stream;
    std::shared_ptr<PageStore> Store;
    std::shared_ptr<RecordSet> Dataset;
    std::optional<QStringList> DataList;
    std::shared_ptr<TKZStats> Group1Stats;
    std::shared_ptr<TKZStats> Group2Stats;
    std::shared_ptr<TKZStats> Group3Stats;
    std::shared_ptr<TKZStats> PageStats;
    std::shared_ptr<TKZStats> SummaryStats;
    // What expressions got past while the last formatting ran.
    ExpressionWarnings ExprWarnings;

    // Changed through AdjustSelCount, which is private and open to TKZPrintable as a friend.
    int32_t SelCount() const { return FSelCount; }
    // Greater than zero while BeginUpdate calls outnumber EndUpdate calls; OnChange is held back
    // during that time.
    int32_t LockCount() const { return FLockCount; }
    // The numbers default to 1, 0, 0, 0, which is what ParseEngineVersion returns for text without
    // a '.'.
    int32_t MajorVersion() const { return FMajorVersion; }
    int32_t MiniVersion() const { return FMiniVersion; }
    int32_t MicroVersion() const { return FMicroVersion; }
    int32_t NanoVersion() const { return FNanoVersion; }
    // Sets the four numbers without marking Modified.
    void SetVersionNumbers(int32_t major, int32_t mini, int32_t micro, int32_t nano);

    bool Modified() const { return FModified; }
    // Fires OnChange only when the value actually changes and LockCount is below 1.
    void SetModified(bool value);
    // Calls nest: each BeginUpdate needs its own EndUpdate before OnChange can fire again.
    void BeginUpdate();
    void EndUpdate();

    // ---- events (host callbacks, never stored) ----
    TKZChangeEvent OnChange;
    TKZDestroyEvent OnDestroy;
    TKZBeforeLoadEvent OnBeforeLoad;
    TKZBeforePreviewEvent OnBeforePreview;
    TKZAfterFormatPageEvent OnAfterFormatPage;
    TKZFormatProgressEvent OnFormatProgress;

    // ---- life cycle ----
    void SetToDefaults();
    void Assign(const TKZPersistent &Source);
    void Init(double ScreenPixInMMx, double ScreenPixInMMy, const QString &PageFile);
    void FreeTempResources();
    void Unload();
    void Clear();
    bool IsEmpty() const;
    // The page header, report title and page footer span the full width between the margins; other
    // bands get the width of one column.
    int32_t BandWidth(int BandIndex) const;
    // Stacks the visible bands of lower index from the top margin.
    TRect BandRect(int BandIndex) const;
    void SelectAll();
    void DeSelectAll();
    QString CompNameCreate(const QString &basicname) const;
    TKZComponent *FindReportObject(const QString &Name) const;
    void GetWarnings(QStringList &WarnList);
    // Splits an engine version text into the four numbers (1, 0, 0, 0 by default).
    static std::array<int32_t, 4> ParseEngineVersion(const QString &version);

    // ---- templates ----
    void LoadTemplate(const QString &FileName, QStringList &Errors);
    // The same, with each fault also kept with its object and file line.
    void LoadTemplate(const QString &FileName, QStringList &Errors,
                      std::vector<TemplateProblem> &Problems);
    void SaveTemplate(const QString &FileName);
    QString GetAsText();

    // ---- expression language ----
    QString ExpressionValue(int CalcType, const QString &sExpression, TKZComponent *Component);
    double ParseCondition(const QString &Condition, TKZComponent *Component);
    // Creates the accumulators of the aggregate calls on one field (formatting start).
    void PrepareAggregates(const QString &FieldName);

    // ---- data source ----
    void UpdateParams();
    void ActivateDS();
    void DeactivateDS();
    bool IsDSActive();
    void GetFieldList(QStringList &List);
    int DSFieldDataType(const QString &FieldName);
    int32_t DSFieldSize(const QString &FieldName);
    bool DatabaseSQLBased();
    void FirstDS();
    void NextDS();
    void PriorDS();
    bool IsDSEof();
    bool IsDSEmpty();
    QString DSFieldValue(const QString &FieldName);
    bool DSFieldIsNull(const QString &FieldName);
    bool DSFieldExists(const QString &FieldName);
    QString QueryFirstValue(const QString &SQL, int &DataType);
    // Because of [[noreturn]], callers may rely on control never coming back, so the function must
    // end by throwing or terminating.
    [[noreturn]] void RaiseDataError(const QString &Message);
    // The data step of Init: sort and filter a database source, or activate a
    // list source, and set RecordCount.
    void InitDataSource();
    void ApplySortOrder();
    void ApplyFilter();
    // Undoes the filter (when RemoveFilterOnUnload) and the sort order on unload.
    void RemoveSortAndFilter();
    QString ResolveFolderPath(const QString &Name);
    QString ResolveFilePath(const QString &Name);

    // ---- formatting, drawing and find ----
    bool FormatPages(int ZoomFactor, QImage *Image1, QImage *Image2, Canvas *PreviewFormCanvas);
    int32_t MaxBottom(int BandIndex, Canvas *canvas);
    void DrawPage(bool ToPrinter, bool OwnPrintMode, int Current, int ZoomFactor, QImage *Image1,
                  QImage *Image2, Canvas *PreviewFormCanvas);
    void DrawPageEx(Canvas *canvas, Canvas *OuterFormCanvas, bool ToPrinter, int PageNum,
                    int AWidth, int AHeight);
    void DrawPreviewSmallFrame(QImage *SmallImage, int ZoomFactor);
    TRect FindText(const TRect &StartRect, const QString &SearchText, bool Down, bool MatchCase,
                   bool WholeWord);
    TRect FindTextStatic(const TRect &StartRect, const QString &SearchText, bool Down,
                         bool MatchCase, bool WholeWord);

    // ---- static report files ----
    void SaveToFile(const QString &FileName);
    void HeaderToStream(QIODevice &stream);
    void HeaderFromStream(QIODevice &stream, bool Skip);
    void HeaderFromFile(const QString &FileName);

    // ---- printer settings ----
    void ApplyPageSettings(const QString &aPaperSizeName);
    void ApplyPrinterSettings(int32_t aDuplexMode, const QString &aPaperSourceName);
    void ResetPrinterSettings();

private:
    // Friendship gives TKZPrintable access to the private helpers, including AdjustSelCount.
    friend class TKZPrintable;
    void AdjustSelCount(int delta) { FSelCount += delta; }
    void RecomputeMarginPixels();
    // Shared by most setters: it assigns the value and marks the report only when something
    // changed.
    template <class T> void SetAndMark(T &field, const T &value);
    // mm and pix are the field pair to update, and factor is the x or y pixels-per-mm value.
    void SetMarginMM(float &mm, int32_t &pix, float value, double factor);
    void CreateBands();
    void DestroyAllObjects();

    TKZObjectList FObjects;
    // One slot per bi index, filled by CreateBands during construction.
    std::array<std::unique_ptr<TKZBand>, BandCount> FBands;
    std::unique_ptr<TkzParamList> FParameters;

    // EnableColumns and ClearMargins default to true, the other flags to false.
    bool FEnableColumns = true;
    bool FSelectPrinter = false;
    bool FLandscape = false;
    bool FClearMargins = true;
    int32_t FRecordsPerPage = 0;
    // SetColumns keeps this at 1 or more, since BandWidth divides by it.
    int32_t FColumns = 1;
    float FLeftMarginMM = 0;
    float FRightMarginMM = 0;
    float FTopMarginMM = 0;
    float FBottomMarginMM = 0;
    float FColumnSpaceMM = 0;
    QString FDescription;
    QString FPrinterName;
    QString FGroupExpression;
    QString FFontName = QStringLiteral("Arial");
    int32_t FFontCharset = 1;
    TKZDataSourceType FDataSourceType = dstBDE;
    QString FDBName;
    QString FDSName;
    QString FSortOrder;
    QString FFilter;
    QString FDocTitle = QStringLiteral("roZedazi");
    bool FDrawBool = false;
    bool FPrintIfBlank = false;
    QString FDBUserName;
    QString FDBPassword;
    QString FSubgroupExpression1;
    QString FSubgroupExpression2;
    QString FAuthor;
    QString FChangedBy;
    QString FEngineVersion;
    QString FFormat = QStringLiteral("Text");
    QString FPaperSizeName;
    QString FPaperSourceName;
    int32_t FDuplexMode = 0;

    // Pixel mirrors of the millimetre margins and column spacing, rounded from millimetres times
    // the screen factor.
    int32_t FLeftMarginPix = 0;
    int32_t FRightMarginPix = 0;
    int32_t FTopMarginPix = 0;
    int32_t FBottomMarginPix = 0;
    int32_t FColumnSpace = 0;
    int32_t FWidthPix = 0;
    int32_t FHeightPix = 0;
    // 96 / 25.4 is the pixels per millimetre at 96 pixels per inch, about 3.78.
    double FScreenPixInMMx = 96.0 / 25.4;
    double FScreenPixInMMy = 96.0 / 25.4;
    int FLoadedScreenPixelsPerInchX = 96;
    int FLoadedScreenPixelsPerInchY = 96;

    int32_t FSelCount = 0;
    // 0 when unlocked; BeginUpdate turns a negative value into 1.
    int32_t FLockCount = 0;
    int32_t FMajorVersion = 1;
    int32_t FMiniVersion = 0;
    int32_t FMicroVersion = 0;
    int32_t FNanoVersion = 0;
    // Cleared at the end of construction.
    bool FModified = false;
};
