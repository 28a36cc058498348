/*
 * Tests the geometry scripts of report objects: replacing stand-alone LEFT, TOP, WIDTH, HEIGHT and
 * VISIBLE words in an expression with a rectangle's values, running OnPrint assignments over an
 * object's rectangle and visibility, and the Prepare step that applies highlight, script and
 * drawing only while formatting. Each script case starts from a fresh rectangle and visible flag,
 * so results never carry over between cases, while Prepare deliberately keeps one rectangle across
 * calls to show the script running each time.
 */
#include "expr/scripts.h"
#include "functions_test_support.h"
#include "report_fixture.h"

#include <gtest/gtest.h>

namespace {

TEST(ScriptWords, StandAloneWordsTakeTheRectanglesValues)
{
    // TRect takes left, top, right and bottom, so width is 40 - 10 and height 60 - 20.
    const TRect rect(10, 20, 40, 60); // left 10, top 20, width 30, height 40
    // Only whole upper-case words outside quotes are replaced: LEFTX, XLEFT, "left", "Left" and
    // 'LEFT' stay as written.
    const std::pair<const char *, const char *> cases[] = {
        {"LEFT + 10", "10 + 10"},
        {"(TOP*2)", "(20*2)"},
        {"WIDTH/HEIGHT", "30/40"},
        {"LEFT-TOP+WIDTH", "10-20+30"},
        {"VISIBLE", "True"},
        {"LEFTX + XLEFT", "LEFTX + XLEFT"},
        {"left + Left", "left + Left"},
        {"'LEFT'", "'LEFT'"},
        {"FIELDVAL(WIDTH)", "FIELDVAL(30)"},
        {"IIF(1 = 1, WIDTH, HEIGHT)", "IIF(1 = 1, WIDTH, 40)"},
    };
    for (const auto &[expression, substituted] : cases)
        EXPECT_EQ(Scripts::SubstituteGeometry(expression, rect), substituted) << expression;
}

struct ScriptCase
{
    const char *script;
    TRect rect;
    bool visible;
};

TEST(OnPrintScript, MovesResizesAndHides)
{
    TROZedazi report;
    report.CurrentPage = 3;
    auto *label = CreatePrintable<TKZLabel>(report.DataBand());
    // Worked cases: WIDTH := WIDTH * 2 makes width 160, so right is 100 + 160 = 260; TOP := 0
    // keeps the height 16, so bottom becomes 16; moving LEFT moves right with it.
    const TRect start(100, 50, 180, 66);
    const ScriptCase cases[] = {
        {"LEFT := LEFT + 10;", TRect(110, 50, 190, 66), true},
        {"TOP := 0;", TRect(100, 0, 180, 16), true},
        {"WIDTH := WIDTH * 2; HEIGHT := 20;", TRect(100, 50, 260, 70), true},
        {"LEFT := 10; WIDTH := LEFT;", TRect(10, 50, 20, 66), true},
        {"HEIGHT := 2.5;", TRect(100, 50, 180, 52), true}, // halves round to even
        {"HEIGHT := 3.5;", TRect(100, 50, 180, 54), true},
        {"VISIBLE := FALSE;", start, false},
        {"VISIBLE := 'true';", start, true},
        {"VISIBLE := 1;", start, false},
        {"VISIBLE := VISIBLE;", start, true},
        // Unknown targets and missing ":=" end the script; so does a value that is no number.
        {"COLOR := 5; LEFT := 0;", start, true},
        {"LEFT = 0; TOP := 0;", start, true},
        {"LEFT := 10", start, true},
        {"LEFT := abc;", start, true},
        {"TOP := 5; LEFT := abc; WIDTH := 1;", TRect(100, 5, 180, 21), true},
        {"  left := 0;", start, true},
        {"", start, true},
    };
    for (const auto &c : cases) {
        // Setting the script each time replaces the previous one on the reused label.
        label->SetOnPrint(c.script);
        TRect rect = start;
        bool visible = true;
        label->OnPrintEvent(rect, visible);
        EXPECT_EQ(rect, c.rect) << c.script;
        EXPECT_EQ(visible, c.visible) << c.script;
    }
}

// Shows the object on odd pages only; quoted words keep their quotes through
// IIF, so they hide it on every page.
TEST(OnPrintScript, VisibilityFromAConditionalValue)
{
    TROZedazi report;
    auto *label = CreatePrintable<TKZLabel>(report.DataBand());
    struct Case
    {
        const char *script;
        int page;
        bool visible;
    };
    // On page 3, 3 MOD 2 is 1, so IIF yields FALSE and hides the label; on page 4 it yields TRUE
    // and shows it.
    const Case cases[] = {
        {"VISIBLE := IIF((PAGENUMBER MOD 2) = 0, TRUE, FALSE);", 3, false},
        {"VISIBLE := IIF((PAGENUMBER MOD 2) = 0, TRUE, FALSE);", 4, true},
        {"VISIBLE := IIF((PAGENUMBER MOD 2) = 0, 'TRUE', 'FALSE');", 4, false},
    };
    for (const auto &c : cases) {
        report.CurrentPage = c.page;
        label->SetOnPrint(c.script);
        TRect rect(0, 0, 10, 10);
        bool visible = true;
        label->OnPrintEvent(rect, visible);
        EXPECT_EQ(visible, c.visible) << c.script << " on page " << c.page;
    }
}

TEST(PrepareStep, HighlightAndScriptOnlyWhileFormatting)
{
    // Record 1 meets the highlight condition (150 > 100), record 2 does not.
    ReportWithData r({{"Amount", ftInteger, 4}}, {{150}, {50}});
    auto *label = r.Add<TKZLabel>();
    label->SetName("Total");
    label->SetHighlightCondition("FIELDVAL(Amount) > 100");
    label->SetOnPrint("LEFT := LEFT + 5;");
    int drawCalls = 0;
    label->OnDraw = [&drawCalls](TKZPrintable &) { ++drawCalls; };

    TRect rect(0, 0, 10, 10);
    bool visible = true;
    label->SetIsHighlighted(true);
    label->Prepare(rect, visible); // a stored page is drawn: nothing runs
    EXPECT_FALSE(label->IsHighlighted());
    EXPECT_EQ(rect.Left, 0);
    EXPECT_EQ(drawCalls, 0);

    FormattingScope formatting;
    // Within the formatting scope the condition, the script and OnDraw each run once: highlighted,
    // left 0 becomes 5, one draw.
    label->Prepare(rect, visible);
    EXPECT_TRUE(label->IsHighlighted());
    EXPECT_EQ(rect.Left, 5);
    EXPECT_EQ(drawCalls, 1);

    r.GoTo(2);
    // The rectangle carries over, so the script moves left from 5 to 10.
    label->Prepare(rect, visible);
    EXPECT_FALSE(label->IsHighlighted());
    EXPECT_EQ(rect.Left, 10);

    // In design state the script no longer moves the rectangle, but OnDraw still runs, bringing
    // the count to 2.
    label->SetObjectState(osDesign);
    label->Prepare(rect, visible);
    EXPECT_EQ(rect.Left, 10);
    EXPECT_EQ(drawCalls, 2);
}

TEST(PrepareStep, FailingConditionsNameTheObject)
{
    // "abc" cannot evaluate to a number, so Prepare must throw, and the message starts with the
    // object's name and a CRLF.
    ReportWithData r({{"Amount", ftInteger, 4}}, {{150}});
    auto *label = r.Add<TKZLabel>();
    label->SetName("Total");
    label->SetHighlightCondition("abc");
    FormattingScope formatting;
    TRect rect;
    bool visible = true;
    try {
        label->Prepare(rect, visible);
        FAIL() << "a condition that is no number must fail";
    } catch (const FscError &e) {
        EXPECT_TRUE(e.message().startsWith("Total:\r\n")) << e.message().toStdString();
    }
}

} // namespace
