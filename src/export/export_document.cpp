/*
 * Exports a report's stored pages as documents. ExportDocument picks a DocumentWriter from the
 * export type and the file name, and WalkPages drives a DocumentWalk through the pages. For each
 * page, PageEntries turns the stored records into entries snapped to a cell grid, keeps them in
 * grid order and links their columns and rows, and the walk then hands them to the writer. The
 * column list is built once from every left edge in the store, so all pages share one grid. Output
 * collects in a buffer that goes to an OutputFile. Only after the whole walk does CommitDocument
 * give the file its name.
 */
#include "export/export_document.h"

#include "export/html_writer.h"
#include "export/spreadsheet_writer.h"
#include "export/text_writer.h"
#include "export/workbook_writer.h"
#include "layout/pagedraw.h"
#include "layout/reportstore.h"
#include "layout/stored_texts.h"
#include "model/printables.h"
#include "model/trozedazi.h"
#include "platform/errors.h"
#include "platform/output_file.h"
#include "platform/rounding.h"

#include <algorithm>
#include <memory>

namespace {

// Record kinds below 100 are band indices, and kinds from 100 up are objects. Kinds from 200 up
// are objects on the page itself, which ExportObjectKindOf shifts back by
// RecordKind::PageLevelOffset.
constexpr int32_t FirstObjectKind = 100;
constexpr int32_t FirstPageObjectKind = 200;
// These are the band indices of the page header and the page footer. Takes leaves both out unless
// the export keeps separate pages.
constexpr int PageHeaderBandIndex = 0;
constexpr int PageFooterBandIndex = 8;

bool HasPicture(ExportObjectKind kind)
{
    return kind == ExportObjectKind::Picture || kind == ExportObjectKind::Shape ||
           kind == ExportObjectKind::CheckBox;
}

// An ".xlsx" name asks for a workbook whatever the export kind said: a
// spreadsheet program rejects the older stream under that name.
bool IsWorkbookFileName(const QString &fileName)
{
    return fileName.endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive);
}

// Above WorkbookDocumentWriter::SharedStringsUpToPages pages, the workbook writer is asked to work
// in constant memory.
std::unique_ptr<DocumentWriter> WorkbookWriterFor(TROZedazi &report, const QString &fileName,
                                                  int pageCount)
{
    const bool constantMemory = pageCount > WorkbookDocumentWriter::SharedStringsUpToPages;
    return std::make_unique<WorkbookDocumentWriter>(fileName, report.DocTitle(), report.Author(),
                                                    constantMemory);
}

void TakeGraphics(ExportEntry &e, TKZPrintable &object)
{
    e.BackgroundColor = object.BackgroundColor();
    e.HyperLink = object.HyperLink();
    if (const auto *label = dynamic_cast<const TKZLabel *>(&object)) {
        e.Style.FontName = label->FontName();
        e.Style.FontSize = label->FontSize();
        e.Style.FontStyle = label->FontStyle();
        e.Style.ForegroundColor = label->ForegroundColor();
        e.Style.Align = label->Align();
        e.Style.WordWrap = label->WordWrap();
    }
    const TRect foreground = object.GetForegroundRect();
    if (HasPicture(ExportObjectKindOf(e.Kind)) && foreground.Width() > 0 && foreground.Height() > 0)
        object.GetBitmap(false, e.Picture);
}

// Grid order: before the first entry lower down, or further right on the
// same row, or at the same place when it is a band that sorts first.
bool GoesBefore(const ExportEntry &e, const ExportEntry &held)
{
    if (e.Y != held.Y)
        return e.Y < held.Y;
    if (e.X != held.X)
        return e.X < held.X;
    // At the same cell, only a band (kind below 100) moves ahead, and only before a higher kind.
    // Any other tie stops the search, so equal entries keep the order they arrived in.
    return e.Kind < FirstObjectKind && e.Kind < held.Kind;
}

