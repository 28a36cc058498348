#include "export/export_document.h"

#include "export/html_writer.h"
#include "export/spreadsheet_writer.h"
#include "export/text_writer.h"
#include "export/workbook_writer.h"
#include "layout/pagedraw.h"
#include "layout/reportstore.h"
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

// Before the first held entry the new one goes before. The entries arrive
// nearly in grid order and the list built this way keeps every entry that
// the new one goes before after all those it does not, so the search runs
// from the end.
std::vector<ExportEntry>::iterator InsertionPoint(std::vector<ExportEntry> &entries,
                                                  const ExportEntry &e)
{
    auto at = entries.end();
    while (at != entries.begin() && GoesBefore(e, *(at - 1)))
        --at;
    return at;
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

int SnapToCell(int value, int cellDiff)
{
    const int h = std::max(cellDiff, 1);
    return RoundHalfEven(static_cast<double>(value) / h) * h;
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

std::vector<ExportEntry> CollectPageEntries(TROZedazi &report, int32_t pageNumber,
                                            const std::vector<int> &columns,
                                            const ExportOptions &options, bool withGraphics)
{
    std::vector<ExportEntry> entries;
    int currentBand = -1;
    auto collect = [&](int32_t kind, TKZPrintable &object, const TRect &rect, bool visible) {
        if (kind >= FirstPageObjectKind)
            currentBand = -1;
        else if (kind < FirstObjectKind)
            currentBand = kind;
        if (!visible)
            return;
        const ExportObjectKind objectKind = ExportObjectKindOf(kind);
        const bool text = objectKind == ExportObjectKind::Text;
        const bool checkBox = objectKind == ExportObjectKind::CheckBox;
        if (!text && !checkBox && !withGraphics)
            return;
        if (!options.ExportSeparatePages &&
            (currentBand == PageHeaderBandIndex || currentBand == PageFooterBandIndex))
            return;
        ExportEntry e;
        e.Kind = kind;
        e.Left = rect.Left;
        e.Top = rect.Top;
        e.Right = rect.Right;
        e.Bottom = rect.Bottom;
        e.X = SnapToCell(rect.Left, options.ExportHorzCellDiff);
        e.Y = SnapToCell(rect.Top, options.ExportVertCellDiff);
        if (text) {
            if (const auto *label = AsLabel(object))
                e.Text = label->Text();
        } else if (checkBox) {
            e.IsCheckBox = true;
            if (const auto *box = dynamic_cast<const TKZCheckbox *>(&object))
                e.Checked = box->CheckedValue();
        }
        if (withGraphics)
            TakeGraphics(e, object);
        entries.insert(InsertionPoint(entries, e), std::move(e));
    };
    if (withGraphics)
        ForEachStoredObject(report, pageNumber, collect);
    else
        ForEachStoredText(report, pageNumber, collect);
    int previousY = 0;
    bool havePrevious = false;
    ExportEntry *previous = nullptr;
    for (ExportEntry &e : entries) {
        const auto column = std::lower_bound(columns.begin(), columns.end(), e.X);
        e.Column = static_cast<int>(column - columns.begin());
        e.RowChange = havePrevious && e.Y > previousY;
        if (previous && !e.RowChange)
            previous->NextColumnOnRow = e.Column;
        previousY = e.Y;
        havePrevious = true;
        previous = &e;
    }
    return entries;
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
    writer.StartDocument(out);
    const int32_t pages = store.IndexedPageCount();
    for (int32_t page = 1; page <= pages; ++page) {
        if (page > 1)
            writer.PageBreak(out);
        writer.StartPage(out);
        for (const ExportEntry &entry :
             CollectPageEntries(report, page, columns, options, writer.WantsGraphics()))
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
