// Metafile pictures drawn through libwmf and libemf2svg: the fixtures (made by
// tests/data/metafiles/make_metafiles.py) are a filled rectangle with an
// ellipse inside, 96 x 64 pixels at 96 dots per inch.
#include "platform/metafile_render.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

// Reads a fixture from the test data directory; a missing or unreadable file gives an empty array,
// which each caller asserts against, so the failure names the file instead of showing up later as
// a null image.
QByteArray Fixture(const char *name)
{
    QFile file(QStringLiteral(TEST_DATA_DIR "/metafiles/") + QLatin1String(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Compares colours channel by channel with a tolerance under 40 and ignores alpha, so small shifts
// from antialiasing or from either renderer still pass; for example 0,160,0 against 10,150,5
// counts as near.
bool Near(QRgb a, QRgb b)
{
    return std::abs(qRed(a) - qRed(b)) < 40 && std::abs(qGreen(a) - qGreen(b)) < 40 &&
           std::abs(qBlue(a) - qBlue(b)) < 40;
}

TEST(MetafileRenderTest, DrawsTheFixturesAtTheirOwnSize)
{
    struct Case
    {
        const char *File;
        QRgb Rectangle;
        QRgb Ellipse;
    };
    const Case cases[] = {
        {"shapes.wmf", qRgb(0, 160, 0), qRgb(255, 255, 0)},
        {"shapes.emf", qRgb(0, 0, 200), qRgb(255, 255, 255)},
    };
    for (const Case &c : cases) {
        const QByteArray bytes = Fixture(c.File);
        ASSERT_FALSE(bytes.isEmpty()) << c.File;
        const QImage image = RenderMetafile(bytes);
        ASSERT_FALSE(image.isNull()) << c.File;
        // A tolerance of one pixel allows for rounding when the metafile's own bounds are turned
        // into pixels.
        EXPECT_NEAR(image.width(), 96, 1) << c.File;
        EXPECT_NEAR(image.height(), 64, 1) << c.File;
        // Pixel 8,8 lies inside the filled rectangle but outside the ellipse, while the image
        // centre lies inside the ellipse, so the two checks see the two fill colours.
        EXPECT_TRUE(Near(image.pixel(8, 8), c.Rectangle)) << c.File << " corner";
        EXPECT_TRUE(Near(image.pixel(image.width() / 2, image.height() / 2), c.Ellipse))
            << c.File << " centre";
    }
}

TEST(MetafileRenderTest, RecognisesMetafilesAndRefusesOthers)
{
    const QByteArray wmf = Fixture("shapes.wmf");
    const QByteArray emf = Fixture("shapes.emf");
    // Dropping the first 22 bytes makes the same drawing be recognised and drawn from its plain
    // header alone.
    const QByteArray plainWmf = wmf.mid(22); // without the placeable header
    struct Case
    {
        const char *Name;
        QByteArray Bytes;
        bool Wmf, Emf, Draws;
    };
    // Recognising and drawing are checked apart: a shortened EMF and a WMF key followed by 0xff
    // bytes are still recognised by their headers, yet must give a null image instead of a
    // picture.
    const Case cases[] = {
        {"placeable WMF", wmf, true, false, true},
        {"plain WMF", plainWmf, true, false, true},
        {"EMF", emf, false, true, true},
        {"EMF cut after its header", emf.left(108), false, true, false},
        {"PNG", QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(100, '\0'), false, false, false},
        {"nothing", QByteArray(), false, false, false},
        {"garbage after a WMF key", wmf.left(22) + QByteArray(40, '\xff'), true, false, false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(IsWindowsMetafile(c.Bytes), c.Wmf) << c.Name;
        EXPECT_EQ(IsEnhancedMetafile(c.Bytes), c.Emf) << c.Name;
        EXPECT_EQ(!RenderMetafile(c.Bytes).isNull(), c.Draws) << c.Name;
    }
}

} // namespace