// Moves the entry at last to its place among those before it. The entries
// arrive nearly in grid order, and the ones before are in grid order with
// every entry the new one goes before after all those it does not, so the
// search runs from the end.
void PlaceInGridOrder(std::vector<ExportEntry>::iterator first, size_t last)
{
    // Walks back from the new entry while it goes before its neighbour, then rotate shifts it into
    // that place. For example, with Ys 0, 10, 20 and a new non-band entry at Y 10 and the same X,
    // it passes 20, stops at 10, and gives 0, 10, 10 (new), 20.
    const auto added = first + static_cast<std::ptrdiff_t>(last);
    auto at = added;
    while (at != first && GoesBefore(*added, *(at - 1)))
        --at;
    if (at != added)
        std::rotate(at, added, added + 1);
}

QString CannotWriteText(const OutputFile &file)
{
    return QStringLiteral("Cannot write file \"%1\". %2").arg(file.fileName(), file.errorString());
}

void WriteOut(OutputFile &file, QByteArray &bytes)
{
    // An empty buffer causes no write. After a successful write the buffer is emptied.
    if (bytes.isEmpty())
        return;
    // When writeAll reports failure, this raises with the file's name and error text.
    if (!file.writeAll(bytes))
        throw FscError(CannotWriteText(file));
    bytes.clear();
}

} // namespace

ExportObjectKind ExportObjectKindOf(int32_t kind)
{
    // Bands are recognised by their kind alone. A page-level object is shifted back so that it
    // matches the same cases as a band-level object.
    if (kind < FirstObjectKind)
        return ExportObjectKind::Band;
    switch (kind >= FirstPageObjectKind ? kind - RecordKind::PageLevelOffset : kind) {
    case RecordKind::Text:
        return ExportObjectKind::Text;
    case RecordKind::Picture:
        return ExportObjectKind::Picture;
    case RecordKind::Shape:
        return ExportObjectKind::Shape;
    case RecordKind::CheckBox:
        return ExportObjectKind::CheckBox;
    default:
        return ExportObjectKind::Other;
    }
}

// In integers, as every entry of every page passes here: value = q * h + r
// with 0 <= r < h, then q goes up past the half and at the half when odd.
int SnapToCell(int value, int cellDiff)
{
    // A difference below 1 counts as 1, which rules out division by zero. Working in 64 bits keeps
    // 2 * r and q * h from overflowing.
    const int64_t h = std::max(cellDiff, 1);
    int64_t q = value / h;
    int64_t r = value % h;
    // C++ division truncates toward zero, so a negative remainder is turned into a floor. For
    // example, -7 by 5 gives q = -1 and r = -2, which become q = -2 and r = 3. Then 2 * 3 > 5
    // raises q to -1, and the result is -5.
    if (r < 0) {
        r += h;
        --q;
    }
    // Halves round to the even multiple. For 15 by 10, q = 1 and r = 5; q is odd, so it rounds up
    // to 20. For 25, q = 2 stays, giving 20.
    if (2 * r > h || (2 * r == h && (q & 1) != 0))
        ++q;
    return static_cast<int>(q * h);
}

std::vector<int> ExportColumns(const std::vector<int32_t> &leftEdges, int horzCellDiff)
{
    std::vector<int> columns;
    columns.reserve(leftEdges.size());
    for (int32_t edge : leftEdges)
        columns.push_back(SnapToCell(edge, horzCellDiff));
    // Sorting and then removing duplicates leaves the ascending, distinct list that the
    // lower_bound in Link relies on.
    std::sort(columns.begin(), columns.end());
    columns.erase(std::unique(columns.begin(), columns.end()), columns.end());
    return columns;
}

PageEntries::PageEntries(const ExportOptions &options, bool withGraphics)
    : m_options(options), m_withGraphics(withGraphics)
{
}

