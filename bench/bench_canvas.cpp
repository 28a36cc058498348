// Text measuring is the hot path of label sizing: every auto-sized or
// stretching label measures its text with a calculate-rectangle DrawText.
#include "platform/canvas.h"

#include <QImage>
#include <benchmark/benchmark.h>

namespace {
// Every word ends with a space, and the suffixes repeat every 97 words: the 98th word is "word0"
// again.
QString Words(int count)
{
    QString text;
    for (int i = 0; i < count; ++i)
        text += QStringLiteral("word%1 ").arg(i % 97);
    return text;
}

void BM_CalcRectWordBreak(benchmark::State &state)
{
    // The image only hosts the canvas; with DT_CALCRECT the call measures the text, so a 10 × 10
    // surface is enough.
    QImage image(10, 10, QImage::Format_RGB32);
    Canvas canvas(&image);
    canvas.Font().SetName(QStringLiteral("Arial"));
    canvas.Font().SetSize(8);
    const QString text = Words(static_cast<int>(state.range(0)));
    const int width = static_cast<int>(state.range(1));
    for (auto _ : state) {
        // The rectangle is recreated with zero height on every iteration, so each measurement
        // starts from the same width instead of from the previous result.
        TRect r(0, 0, width, 0);
        benchmark::DoNotOptimize(
            canvas.DrawText(text, r, DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
// The arguments are the word count and the wrap width. 2000 words at 100000 wide time a long text
// that barely wraps, against short and long texts wrapped at 200.
BENCHMARK(BM_CalcRectWordBreak)->Args({5, 200})->Args({200, 200})->Args({2000, 100000});

void BM_DrawTextSingleLine(benchmark::State &state)
{
    QImage image(400, 40, QImage::Format_RGB32);
    Canvas canvas(&image);
    canvas.Font().SetName(QStringLiteral("Arial"));
    canvas.Font().SetSize(8);
    canvas.SetBkMode(TRANSPARENT);
    for (auto _ : state) {
        TRect r(2, 2, 398, 38);
        canvas.DrawText(QStringLiteral("Invoice 2026-0042  total 1 234.50"), r,
                        DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    }
}
BENCHMARK(BM_DrawTextSingleLine);
} // namespace
