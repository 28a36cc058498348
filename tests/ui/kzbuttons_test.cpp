// The program's own buttons: glyph strips, groups, clicks and drop-downs,
// the push button's clip and the face painter's caption cut and shading.
#include "ui/kzbuttons.h"
#include "ui/ui_string.h"

#include <QMenu>
#include <QPainter>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// A strip whose width is a whole multiple of its height sets the picture count to that quotient
// when it is 1 to 5. A multiple above 5 gives 1, e.g. 96/16 = 6. A width that is not a multiple
// leaves the count at 2, e.g. 40. SetNumGlyphs itself clamps to 1..5.
TEST(ButtonGlyphTest, StripWidthSetsTheNumberOfPictures)
{
    struct Case
    {
        int Width, Height, NumGlyphs;
    };
    // starting from 2 pictures, so that "unchanged" shows
    const Case cases[] = {{80, 16, 5}, {96, 16, 1}, {40, 16, 2}, {16, 16, 1}, {48, 16, 3}};
    for (const Case &c : cases) {
        TkzSoftButton soft;
        TKZButton push;
        soft.SetNumGlyphs(2);
        push.SetNumGlyphs(2);
        // The pixmap is left unfilled, since only its size decides the count.
        QPixmap strip(c.Width, c.Height);
        soft.SetGlyph(strip);
        push.SetGlyph(strip);
        EXPECT_EQ(soft.NumGlyphs(), c.NumGlyphs) << c.Width;
        EXPECT_EQ(push.NumGlyphs(), c.NumGlyphs) << c.Width;
    }
    TkzSoftButton clamped;
    clamped.SetNumGlyphs(9);
    EXPECT_EQ(clamped.NumGlyphs(), 5);
    clamped.SetNumGlyphs(0);
    EXPECT_EQ(clamped.NumGlyphs(), 1);
}

// parent is declared before a and b because their initialisers take its address. As children of
// parent, the buttons are deleted with it. Only a counts clicks, and b sits 30 pixels to its
// right.
struct Pane
{
    QWidget parent;
    TkzSoftButton *a = new TkzSoftButton(&parent);
    TkzSoftButton *b = new TkzSoftButton(&parent);
    int clicks = 0;
    Pane()
    {
        a->move(0, 0);
        b->move(30, 0);
        a->OnClick = [this] { ++clicks; };
        parent.resize(100, 40);
        parent.show();
    }
};

// In group 1, a click presses a down. A second click raises it only when AllowAllUp is set, so
// with false it stays down. Pressing b raises a, and b takes AllowAllUp over from the group.
TEST(SoftButtonTest, GroupKeepsAtMostOneDownAndHonoursAllowAllUp)
{
    for (const bool allowAllUp : {false, true}) {
        Pane pane;
        pane.a->SetGroupIndex(1);
        pane.b->SetGroupIndex(1);
        pane.a->SetAllowAllUp(allowAllUp);
        QTest::mouseClick(pane.a, Qt::LeftButton, {}, QPoint(5, 5));
        EXPECT_TRUE(pane.a->Down());
        QTest::mouseClick(pane.a, Qt::LeftButton, {}, QPoint(5, 5));
        EXPECT_EQ(pane.a->Down(), !allowAllUp) << allowAllUp;
        pane.a->SetDown(true);
        pane.b->SetDown(true);
        EXPECT_TRUE(pane.b->Down());
        EXPECT_FALSE(pane.a->Down()) << "the other button of the group went up";
        EXPECT_EQ(pane.b->AllowAllUp(), allowAllUp) << "taken over from the group";
    }
}

// The default group index keeps the button from staying down at all.
TEST(SoftButtonTest, DownIsAlwaysFalseOutsideAGroup)
{
    TkzSoftButton button;
    button.SetDown(true);
    EXPECT_FALSE(button.Down());
}