void PageEntries::Collect(TROZedazi &report, int32_t pageNumber, const std::vector<int> &columns)
{
    // Without graphics, the page is read as texts through a cursor over the store. With graphics,
    // every stored object of the page is visited instead.
    if (!m_withGraphics) {
        StoredTextCursor cursor(RequireStore(report), pageNumber);
        CollectTexts(cursor, columns);
        return;
    }
    // Setting the count to zero reuses the entries of earlier pages. The band is reset because
    // Takes carries it from record to record.
    m_used = 0;
    m_currentBand = -1;
    CollectGraphics(report, pageNumber);
    Link(columns);
}

bool PageEntries::CollectTexts(StoredTextCursor &cursor, const std::vector<int> &columns,
                               const std::vector<int64_t> &watched)
{
    m_used = 0;
    m_currentBand = -1;
    const bool holdsWatched = TakeTexts(cursor, watched);
    Link(columns);
    return holdsWatched;
}

// Whether a record becomes an entry. Every record, taken or not, moves the
// band it belongs to.
bool PageEntries::Takes(int32_t kind, bool visible)
{
    // A page-level object belongs to no band, so it clears the current band, while a band record
    // sets it. Objects from 100 to 199 keep the band seen last, which is why records must arrive
    // in store order.
    if (kind >= FirstPageObjectKind)
        m_currentBand = -1;
    else if (kind < FirstObjectKind)
        m_currentBand = kind;
    if (!visible)
        return false;
    const ExportObjectKind objectKind = ExportObjectKindOf(kind);
    // Without graphics, only texts and check boxes become entries.
    if (objectKind != ExportObjectKind::Text && objectKind != ExportObjectKind::CheckBox &&
        !m_withGraphics)
        return false;
    return m_options.ExportSeparatePages ||
           (m_currentBand != PageHeaderBandIndex && m_currentBand != PageFooterBandIndex);
}

// Texts are decoded straight into the entry that may take them, whose text
// keeps its room from page to page.
bool PageEntries::TakeTexts(StoredTextCursor &cursor, const std::vector<int64_t> &watched)
{
    bool holdsWatched = false;
    StoredTextItem item;
    // Each record spans positions start up to end. For a taken record, lower_bound over the
    // ascending watched list finds whether one of those positions lies in that span. For example,
    // watched {40} and a record from 32 to 48 gives 40 < 48, which is true.
    int64_t start = cursor.Pos();
    // Next decodes the text straight into the slot's string. When a record is not taken, the slot
    // stays free, and the next record overwrites that text.
    while (cursor.Next(item, Slot().Text)) {
        const int64_t end = cursor.Pos();
        const bool taken = Takes(item.Kind, item.Visible);
        if (taken && !watched.empty()) {
            const auto at = std::lower_bound(watched.begin(), watched.end(), start);
            holdsWatched = holdsWatched || (at != watched.end() && *at < end);
        }
        start = end;
        if (!taken)
            continue;
        ExportEntry &e = Slot();
        e.IsCheckBox = ExportObjectKindOf(item.Kind) == ExportObjectKind::CheckBox;
        e.Checked = item.Checked;
        // Check boxes carry no text, so the decoded text is dropped.
        if (e.IsCheckBox)
            e.Text.resize(0);
        Take(item.Kind, item.Rect);
    }
    return holdsWatched;
}

void PageEntries::CollectGraphics(TROZedazi &report, int32_t pageNumber)
{
    ForEachStoredObject(report, pageNumber,
                        [&](int32_t kind, TKZPrintable &object, const TRect &rect, bool visible) {
                            if (!Takes(kind, visible))
                                return;
                            ExportEntry &e = Slot();
                            // The reused slot is reset completely, since it may still hold the
                            // look and the picture of an earlier page.
                            e = ExportEntry();
                            e.Kind = kind; // the look taken next depends on it
                            const ExportObjectKind objectKind = ExportObjectKindOf(kind);
                            if (objectKind == ExportObjectKind::Text) {
                                if (const auto *label = AsLabel(object))
                                    e.Text = label->Text();
                            } else if (objectKind == ExportObjectKind::CheckBox) {
                                e.IsCheckBox = true;
                                if (const auto *box = dynamic_cast<const TKZCheckbox *>(&object))
                                    e.Checked = box->CheckedValue();
                            }
                            TakeGraphics(e, object);
                            Take(kind, rect);
                        });
}

