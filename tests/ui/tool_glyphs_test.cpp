// The tool-bar pictures: a strip of four per button, each state's picture its
// own, the disabled one without colour.
#include "ui/kzbuttons.h"
#include "ui/tool_glyphs.h"

#include <QSet>
#include <gtest/gtest.h>

namespace {

// The kinds checked here, each listed once. The final count relies on this list having no repeats.
constexpr ToolGlyph AllGlyphs[] = {
    ToolGlyph::FirstPage, ToolGlyph::PreviousPage, ToolGlyph::NextPage, ToolGlyph::LastPage,
    ToolGlyph::Open,      ToolGlyph::Close,        ToolGlyph::Export,   ToolGlyph::Copy,
    ToolGlyph::Print,     ToolGlyph::Zoom,         ToolGlyph::Edge,     ToolGlyph::Info,
    ToolGlyph::Find,      ToolGlyph::Edit,         ToolGlyph::Help};

// A pixel counts as coloured when its alpha is above 64 and its HSV saturation is above 60 on the
// 0–255 scale. Nearly transparent pixels and greys therefore never count.
bool HasColour(const QImage &image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.alpha() > 64 && c.hsvSaturation() > 60)
                return true;
        }
    return false;
}

// Counts the pixels with alpha above 128 as a measure of how much of the shape is drawn.
int SolidPixels(const QImage &image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += qAlpha(image.pixel(x, y)) > 128;
    return count;
}

TEST(ToolGlyphTest, EachButtonHasFourDistinctStatePictures)
{
    QSet<QByteArray> normals;
    for (const ToolGlyph kind : AllGlyphs) {
        const QPixmap strip = ToolGlyphStrip(kind);
        // A strip is four square pictures side by side, so it is four glyph sizes wide and one
        // high.
        ASSERT_EQ(strip.size(), QSize(4 * ToolGlyphSize, ToolGlyphSize));
        TkzSoftButton button;
        button.SetGlyph(strip);
        EXPECT_EQ(button.NumGlyphs(), 4) << int(kind);

        // The conversion to ARGB32 gives every picture the same pixel layout. That makes the
        // equality checks and the raw-byte keys below comparable.
        const QImage image = strip.toImage().convertToFormat(QImage::Format_ARGB32);
        QImage pictures[4];
        for (int i = 0; i < 4; ++i)
            pictures[i] = image.copy(i * ToolGlyphSize, 0, ToolGlyphSize, ToolGlyphSize);
        for (int i = 0; i < 4; ++i)
            for (int j = i + 1; j < 4; ++j)
                EXPECT_NE(pictures[i], pictures[j]) << int(kind) << ": " << i << " and " << j;
        // Picture 0 is the normal one and picture 1 the disabled one. The disabled picture must be
        // grey yet keep more than 10 solid pixels.
        EXPECT_GT(SolidPixels(pictures[0]), 20) << int(kind);
        EXPECT_TRUE(HasColour(pictures[0])) << int(kind);
        EXPECT_FALSE(HasColour(pictures[1])) << int(kind) << ": the disabled picture is grey";
        EXPECT_GT(SolidPixels(pictures[1]), 10) << int(kind) << ": and still shows its shape";
        // Identical normal pictures would give identical byte keys and collapse in the set, so the
        // size check passes only if each kind's normal picture is distinct.
        normals.insert(QByteArray(reinterpret_cast<const char *>(pictures[0].constBits()),
                                  pictures[0].sizeInBytes()));
    }
    EXPECT_EQ(normals.size(), int(std::size(AllGlyphs))) << "no two buttons look the same";
}

} // namespace
