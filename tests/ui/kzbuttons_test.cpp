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
    EXPECT_LE(metrics.horizontalAdvance(fitted), 60 - 16 - 22);
    EXPECT_EQ(FittedCaption("OK", metrics, 60, 16), "OK");
}

TEST(ButtonFaceTest, ShadingSteps)
{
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

TEST(UiTextTest, FormatsTakeTheirArgumentsInOrder)
{
    EXPECT_EQ(FormatUiText("Page %s of %s", {"3", "12"}), "Page 3 of 12");
    EXPECT_EQ(FormatUiText("Warnings: %d, 100%%", {"2"}), "Warnings: 2, 100%");
    EXPECT_EQ(FormatUiText("%s and %s", {"one"}), "one and ");
    EXPECT_EQ(WithoutAccelerator("&Open && go"), "Open && go");
    EXPECT_EQ(ShortForm("Static reports (*.stt)|*.stt"), "Static reports (*.stt)");
}

} // namespace
