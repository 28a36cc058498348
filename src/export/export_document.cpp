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

constexpr int32_t FirstObjectKind = 100;
constexpr int32_t FirstPageObjectKind = 200;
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

std::unique_ptr<DocumentWriter> WorkbookWriterFor(TROZedazi &report, const QString &fileName)
{
    const bool constantMemory = report.PageCount > WorkbookDocumentWriter::SharedStringsUpToPages;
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
    return e.Kind < FirstObjectKind && e.Kind < held.Kind;
}

// Moves the entry at last to its place among those before it. The entries
// arrive nearly in grid order, and the ones before are in grid order with
// every entry the new one goes before after all those it does not, so the
// search runs from the end.
void PlaceInGridOrder(std::vector<ExportEntry>::iterator first, size_t last)
{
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
    if (bytes.isEmpty())
        return;
    if (!file.writeAll(bytes))
        throw FscError(CannotWriteText(file));
    bytes.clear();
}

} // namespace

ExportObjectKind ExportObjectKindOf(int32_t kind)
{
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
    const int64_t h = std::max(cellDiff, 1);
    int64_t q = value / h;
    int64_t r = value % h;
    if (r < 0) {
        r += h;
        --q;
    }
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
    m_used = 0;
    m_currentBand = -1;
    if (m_withGraphics)
        CollectGraphics(report, pageNumber);
    else
        CollectTexts(report, pageNumber);
    Link(columns);
}

// Whether a record becomes an entry. Every record, taken or not, moves the
// band it belongs to.
bool PageEntries::Takes(int32_t kind, bool visible)
{
    if (kind >= FirstPageObjectKind)
        m_currentBand = -1;
    else if (kind < FirstObjectKind)
        m_currentBand = kind;
    if (!visible)
        return false;
    const ExportObjectKind objectKind = ExportObjectKindOf(kind);
    if (objectKind != ExportObjectKind::Text && objectKind != ExportObjectKind::CheckBox &&
        !m_withGraphics)
        return false;
    return m_options.ExportSeparatePages ||
           (m_currentBand != PageHeaderBandIndex && m_currentBand != PageFooterBandIndex);
}

// Texts are decoded straight into the entry that may take them, whose text
// keeps its room from page to page.
void PageEntries::CollectTexts(TROZedazi &report, int32_t pageNumber)
{
    StoredTextCursor cursor(RequireStore(report), pageNumber);
    StoredTextItem item;
    while (cursor.Next(item, Slot().Text)) {
        if (!Takes(item.Kind, item.Visible))
            continue;
        ExportEntry &e = Slot();
        e.IsCheckBox = ExportObjectKindOf(item.Kind) == ExportObjectKind::CheckBox;
        e.Checked = item.Checked;
        if (e.IsCheckBox)
            e.Text.resize(0);
        Take(item.Kind, item.Rect);
    }
}

void PageEntries::CollectGraphics(TROZedazi &report, int32_t pageNumber)
{
    ForEachStoredObject(report, pageNumber,
                        [&](int32_t kind, TKZPrintable &object, const TRect &rect, bool visible) {
                            if (!Takes(kind, visible))
                                return;
                            ExportEntry &e = Slot();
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
    if (m_used == m_entries.size())
        m_entries.emplace_back();
    return m_entries[m_used];
}

// Takes the entry in Slot() at the rectangle, in grid order.
void PageEntries::Take(int32_t kind, const TRect &rect)
{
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

std::unique_ptr<DocumentWriter> DocumentWriterFor(TROZedazi &report, const QString &fileName,
                                                  int type, const ExportOptions &options)
{
    switch (type) {
    case ExportType::Text:
        return std::make_unique<TextDocumentWriter>(options.ExportTextSeparator,
                                                    options.ExportLineSeparator);
    case ExportType::Html:
        return std::make_unique<HtmlDocumentWriter>(fileName, report.DocTitle(), options);
    case ExportType::Spreadsheet:
        if (IsWorkbookFileName(fileName))
            return WorkbookWriterFor(report, fileName);
        return std::make_unique<SpreadsheetDocumentWriter>();
    case ExportType::Workbook:
        return WorkbookWriterFor(report, fileName);
    default:
        throw FscError(QStringLiteral("This export type is not available yet."));
    }
}

namespace {

constexpr qsizetype BytesPerWrite = 1 << 16;

void WalkPages(TROZedazi &report, DocumentWriter &writer, const ExportOptions &options,
               OutputFile *file)
{
    PageStore &store = RequireStore(report);
    const std::vector<int> columns =
        ExportColumns(store.ReadLeftEdges(), options.ExportHorzCellDiff);
    writer.SetColumns(columns);
    QByteArray out;
    auto flush = [&] {
        if (file)
            WriteOut(*file, out);
        out.clear();
    };
    PageEntries entries(options, writer.WantsGraphics());
    writer.StartDocument(out);
    const int32_t pages = store.IndexedPageCount();
    for (int32_t page = 1; page <= pages; ++page) {
        if (page > 1)
            writer.PageBreak(out);
        writer.StartPage(out);
        entries.Collect(report, page, columns);
        for (const ExportEntry &entry : entries)
            writer.Entry(entry, out);
        writer.FinishPage(out);
        // Pages of a text export are a few kilobytes: one write for many.
        if (out.size() >= BytesPerWrite)
            flush();
    }
    writer.FinishDocument(out);
    flush();
    if (file)
        writer.WriteHeldBack(file->device());
}

} // namespace

EncodingOutcome ExportDocument(TROZedazi &report, const QString &fileName, int type,
                               const ExportOptions &options)
{
    if (type == ExportType::Static) {
        report.SaveToFile(fileName);
        return {};
    }
    std::unique_ptr<DocumentWriter> writer = DocumentWriterFor(report, fileName, type, options);
    if (writer->WritesOwnFile()) {
        WalkPages(report, *writer, options, nullptr);
        writer->Commit();
        return writer->Outcome();
    }
    OutputFile file(fileName);
    if (!file.open())
        throw FscError(
            QStringLiteral("Cannot create file \"%1\". %2").arg(fileName, file.errorString()));
    WalkPages(report, *writer, options, &file);
    if (!file.commit())
        throw FscError(CannotWriteText(file));
    return writer->Outcome();
}
