#pragma once

#include "export/export_options.h"
#include "platform/geometry.h"

#include <QByteArray>
#include <QImage>
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

class OutputFile;
class QIODevice;
class StoredTextCursor;
class TROZedazi;

// How a text object looks, for writers that style their cells.
struct ExportTextStyle
{
    QString FontName;
    int FontSize = 0;
    int FontStyle = 0; // 1 bold, 2 italic, 4 strike-out, 8 underline
    QString ForegroundColor;
    int Align = 0; // 0 left, 1 right, 2 centre
    bool WordWrap = false;
};

// One object of a page as the document writers see it, in the order of the
// cell grid: top to bottom, then left to right.
struct ExportEntry
{
    int32_t Kind = 0;
    int X = 0; // left edge snapped to the horizontal cell difference
    int Y = 0; // top snapped to the vertical cell difference
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
    int Column = 0; // index of X in the column list
    bool RowChange = false;
    // Column of the next entry of the page when it lies on the same row, else -1.
    int NextColumnOnRow = -1;
    QString Text;         // text objects
    bool Checked = false; // check boxes
    bool IsCheckBox = false;

    // Only for writers that want graphics.
    ExportTextStyle Style;
    QString BackgroundColor;
    QString HyperLink;
    // Foreground of images, shapes and check boxes; null for the rest.
    QImage Picture;
};

// The code page an export was written in, and how many characters it could
// not hold (each written as "?").
struct EncodingOutcome
{
    QString CodePage;
    qsizetype ReplacedCharacters = 0;
};

// What a page record's kind code stands for; objects on the page itself
// carry their kind plus 100.
enum class ExportObjectKind
{
    Band,
    Text,
    Picture,
    Shape,
    CheckBox,
    Other
};
ExportObjectKind ExportObjectKindOf(int32_t kind);

// What a document writer adds at the points of the page walk. The walk
// writes what the writer appends to out into the file after every page.
class DocumentWriter
{
public:
    virtual ~DocumentWriter() = default;
    // The column list of the grid, before the document starts.
    virtual void SetColumns(const std::vector<int> & /*columns*/) {}
    virtual void StartDocument(QByteArray &out) = 0;
    virtual void PageBreak(QByteArray &out) = 0;
    virtual void StartPage(QByteArray & /*out*/) {}
    virtual void Entry(const ExportEntry &entry, QByteArray &out) = 0;
    virtual void FinishPage(QByteArray & /*out*/) {}
    virtual void FinishDocument(QByteArray &out) = 0;
    // Written after everything FinishDocument appended, straight into the
    // file: for writers that hold a large part back until the end.
    virtual void WriteHeldBack(QIODevice & /*file*/) {}
    // Writers that make their own file (a workbook) leave out empty; the
    // walk then creates no file and calls Commit when all went well.
    virtual bool WritesOwnFile() const { return false; }
    virtual void Commit() {}
    // Bands, shapes, pictures and plain objects are collected only for
    // writers that draw them.
    virtual bool WantsGraphics() const { return false; }
    virtual EncodingOutcome Outcome() const { return {}; }
};

// Left edge or top snapped to a cell difference: v / h rounded (halves to
// even) times h. A difference below 1 counts as 1.
int SnapToCell(int value, int cellDiff);

// The column list: the snapped left edges, distinct and ascending.
std::vector<int> ExportColumns(const std::vector<int32_t> &leftEdges, int horzCellDiff);

// The entries of one stored page in grid order. Page headers and footers
// are left out unless the export keeps separate pages. The entries are kept
// from page to page, so that their room and that of their texts serves the
// next page again.
class PageEntries
{
public:
    // Writers that want graphics get bands, shapes, pictures and plain
    // objects too, with the look of every entry.
    PageEntries(const ExportOptions &options, bool withGraphics);

    // Collects page pageNumber, replacing the page before.
    void Collect(TROZedazi &report, int32_t pageNumber, const std::vector<int> &columns);
    // The same for writers without graphics, from a cursor over the page.
    // True when a record taken holds one of the positions watched (ascending).
    bool CollectTexts(StoredTextCursor &cursor, const std::vector<int> &columns,
                      const std::vector<int64_t> &watched = {});

    const ExportEntry *begin() const { return m_entries.data(); }
    const ExportEntry *end() const { return m_entries.data() + m_used; }
    size_t size() const { return m_used; }

private:
    bool TakeTexts(StoredTextCursor &cursor, const std::vector<int64_t> &watched);
    void CollectGraphics(TROZedazi &report, int32_t pageNumber);
    bool Takes(int32_t kind, bool visible);
    ExportEntry &Slot();
    void Take(int32_t kind, const TRect &rect);
    void Link(const std::vector<int> &columns);

    const ExportOptions &m_options;
    bool m_withGraphics;
    std::vector<ExportEntry> m_entries;
    size_t m_used = 0;
    int m_currentBand = -1;
};

// The writer of a document export kind; raises for kinds without one.
std::unique_ptr<DocumentWriter> DocumentWriterFor(TROZedazi &report, const QString &fileName,
                                                  int type, const ExportOptions &options);
// The same for a report of as many pages as given (a workbook of many pages
// is written in constant memory).
std::unique_ptr<DocumentWriter> DocumentWriterFor(TROZedazi &report, const QString &fileName,
                                                  int type, const ExportOptions &options,
                                                  int pageCount);

// Whether an export of the kind into the file writes a workbook (.xlsx).
bool WritesWorkbook(int type, const QString &fileName);

// The page walk of a document export, page by page: the writer's start, each
// page's entries in grid order, the writer's end. What the writer appends
// goes to the file (none for writers that make their own) every few pages.
class DocumentWalk
{
public:
    DocumentWalk(DocumentWriter &writer, const ExportOptions &options, OutputFile *file,
                 std::vector<int> columns);

    const std::vector<int> &Columns() const { return m_columns; }
    // The entries of the page to add next; collect them before adding it.
    PageEntries &Entries() { return m_entries; }
    int32_t PagesAdded() const { return m_pagesAdded; }

    void Start();
    // Writes the entries collected as the next page.
    void AddCollectedPage();
    // Collects the next page from the report's store and writes it.
    void AddStoredPage(TROZedazi &report);
    void Finish();

private:
    void Flush();

    DocumentWriter &m_writer;
    OutputFile *m_file;
    std::vector<int> m_columns;
    PageEntries m_entries;
    QByteArray m_out;
    int32_t m_pagesAdded = 0;
};

// Walks every page of the report's complete store through the writer and
// writes the result to fileName. The file is written under a temporary name
// and only takes its name when complete: a failed export never leaves a
// file that looks finished. Type 10 saves the static report file.
EncodingOutcome ExportDocument(TROZedazi &report, const QString &fileName, int type,
                               const ExportOptions &options);

// The end of a walk that went well: the output file, or the writer's own
// file when there is none, takes its name.
EncodingOutcome CommitDocument(DocumentWriter &writer, OutputFile *file);
