#include "export/export_document.h"

#include "export/text_writer.h"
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
constexpr int32_t TextKind = 101;
constexpr int32_t CheckBoxKind = 107;

bool IsTextKind(int32_t kind)
{
    return kind % 100 == TextKind % 100 && kind >= FirstObjectKind;
}

bool IsCheckBoxKind(int32_t kind)
{
    return kind % 100 == CheckBoxKind % 100 && kind >= FirstObjectKind;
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

std::unique_ptr<DocumentWriter> WriterFor(int type, QChar textSeparator,
                                          const QString &lineSeparator)
{
    if (type == ExportType::Text)
        return std::make_unique<TextDocumentWriter>(textSeparator, lineSeparator);
    throw FscError(QStringLiteral("This export type is not available yet."));
}

void WriteOut(OutputFile &file, QByteArray &bytes)
{
    if (bytes.isEmpty())
        return;
    if (!file.writeAll(bytes))
        throw FscError(QStringLiteral("Cannot write file \"%1\". %2")
                           .arg(file.fileName(), file.errorString()));
    bytes.clear();
}

} // namespace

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
                                            const DocumentExportOptions &options, bool withGraphics)
{
    std::vector<ExportEntry> entries;
    int currentBand = -1;
    ForEachStoredText(report, pageNumber,
                      [&](int32_t kind, TKZPrintable &object, const TRect &rect, bool visible) {
                          if (kind >= FirstPageObjectKind)
                              currentBand = -1;
                          else if (kind < FirstObjectKind)
                              currentBand = kind;
                          if (!visible)
                              return;
                          const bool text = IsTextKind(kind);
                          const bool checkBox = IsCheckBoxKind(kind);
                          if (!text && !checkBox && !withGraphics)
                              return;
                          if (!options.SeparatePages && (currentBand == 0 || currentBand == 8))
                              return;
                          ExportEntry e;
                          e.Kind = kind;
                          e.Left = rect.Left;
                          e.Top = rect.Top;
                          e.Right = rect.Right;
                          e.Bottom = rect.Bottom;
                          e.X = SnapToCell(rect.Left, options.HorzCellDiff);
                          e.Y = SnapToCell(rect.Top, options.VertCellDiff);
                          if (text) {
                              if (const auto *label = dynamic_cast<const TKZLabel *>(&object))
                                  e.Text = label->Text();
                          } else if (checkBox) {
                              e.IsCheckBox = true;
                              if (const auto *box = dynamic_cast<const TKZCheckbox *>(&object))
                                  e.Checked = box->CheckedValue();
                          }
                          entries.insert(InsertionPoint(entries, e), std::move(e));
                      });
    int previousY = 0;
    bool havePrevious = false;
    for (ExportEntry &e : entries) {
        const auto column = std::lower_bound(columns.begin(), columns.end(), e.X);
        e.Column = static_cast<int>(column - columns.begin());
        e.RowChange = havePrevious && e.Y > previousY;
        previousY = e.Y;
        havePrevious = true;
    }
    return entries;
}

void ExportDocument(TROZedazi &report, const QString &fileName, int type, const QString &,
                    const QString &, const QString &lineSeparator, QChar textSeparator,
                    int vertCellDiff, int horzCellDiff, bool separatePages)
{
    if (type == ExportType::Static) {
        report.SaveToFile(fileName);
        return;
    }
    std::unique_ptr<DocumentWriter> writer = WriterFor(type, textSeparator, lineSeparator);
    OutputFile file(fileName);
    if (!file.open())
        throw FscError(
            QStringLiteral("Cannot create file \"%1\". %2").arg(fileName, file.errorString()));

    PageStore &store = RequireStore(report);
    const DocumentExportOptions options{horzCellDiff, vertCellDiff, separatePages};
    const std::vector<int> columns = ExportColumns(store.ReadLeftEdges(), horzCellDiff);
    QByteArray out;
    writer->StartDocument(out);
    const int32_t pages = store.IndexedPageCount();
    for (int32_t page = 1; page <= pages; ++page) {
        if (page > 1)
            writer->PageBreak(out);
        writer->StartPage(out);
        for (const ExportEntry &entry :
             CollectPageEntries(report, page, columns, options, writer->WantsGraphics()))
            writer->Entry(entry, out);
        writer->FinishPage(out);
        WriteOut(file, out);
    }
    writer->FinishDocument(out);
    WriteOut(file, out);
    if (!file.commit())
        throw FscError(
            QStringLiteral("Cannot write file \"%1\". %2").arg(fileName, file.errorString()));
}
