/*
 * Implements the preview's two custom widgets. PagePicture holds one page image, sizes itself to
 * that image, and keeps a list of highlight rectangles. The rectangles are painted over the image
 * in multiply mode, both on screen and in ShownImage, so m_image itself is never marked.
 * PreviewStatusBar keeps four panel texts and recomputes the panel widths on every text change and
 * resize. It paints the panels side by side, with a segmented progress bar at the right of panel
 * 0.
 */
#include "shell/preview_widgets.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <algorithm>

// ---- PagePicture ----

// Multiplied over the page: white turns light yellow, dark text stays dark.
const QColor PagePicture::HighlightColour(255, 214, 64);

PagePicture::PagePicture(QWidget *parent) : QWidget(parent)
{
    setCursor(Qt::PointingHandCursor);
    // The widget has the image's size and draws the image over every damaged rectangle, so Qt need
    // not clear the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void PagePicture::SetImage(const QImage &image)
{
    m_image = image;
    // Resizing to the image makes widget and image coordinates match one to one, which paintEvent
    // and the highlight rectangles rely on.
    resize(image.size());
    update();
}

void PagePicture::SetHighlights(const QList<QRect> &rects)
{
    m_highlights = rects;
    update();
}

QImage PagePicture::ShownImage() const
{
    // The marks are painted on a converted copy, so they never reach m_image.
    QImage shown = m_image.convertToFormat(QImage::Format_RGB32);
    QPainter painter(&shown);
    Paint(painter);
    return shown;
}

void PagePicture::Paint(QPainter &painter) const
{
    // Multiply keeps dark text dark: black times any colour stays black, while white takes the
    // highlight colour.
    painter.setCompositionMode(QPainter::CompositionMode_Multiply);
    for (const QRect &rect : m_highlights)
        painter.fillRect(rect, HighlightColour);
}

void PagePicture::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    // Only the damaged rectangle is copied, at the same place in image and widget.
    painter.drawImage(event->rect(), m_image, event->rect());
    Paint(painter);
}

void PagePicture::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        emit clicked();
}

// ---- PreviewStatusBar ----

PreviewStatusBar::PreviewStatusBar(QWidget *parent) : QWidget(parent)
{
    // The height is the font's line height plus 8 pixels for frame and padding.
    setFixedHeight(fontMetrics().height() + 8);
}

void PreviewStatusBar::SetPanelText(int index, const QString &text)
{
    m_texts[index] = text;
    UpdateWidths();
    update();
}

void PreviewStatusBar::resizeEvent(QResizeEvent *)
{
    UpdateWidths();
}

// Panels 1 (time) and 3 (warnings) are as wide as their texts, at least the
// fixed 50 pixels; panel 2 takes a quarter, panel 0 the rest.
void PreviewStatusBar::UpdateWidths()
{
    // For example, at a width of 800 with short texts in panels 1 and 3, those panels get 50
    // pixels each, panel 2 gets 200 and panel 0 the remaining 500.
    const QFontMetrics metrics = fontMetrics();
    const int frame = 12;
    m_widths[1] = std::max(50, metrics.horizontalAdvance(m_texts[1]) + frame);
    m_widths[3] = std::max(50, metrics.horizontalAdvance(m_texts[3]) + frame);
    m_widths[2] = std::max(width() / 4, metrics.horizontalAdvance(m_texts[2]) + frame);
    // Panel 0 is clamped at 0 when the other three panels need more than the bar's width.
    m_widths[0] = std::max(0, width() - m_widths[1] - m_widths[2] - m_widths[3]);
}

bool PreviewStatusBar::PanelTextFits(int index) const
{
    // Panel 0 has no frame, so it loses only 3 pixels, against 8 for the framed panels.
    const int inner = m_widths[index] - (index == 0 ? 3 : 8);
    return fontMetrics().horizontalAdvance(m_texts[index]) <= inner;
}

void PreviewStatusBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    int left = 0;
    for (int i = 0; i < 4; ++i) {
        // The last panel takes whatever width is left, so the panels fill the bar even when the
        // stored widths no longer add up to width().
        const int w = i == 3 ? width() - left : m_widths[i];
        const QRect panel(left, 1, w - 2, height() - 2);
        if (i > 0) {
            p.setPen(palette().color(QPalette::Dark));
            p.drawRect(panel.adjusted(0, 0, -1, -1));
        }
        p.setPen(palette().color(QPalette::WindowText));
        p.drawText(panel.adjusted(i == 0 ? 1 : 4, 1, -2, 0), Qt::AlignVCenter | Qt::AlignLeft,
                   m_texts[i]);
        // The bar shows only from 8 percent up. It is 104 pixels wide at the right of panel 0 and
        // holds one 8-pixel block for each full 10 percent, e.g. 57 gives 5 blocks and 100 gives
        // 10, which fill the 98-pixel inner width exactly.
        if (i == 0 && ProgressValue >= 8 && ProgressValue <= 100) {
            const QRect bar(panel.right() - 105, panel.top() + 1, 104, panel.height() - 2);
            p.setRenderHint(QPainter::Antialiasing, true);
            p.setPen(palette().color(QPalette::Dark));
            p.setBrush(Qt::white);
            p.drawRoundedRect(QRectF(bar).adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
            p.setRenderHint(QPainter::Antialiasing, false);
            const QRect inner = bar.adjusted(3, 3, -3, -3);
            for (int b = 0; b < ProgressValue / 10; ++b)
                p.fillRect(QRect(inner.left() + b * 10, inner.top(), 8, inner.height()),
                           QColor(0, 128, 128));
        }
        left += w;
    }
}

void PreviewStatusBar::mouseDoubleClickEvent(QMouseEvent *event)
{
    // Panel 3 starts where the first three stored widths end, so only a double click beyond their
    // sum is reported.
    if (event->position().x() > m_widths[0] + m_widths[1] + m_widths[2])
        emit panel3DoubleClicked();
}