TEST(SoftButtonTest, ReleasingOutsideRunsNoClick)
{
    Pane pane;
    QTest::mousePress(pane.a, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(pane.a->CurrentFaceState(), FaceState::Down);
    // Release at x 60, outside a: the press showed the Down face, but no click runs. Later, a
    // disabled button ignores the click and shows the Disabled face.
    QTest::mouseRelease(pane.a, Qt::LeftButton, {}, QPoint(60, 5));
    EXPECT_EQ(pane.clicks, 0);
    QTest::mouseClick(pane.a, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(pane.clicks, 1);
    pane.a->setEnabled(false);
    QTest::mouseClick(pane.a, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(pane.clicks, 1);
    EXPECT_EQ(pane.a->CurrentFaceState(), FaceState::Disabled);
}

TEST(PopupButtonTest, SeparateArrowAreaAloneOpensTheMenu)
{
    for (const bool separate : {true, false}) {
        QWidget parent;
        auto *button = new TkzPopupButton(&parent);
        button->resize(50, 25);
        button->SetSeparateDropDown(separate);
        QStringList events;
        button->OnClick = [&] { events << "click"; };
        button->OnPopup = [&](TkzPopupButton &, bool &handled) {
            events << "popup";
            handled = true;
        };
        parent.show();
        // With a separate drop-down, x 10 on the 50-wide button only clicks and x 45 only pops up.
        // Without it, every click runs both, click first. Setting handled suppresses any menu.
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(10, 10));
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(45, 10));
        if (separate)
            EXPECT_EQ(events, (QStringList{"click", "popup"}));
        else
            EXPECT_EQ(events, (QStringList{"click", "popup", "click", "popup"}));
    }
}

TEST(PopupButtonTest, PopupOpensTheDropDownMenuUnlessHandled)
{
    QWidget parent;
    auto *button = new TkzPopupButton(&parent);
    QMenu menu;
    menu.addAction("entry");
    button->SetDropDownComponent(&menu);
    parent.show();
    bool shown = false;
    // shown is read as soon as Popup returns, so this check holds only if the timer fired during
    // Popup, while the menu ran its own loop. Closing the menu there lets Popup return.
    QTimer::singleShot(0, [&] {
        shown = menu.isVisible();
        menu.close();
    });
    button->Popup();
    EXPECT_TRUE(shown);
}

TEST(PushButtonTest, RoundedAndEllipticFacesClipTheWindowRectanglesDoNot)
{
    TKZButton button("OK");
    button.resize(75, 25);
    // The default edge form already clips the window, as ellipses do; only rectangles do not.
    EXPECT_TRUE(button.HasWindowClip());
    button.SetEdgeForm(efEllipse);
    EXPECT_TRUE(button.HasWindowClip());
    button.SetEdgeForm(efRect);
    EXPECT_FALSE(button.HasWindowClip());
}

TEST(ButtonFaceTest, LongCaptionBesideAPictureIsCutWithDots)
{
    QWidget widget;
    const QFontMetrics metrics = widget.fontMetrics();
    const QString fitted = FittedCaption("A rather long caption", metrics, 60, 16);
    EXPECT_TRUE(fitted.endsWith("...")) << fitted.toStdString();
    // In a 60-pixel face with a 16-pixel picture, the cut caption plus dots may be at most 60 - 16
    // - 22 = 22 pixels wide; "OK" fits unchanged.
    EXPECT_LE(metrics.horizontalAdvance(fitted), 60 - 16 - 22);
    EXPECT_EQ(FittedCaption("OK", metrics, 60, 16), "OK");
}

// The columns from the first to the last that hold caption ink.
std::pair<int, int> InkColumns(TKZButton &button)
{
    const QImage face = button.grab().toImage();
    int first = face.width(), last = -1;
    // Skips 4 pixels on every side and counts pixels with grey below 100 as ink. With no ink the
    // result is {width, -1}.
    for (int x = 4; x < face.width() - 4; ++x)
        for (int y = 4; y < face.height() - 4; ++y)
            if (qGray(face.pixel(x, y)) < 100) {
                first = std::min(first, x);
                last = std::max(last, x);
            }
    return {first, last};
}

TEST(ButtonFaceTest, AnAcceleratorAmpersandIsNotDrawn)
{
    TKZButton withAccelerator("&Help"), plain("Help");
    for (TKZButton *button : {&withAccelerator, &plain}) {
        button->resize(75, 25);
        StyleDialogButton(*button);
    }
    const auto [first, last] = InkColumns(withAccelerator);
    const auto [plainFirst, plainLast] = InkColumns(plain);
    // Equal ink spans within one pixel show that the ampersand neither draws nor takes space.
    EXPECT_NEAR(first, plainFirst, 1);
    EXPECT_NEAR(last, plainLast, 1);
    const QFontMetrics metrics = plain.fontMetrics();
    // A single '&' adds no width and "&&" measures as one '&'. The cut caption never leaves an
    // ampersand just before the dots.
    EXPECT_EQ(CaptionWidth(metrics, "&Help"), metrics.horizontalAdvance("Help"));
    EXPECT_EQ(CaptionWidth(metrics, "Save && close"), metrics.horizontalAdvance("Save & close"));
    EXPECT_FALSE(FittedCaption("&Help me with this long one", metrics, 40, 0).contains("&."));
}

TEST(ButtonFaceTest, ShadingSteps)
{
    // Brightening by 36 clamps red at 255 (240 + 36) and adds 36 to the others. Darkening by 42
    // clamps at 0 but takes a little more from bright channels: 200 gives 156, 100 gives 57, 43
    // gives 1.
    EXPECT_EQ(ShadeColor(QColor(240, 100, 0), 36), QColor(255, 136, 36));
    EXPECT_EQ(ShadeColor(QColor(200, 30, 42), -42), QColor(156, 0, 0));
    EXPECT_EQ(ShadeColor(QColor(200, 100, 43), -42), QColor(156, 57, 1));
}

TEST(ButtonFaceTest, PaintsEveryStateWithAStrip)
{
    QPixmap strip(80, 16);
    strip.fill(Qt::red);
    for (const FaceState state :
         {FaceState::Up, FaceState::Disabled, FaceState::Down, FaceState::Hot})
        for (const TkzBtnForm form : {efRect, efRoundRect, efEllipse}) {
            QImage image(60, 30, QImage::Format_ARGB32);
            image.fill(Qt::transparent);
            QPainter painter(&image);
            ButtonFace face;
            face.Glyph = strip;
            face.NumGlyphs = 5;
            face.State = state;
            // An opaque face, so every state and edge form must cover the centre pixel (30, 15).
            face.Transparent = false;
            face.EdgeForm = form;
            face.Color = face.HiLightColor = QColor(212, 208, 200);
            face.Rect = image.rect();
            face.Caption = "Caption";
            face.DrawArrow = true;
            face.Focused = true;
            face.DrawFocus = true;
            DrawButtonFace(painter, nullptr, face);
            painter.end();
            EXPECT_NE(image.pixel(30, 15), QColor(Qt::transparent).rgba());
        }
}

TEST(ButtonFaceTest, StateChoosesThePictureOfTheStrip)
{
    const QColor colours[] = {Qt::red, Qt::green, Qt::blue, Qt::yellow, Qt::magenta};
    struct Case
    {
        int NumGlyphs;
        FaceState State;
        bool Focused;
        int Picture;
    };
    // One picture serves all states. Two give disabled its own. Three give Down and Hot the third.
    // Four add Down as the fourth. Five add a focused Up as the fifth, but focus does not change
    // Down, which stays 3.
    const Case cases[] = {
        {1, FaceState::Up, false, 0},   {1, FaceState::Down, false, 0},
        {1, FaceState::Hot, false, 0},  {2, FaceState::Disabled, false, 1},
        {2, FaceState::Hot, false, 0},  {2, FaceState::Down, false, 0},
        {3, FaceState::Down, false, 2}, {3, FaceState::Hot, false, 2},
        {4, FaceState::Up, true, 0},    {4, FaceState::Disabled, false, 1},
        {4, FaceState::Hot, false, 2},  {4, FaceState::Down, false, 3},
        {5, FaceState::Up, true, 4},    {5, FaceState::Up, false, 0},
        {5, FaceState::Down, true, 3},
    };
    for (const Case &c : cases) {
        // Each 16-pixel picture gets its own colour, so the colour at the face centre (20, 15)
        // names the picture drawn.
        QPixmap strip(16 * c.NumGlyphs, 16);
        QPainter stripPainter(&strip);
        for (int i = 0; i < c.NumGlyphs; ++i)
            stripPainter.fillRect(i * 16, 0, 16, 16, colours[i]);
        stripPainter.end();
        QImage image(40, 30, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        ButtonFace face;
        face.Glyph = strip;
        face.NumGlyphs = c.NumGlyphs;
        face.State = c.State;
        face.Focused = c.Focused;
        face.Color = face.HiLightColor = QColor(212, 208, 200);
        face.Rect = image.rect();
        DrawButtonFace(painter, nullptr, face);
        painter.end();
        EXPECT_EQ(image.pixelColor(20, 15), colours[c.Picture])
            << c.NumGlyphs << " pictures, state " << int(c.State) << ", focused " << c.Focused;
    }
}

TEST(ButtonFaceTest, PictureAndCaptionSitSideBySideInTheMiddle)
{
    QWidget widget;
    const QFontMetrics metrics = widget.fontMetrics();
    const int captionWidth = metrics.horizontalAdvance("100%");
    QPixmap red(16, 16);
    red.fill(Qt::red);
    struct Case
    {
        bool GlyphRight;
        bool Arrow;
        FaceState State;
    };
    const Case cases[] = {{false, false, FaceState::Up},
                          {true, false, FaceState::Up},
                          {false, true, FaceState::Up},
                          {false, false, FaceState::Down}};
    for (const Case &c : cases) {
        QImage image(120, 25, QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        ButtonFace face;
        face.Glyph = red;
        face.Caption = "100%";
        face.GlyphRight = c.GlyphRight;
        face.DrawArrow = c.Arrow;
        face.State = c.State;
        // A white face with no shadow leaves red only in the picture, so the first red pixel found
        // row by row is its top-left corner.
        face.Shadowed = false;
        face.Color = face.HiLightColor = Qt::white;
        face.Rect = image.rect();
        DrawButtonFace(painter, &widget, face);
        painter.end();
        int first = -1, top = -1;
        for (int y = 0; y < image.height() && first < 0; ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixelColor(x, y) == QColor(Qt::red)) {
                    first = x;
                    top = y;
                    break;
                }
        // Down moves the face one pixel and the picture one more.
        const int shift = c.State == FaceState::Down ? 2 : 0;
        const int content = captionWidth + 16 + 6;
        // Picture, gap and caption are centred as one block in the width left once an arrow takes
        // 13. Example without arrow: left = (120 - content) / 2. The top is (25 - 16) / 2 = 4, and
        // both move 2 when down.
        const int left = ((c.Arrow ? 120 - 13 : 120) - content) / 2 + shift;
        EXPECT_EQ(first, c.GlyphRight ? left + content - 16 : left) << c.GlyphRight << c.Arrow;
        EXPECT_EQ(top, (25 - 16) / 2 + shift);
    }
}

TEST(UiTextTest, FormatsTakeTheirArgumentsInOrder)
{
    // Placeholders take the arguments in order, "%%" gives "%", and a missing argument leaves an
    // empty string. WithoutAccelerator keeps "&&" as it is, and ShortForm keeps the text before
    // the first '|'.
    EXPECT_EQ(FormatUiText("Page %s of %s", {"3", "12"}), "Page 3 of 12");
    EXPECT_EQ(FormatUiText("Warnings: %d, 100%%", {"2"}), "Warnings: 2, 100%");
    EXPECT_EQ(FormatUiText("%s and %s", {"one"}), "one and ");
    EXPECT_EQ(WithoutAccelerator("&Open && go"), "Open && go");
    EXPECT_EQ(ShortForm("Static reports (*.stt)|*.stt"), "Static reports (*.stt)");
}

} // namespace
