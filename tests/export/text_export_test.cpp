// The cell grid and the text writer on entries made by hand.
#include "export/export_document.h"
#include "export/text_writer.h"
#include "platform/env_guard.h"

#include <gtest/gtest.h>

namespace {

TEST(CellGrid, LeftEdgesSnapToDistinctSortedColumns)
{
    struct Case
    {
        std::vector<int32_t> Edges;
        int Diff;
        std::vector<int> Columns;
    };
    const Case cases[] = {
        {{5, 9}, 12, {0, 12}},      // 5/12 rounds to 0, 9/12 to 1
        {{5, 9}, 20, {0}},          // both round to 0
        {{30, 18, 6}, 12, {0, 24}}, // 0.5 and 2.5 round to the even neighbour
        {{100, 38, 100}, 12, {36, 96}},
        {{7}, 0, {7}}, // a difference below 1 counts as 1
    };
    for (const Case &c : cases)
        EXPECT_EQ(ExportColumns(c.Edges, c.Diff), c.Columns) << c.Diff;
}

// Snapping runs in integers; it must round as the division in reals would,
// halves to the even neighbour, on both sides of zero.
TEST(CellGrid, SnapsToTheNearestCellHalvesToEven)
{
    struct Case
    {
        int Value;
        int Diff;
        int Snapped;
    };
    const Case cases[] = {
        {6, 12, 0},     {18, 12, 24},  {7, 12, 12},  {5, 12, 0},   {-6, 12, 0},
        {-18, 12, -24}, {-7, 12, -12}, {-5, 12, 0},  {30, 12, 24}, {4, 8, 0},
        {12, 8, 16},    {5, 0, 5},     {-5, -3, -5}, {9, 1, 9},    {0, 12, 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(SnapToCell(c.Value, c.Diff), c.Snapped) << c.Value << " / " << c.Diff;
}

ExportEntry Text(const QString &text, int column, bool rowChange = false)
{
    ExportEntry e;
    e.Kind = 101;
    e.Text = text;
    e.Column = column;
    e.RowChange = rowChange;
    return e;
}

ExportEntry Box(bool checked, int column, bool rowChange = false)
{
    ExportEntry e = Text(QString(), column, rowChange);
    e.Kind = 107;
    e.IsCheckBox = true;
    e.Checked = checked;
    return e;
}

QByteArray Write(const std::vector<std::vector<ExportEntry>> &pages, QChar sep = QChar(9),
                 const QString &lineSeparator = "\r\n", EncodingOutcome *outcome = nullptr)
{
    TextDocumentWriter writer(sep, lineSeparator);
    QByteArray out;
    writer.StartDocument(out);
    for (size_t page = 0; page < pages.size(); ++page) {
        if (page > 0)
            writer.PageBreak(out);
        writer.StartPage(out);
        for (const ExportEntry &e : pages[page])
            writer.Entry(e, out);
        writer.FinishPage(out);
    }
    writer.FinishDocument(out);
    if (outcome)
        *outcome = writer.Outcome();
    return out;
}

TEST(TextWriter, WritesRowsColumnsAndPageBreaks)
{
    struct Case
    {
        const char *Name;
        std::vector<std::vector<ExportEntry>> Pages;
        QByteArray Expected;
    };
    const Case cases[] = {
        {"columns 0, 2 and 3 on one row",
         {{Text("A", 0), Text("B", 2), Text("C", 3)}},
         "A\t\tB\tC"},
        {"one label alone has no line separator", {{Text("only", 0)}}, "only"},
        {"two pages of one row", {{Text("one", 0)}, {Text("two", 0)}}, "one\r\ntwo\r\n"},
        {"a row change starts at column 0 again",
         {{Text("a", 1), Text("b", 1, true), Text("c", 2)}},
         "\ta\r\n\tb\tc\r\n"},
        {"check boxes as T and F", {{Box(true, 0), Box(false, 1)}}, "T\tF"},
        {"same column twice is written back to back", {{Text("x", 1), Text("y", 1)}}, "\txy"},
        {"texts keep separators and line breaks", {{Text("a\tb\nc", 0)}}, "a\tb\nc"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Write(c.Pages), c.Expected) << c.Name;
    EXPECT_EQ(Write({{Text("a", 0), Text("b", 1, true)}}, ';', "\n"), "a\n;b\n");
    const EnvGuard page("FOLIOSCOPE_CODEPAGE", QByteArray("1252"));
    EXPECT_EQ(Write({{Text("a", 0), Text("b", 1)}}, QChar(0xA7)), QByteArray("a\xA7"
                                                                             "b"));
}

TEST(TextWriter, CharactersOutsideTheCodePageFollowItsConversion)
{
    const EnvGuard page("FOLIOSCOPE_CODEPAGE", QByteArray("1252"));
    EXPECT_EQ(Write({{Text(QString::fromUtf8("\xc3\xa9\xe2\x82\xac"), 0)}}), "\xe9\x80");
}

// On a UTF-8 system nothing is lost; a page the user forces writes "?" for
// what it lacks and says how many there were.
TEST(TextWriter, UnicodeTextIsWrittenWholeUnlessAPageIsForced)
{
    const EnvGuard locale("LC_ALL", QByteArray("C.UTF-8"));
    const QString text = QStringLiteral("Zo\u00eb \u041f\u0440\u0438\u0432\u0435\u0442 "
                                        "\u6771\u4eac \U0001F600");
    const std::vector<std::vector<ExportEntry>> pages = {{Text(text, 0), Text("x", 1, true)}};
    struct Case
    {
        std::optional<QByteArray> Forced;
        QByteArray Expected;
        QString CodePage;
        qsizetype Replaced;
    };
    const Case cases[] = {
        {std::nullopt, text.toUtf8() + "\r\n\tx\r\n", "UTF-8", 0},
        {"1252", "Zo\xEB ?????? ?? ?\r\n\tx\r\n", "windows-1252", 9},
        {"1251", "Zo? \xCF\xF0\xE8\xE2\xE5\xF2 ?? ?\r\n\tx\r\n", "windows-1251", 4},
    };
    for (const Case &c : cases) {
        const EnvGuard page("FOLIOSCOPE_CODEPAGE", c.Forced);
        EncodingOutcome outcome;
        EXPECT_EQ(Write(pages, QChar(9), "\r\n", &outcome), c.Expected) << c.CodePage.toStdString();
        EXPECT_EQ(outcome.CodePage, c.CodePage);
        EXPECT_EQ(outcome.ReplacedCharacters, c.Replaced) << c.CodePage.toStdString();
    }
    // A text beyond ASCII after a row change and separators: the plain path
    // gives up on it and the piece is written once, whole.
    EXPECT_EQ(Write({{Text("a", 0), Text(QStringLiteral("\u00e9"), 2, true), Text("b", 3)}}),
              "a\r\n\t\t\xC3\xA9\tb\r\n");
}

// Plain ASCII is written without a converter only where the code page keeps
// it as it is; a page that does not (EBCDIC) still converts every piece.
TEST(TextWriter, EveryPieceFollowsTheChosenCodePage)
{
    struct Case
    {
        const char *CodePage;
        QByteArray Expected;
    };
    const Case cases[] = {
        {"1252", QByteArray("A\tb\xe9", 4)},
        {"65001", QByteArray("A\tb\xc3\xa9", 5)},
        {"IBM037", QByteArray("\xc1\x05\x82\x51", 4)},
    };
    for (const Case &c : cases) {
        const EnvGuard page("FOLIOSCOPE_CODEPAGE", QByteArray(c.CodePage));
        EXPECT_EQ(Write({{Text("A", 0), Text(QString::fromUtf8("b\xc3\xa9"), 1)}}), c.Expected)
            << c.CodePage;
    }
}

} // namespace
