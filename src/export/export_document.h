#pragma once

#include <QChar>
#include <QString>
#include <cstdint>
#include <vector>

class TROZedazi;

// Export kinds of ExportReport and ExportDocument.
namespace ExportType {
constexpr int Text = 0;
constexpr int Html = 1;
constexpr int Spreadsheet = 2;
constexpr int Static = 10;
constexpr int FirstPicture = 20;
} // namespace ExportType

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
    QString Text;         // text objects
    bool Checked = false; // check boxes
    bool IsCheckBox = false;
};

// The code page an export was written in, and how many characters it could
// not hold (each written as "?").
struct EncodingOutcome
{
    QString CodePage;
    qsizetype ReplacedCharacters = 0;
};

// What a document writer adds at the points of the page walk. The writer
// owns the output bytes; the walk writes them to the file.
class DocumentWriter
{
public:
    virtual ~DocumentWriter() = default;
    virtual void StartDocument(QByteArray &out) = 0;
    virtual void PageBreak(QByteArray &out) = 0;
    virtual void StartPage(QByteArray & /*out*/) {}
    virtual void Entry(const ExportEntry &entry, QByteArray &out) = 0;
    virtual void FinishPage(QByteArray & /*out*/) {}
    virtual void FinishDocument(QByteArray &out) = 0;
    // Bands, shapes, pictures and plain objects are collected only for
    // writers that draw them.
    virtual bool WantsGraphics() const { return false; }
    virtual EncodingOutcome Outcome() const { return {}; }
};

struct DocumentExportOptions
{
    int HorzCellDiff = 12;
    int VertCellDiff = 8;
    bool SeparatePages = false;
};

// Left edge or top snapped to a cell difference: v / h rounded (halves to
// even) times h. A difference below 1 counts as 1.
int SnapToCell(int value, int cellDiff);

// The column list: the snapped left edges, distinct and ascending.
std::vector<int> ExportColumns(const std::vector<int32_t> &leftEdges, int horzCellDiff);

// The entries of one stored page in grid order. Page headers and footers
// are left out unless the export keeps separate pages.
std::vector<ExportEntry> CollectPageEntries(TROZedazi &report, int32_t pageNumber,
                                            const std::vector<int> &columns,
                                            const DocumentExportOptions &options,
                                            bool withGraphics);

// Walks every page of the report's complete store through the writer and
// writes the result to fileName. The file is written under a temporary name
// and only takes its name when complete: a failed export never leaves a
// file that looks finished.
EncodingOutcome ExportDocument(TROZedazi &report, const QString &fileName, int type,
                               const QString &pictureFormat, const QString &encodingName,
                               const QString &lineSeparator, QChar textSeparator, int vertCellDiff,
                               int horzCellDiff, bool separatePages);