// The entry after the taken ones, made when the page has more entries than
// any before it.
ExportEntry &PageEntries::Slot()
{
    // The vector grows by at most one at a time. m_used never passes its size, so the vector keeps
    // as many entries as the largest page seen.
    if (m_used == m_entries.size())
        m_entries.emplace_back();
    return m_entries[m_used];
}

// Takes the entry in Slot() at the rectangle, in grid order.
void PageEntries::Take(int32_t kind, const TRect &rect)
{
    // Fills the slot and snaps its top-left corner to the grid. It then moves the slot into grid
    // order among the entries already taken, and only after that counts it.
    ExportEntry &e = m_entries[m_used];
    e.Kind = kind;
    e.Left = rect.Left;
    e.Top = rect.Top;
    e.Right = rect.Right;
    e.Bottom = rect.Bottom;
    e.X = SnapToCell(rect.Left, m_options.ExportHorzCellDiff);
    e.Y = SnapToCell(rect.Top, m_options.ExportVertCellDiff);
    PlaceInGridOrder(m_entries.begin(), m_used);
    ++m_used;
}

// Columns and row changes, once the page's entries are in grid order.
void PageEntries::Link(const std::vector<int> &columns)
{
    // Column is the lower_bound index of X. An X missing from the list gets the index of the next
    // larger column, or the list's size when X lies past its end. RowChange marks an entry that
    // lies lower than the one before it. On the same row, the previous entry records this entry's
    // column, and the last entry of each row keeps -1.
    ExportEntry *previous = nullptr;
    for (size_t i = 0; i < m_used; ++i) {
        ExportEntry &e = m_entries[i];
        const auto column = std::lower_bound(columns.begin(), columns.end(), e.X);
        e.Column = static_cast<int>(column - columns.begin());
        e.RowChange = previous && e.Y > previous->Y;
        e.NextColumnOnRow = -1;
        if (previous && !e.RowChange)
            previous->NextColumnOnRow = e.Column;
        previous = &e;
    }
}

bool WritesWorkbook(int type, const QString &fileName)
{
    // A spreadsheet export into a .xlsx name also writes a workbook, matching the choice made in
    // DocumentWriterFor.
    return type == ExportType::Workbook ||
           (type == ExportType::Spreadsheet && IsWorkbookFileName(fileName));
}

std::unique_ptr<DocumentWriter> DocumentWriterFor(TROZedazi &report, const QString &fileName,
                                                  int type, const ExportOptions &options)
{
    // Uses the report's PageCount to choose between the workbook's two memory modes.
    return DocumentWriterFor(report, fileName, type, options, report.PageCount);
}

std::unique_ptr<DocumentWriter> DocumentWriterFor(TROZedazi &report, const QString &fileName,
                                                  int type, const ExportOptions &options,
                                                  int pageCount)
{
    switch (type) {
    case ExportType::Text:
        return std::make_unique<TextDocumentWriter>(options.ExportTextSeparator,
                                                    options.ExportLineSeparator);
    case ExportType::Html:
        return std::make_unique<HtmlDocumentWriter>(fileName, report.DocTitle(), options);
    case ExportType::Spreadsheet:
        if (IsWorkbookFileName(fileName))
            return WorkbookWriterFor(report, fileName, pageCount);
        return std::make_unique<SpreadsheetDocumentWriter>();
    case ExportType::Workbook:
        return WorkbookWriterFor(report, fileName, pageCount);
    default:
        // Any type without a writer raises here. ExportDocument handles Static before it gets this
        // far.
        throw FscError(QStringLiteral("This export type is not available yet."));
    }
}

namespace {
// Pages of a text export are a few kilobytes: one write for many.
constexpr qsizetype BytesPerWrite = 1 << 16;
} // namespace

DocumentWalk::DocumentWalk(DocumentWriter &writer, const ExportOptions &options, OutputFile *file,
                           std::vector<int> columns)
    : m_writer(writer), m_file(file), m_columns(std::move(columns)),
      m_entries(options, writer.WantsGraphics())
{
}

void DocumentWalk::Start()
{
    // The column list reaches the writer before StartDocument.
    m_writer.SetColumns(m_columns);
    m_writer.StartDocument(m_out);
}

void DocumentWalk::AddCollectedPage()
{
    // A page break goes between pages and never before the first one.
    if (++m_pagesAdded > 1)
        m_writer.PageBreak(m_out);
    m_writer.StartPage(m_out);
    for (const ExportEntry &entry : m_entries)
        m_writer.Entry(entry, m_out);
    m_writer.FinishPage(m_out);
    // Once the buffer holds 64 KiB (1 << 16), it is flushed, so small pages gather into fewer
    // writes. Finish flushes whatever remains.
    if (m_out.size() >= BytesPerWrite)
        Flush();
}

void DocumentWalk::AddStoredPage(TROZedazi &report)
{
    // Pages are numbered from 1, so the first call collects page 1.
    m_entries.Collect(report, m_pagesAdded + 1, m_columns);
    AddCollectedPage();
}

void DocumentWalk::Finish()
{
    // The held-back part is written after the final flush, so it lands behind everything that was
    // buffered.
    m_writer.FinishDocument(m_out);
    Flush();
    if (m_file)
        m_writer.WriteHeldBack(m_file->device());
}

void DocumentWalk::Flush()
{
    // Without a file, the buffered bytes are simply discarded.
    if (m_file)
        WriteOut(*m_file, m_out);
    m_out.clear();
}

namespace {

void WalkPages(TROZedazi &report, DocumentWriter &writer, const ExportOptions &options,
               OutputFile *file)
{
    // The left edges of the whole store give one column list, which every page shares.
    PageStore &store = RequireStore(report);
    DocumentWalk walk(writer, options, file,
                      ExportColumns(store.ReadLeftEdges(), options.ExportHorzCellDiff));
    walk.Start();
    const int32_t pages = store.IndexedPageCount();
    // Adds stored pages until their number reaches the store's indexed page count. A store of zero
    // pages yields only the writer's start and finish.
    while (walk.PagesAdded() < pages)
        walk.AddStoredPage(report);
    walk.Finish();
}

} // namespace

EncodingOutcome ExportDocument(TROZedazi &report, const QString &fileName, int type,
                               const ExportOptions &options)
{
    // The Static type saves the report file itself and returns an empty encoding outcome.
    if (type == ExportType::Static) {
        report.SaveToFile(fileName);
        return {};
    }
    std::unique_ptr<DocumentWriter> writer = DocumentWriterFor(report, fileName, type, options);
    // A writer that makes its own file gets no OutputFile, and no file is opened here.
    if (writer->WritesOwnFile()) {
        WalkPages(report, *writer, options, nullptr);
        return CommitDocument(*writer, nullptr);
    }
    OutputFile file(fileName);
    if (!file.open())
        throw FscError(
            QStringLiteral("Cannot create file \"%1\". %2").arg(fileName, file.errorString()));
    WalkPages(report, *writer, options, &file);
    return CommitDocument(*writer, &file);
}

EncodingOutcome CommitDocument(DocumentWriter &writer, OutputFile *file)
{
    // With no OutputFile, the writer commits its own file. Otherwise the output file commits, and
    // a failure raises with its name and error text.
    if (!file)
        writer.Commit();
    else if (!file->commit())
        throw FscError(CannotWriteText(*file));
    return writer.Outcome();
}
