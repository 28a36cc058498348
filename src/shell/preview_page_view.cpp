/*
 * Draws the current page of the report at 100 % into Image1, scales it into Image2 for any other
 * zoom, and centres whichever picture shows in the scroll area. Page moves from buttons, keys and
 * the wheel go through MoveToPage and GoToPage, which clamp the page, clear the found mark, redraw
 * and update the page buttons. Zoom changes go through Zoom, which sets the zoom menu and the
 * caption and rebuilds the scaled picture. Keys, wheel turns and resizes reach the window through
 * eventFilter, each run through RunGuarded. The edge frame is drawn into Image1 by XOR, so drawing
 * it twice takes it away.
 */
#include "model/trozedazi.h"
#include "platform/rounding.h"
#include "shell/preview_frm.h"
#include "shell/process_state.h"
#include "shell/report_session.h"
#include "ui/kzbuttons.h"
#include "ui/prompt.h"
#include "ui/ui_string.h"

#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QWheelEvent>

namespace {

// Only the Ctrl key, with no other modifier.
bool OnlyCtrl(Qt::KeyboardModifiers modifiers)
{
    // Shift, Alt and Meta must all be up, so Ctrl+Shift gives false; other modifiers such as the
    // keypad flag are ignored.
    return (modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier |
                         Qt::MetaModifier)) == Qt::ControlModifier;
}

// The zoom steps of Ctrl++ and Ctrl+-.
constexpr int ZoomSteps[] = {10, 25, 50, 75, 100, 125, 150, 200, 300, 400};

// Keys that the page-number box handles itself.
bool PageBoxKey(QEvent *event)
{
    // Only called for key presses. True means the box keeps the key; every key but Escape, PageUp,
    // PageDown and F3 stays with the box.
    const int key = static_cast<QKeyEvent *>(event)->key();
    return key != Qt::Key_Escape && key != Qt::Key_PageUp && key != Qt::Key_PageDown &&
           key != Qt::Key_F3;
}

} // namespace

void TPreviewFrm::DrawCurrentPage()
{
    if (!Image1Control || m_report->PageCount < 1)
        return;
    // The image is made again only when the page size changes; otherwise the new page is drawn
    // over the old one.
    if (Image1.size() != QSize(m_report->PageW, m_report->PageH))
        Image1 = QImage(m_report->PageW, m_report->PageH, QImage::Format_RGB32);
    // While formatting runs, the report's own CurrentPage is put back after drawing; otherwise it
    // stays at the page shown.
    const int remembered = m_report->CurrentPage;
    m_report->CurrentPage = CurPage();
    try {
        m_report->DrawPage(false, false, CurPage(), 100, &Image1, nullptr, nullptr);
    } catch (const std::exception &error) {
        if (Formatting())
            m_report->CurrentPage = remembered;
        // On a failure Image1Exists and the picture on screen stay as they were.
        ShowErrorBox(QString::fromLocal8Bit(error.what()));
        return;
    }
    if (Formatting())
        m_report->CurrentPage = remembered;
    Image1Exists = true;
    // The edge is XORed onto the freshly drawn page, so it shows exactly once.
    if (ShowEdge)
        DrawEdge();
    MakeZoomPicture();
    ShowPicture();
}

// The page at another zoom is the 100 % picture scaled: every zoom shows the
// whole white sheet, and no text is cut that is not cut at 100 % (texts
// drawn again at another font size do not keep their widths).
void TPreviewFrm::MakeZoomPicture()
{
    // At 100 % Image2 is dropped and Image1Control shows Image1 itself.
    if (ZoomFactor == 100 || Image1.isNull()) {
        Image2 = QImage();
        return;
    }
    // Example: an 800 x 1100 page at 75 % gives 600 x 825; max(1, …) keeps a tiny zoom from giving
    // an empty image.
    const QSize size(std::max(1, RoundHalfEven(Image1.width() * ZoomFactor / 100.0)),
                     std::max(1, RoundHalfEven(Image1.height() * ZoomFactor / 100.0)));
    Image2 = Image1.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

PagePicture *TPreviewFrm::ShownPicture() const
{
    return ZoomFactor == 100 ? Image1Control : Image2Control;
}

void TPreviewFrm::ShowPicture()
{
    PagePicture *shown = ShownPicture();
    // Only one of the two picture controls is visible at a time.
    PagePicture *other = shown == Image1Control ? Image2Control : Image1Control;
    if (other)
        other->hide();
    if (!shown)
        return;
    shown->SetImage(ZoomFactor == 100 ? Image1 : Image2);
    QList<QRect> marks;
    // FFoundRect is in 100 % page pixels and is turned into the pixels of the picture shown.
    if (!FFoundRect.IsEmpty())
        marks << PictureRectOf(FFoundRect);
    shown->SetHighlights(marks);
    shown->show();
    // Placing comes after show(), because PlacePicture treats a hidden picture as no picture.
    PlacePicture();
}

QRect TPreviewFrm::PictureRectOf(const TRect &r) const
{
    // At 100 %, or before any page is drawn, page pixels are picture pixels.
    if (ZoomFactor == 100 || Image1.width() <= 0 || Image1.height() <= 0)
        return QRect(r.Left, r.Top, r.Width(), r.Height());
    // The scale comes from the real sizes of both images, not from ZoomFactor, so the mark fits
    // the rounded Image2; a QRect built from two corners includes its bottom-right pixel, hence
    // the -1.
    const double sx = double(Image2.width()) / Image1.width();
    const double sy = double(Image2.height()) / Image1.height();
    return QRect(QPoint(RoundHalfEven(r.Left * sx), RoundHalfEven(r.Top * sy)),
                 QPoint(RoundHalfEven(r.Right * sx) - 1, RoundHalfEven(r.Bottom * sy) - 1));
}

// The page sits in the middle of the page area with a gap around it; the
// area scrolls only when the page and its gap do not fit.
void TPreviewFrm::PlacePicture()
{
    PagePicture *shown = ShownPicture();
    QWidget *host = PageArea->widget();
    // With no picture the host shrinks to 1 x 1, so the area has nothing to scroll.
    if (!shown || shown->isHidden()) {
        host->resize(1, 1);
        return;
    }
    const QSize need = shown->size() + QSize(2 * PageGap, 2 * PageGap);
    const QSize avail = PageArea->maximumViewportSize();
    const int bar = PageArea->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, PageArea);
    // A horizontal bar takes height, so the vertical need is checked again. Example: room 500 x
    // 400, need 512 x 380, bar 16: horizontal is needed, 380 > 384 is false, so only the
    // horizontal bar shows and the view is 500 x 384.
    bool vertical = need.height() > avail.height();
    const bool horizontal = need.width() > avail.width() - (vertical ? bar : 0);
    if (horizontal && !vertical)
        vertical = need.height() > avail.height() - bar;
    const QSize view(avail.width() - (vertical ? bar : 0), avail.height() - (horizontal ? bar : 0));
    // The host is at least as large as the view, so a page that fits is centred, not stuck at the
    // top left.
    const QSize size = need.expandedTo(view);
    host->resize(size);
    shown->move((size.width() - shown->width()) / 2, (size.height() - shown->height()) / 2);
}

void TPreviewFrm::MoveToPage(int Tag)
{
    const int page = CurPage();
    const int count = m_report->PageCount;
    // Tags: 1 first, 2 previous, 3 next, 4 last; any other tag redraws the current page.
    switch (Tag) {
    case 1:
        GoToPage(1);
        break;
    case 2:
        GoToPage(std::max(1, page - 1));
        break;
    case 3:
        GoToPage(std::min(count, page + 1));
        break;
    case 4:
        if (Formatting()) {
            // While formatting runs, Last goes two pages before the count so far (10 pages give
            // page 8), or stays put with two pages or fewer.
            GoToPage(count > 2 ? count - 2 : page);
        } else {
            GoToPage(count);
        }
        break;
    default:
        GoToPage(page);
        break;
    }
}

void TPreviewFrm::GoToPage(int page)
{
    // Every page move clears the found mark before the page changes.
    FFoundRect = TRect();
    const int count = m_report->PageCount;
    if (count < 1)
        return;
    // Example with 10 pages: 0 goes to 1, 12 goes to 10.
    m_session->CurPage = std::clamp(page, 1, count);
    DrawCurrentPage();
    UpdatePageButtons();
}

void TPreviewFrm::UpdatePageButtons()
{
    const int page = CurPage();
    const int count = m_report->PageCount;
    FirstBtn->setEnabled(page > 1);
    PrevBtn->setEnabled(page > 1);
    NextBtn->setEnabled(page < count);
    LastBtn->setEnabled(page < count);
    ShowPageNumber(page, count);
}

void TPreviewFrm::Zoom(int sz)
{
    FFoundRect = TRect();
    for (QAction *action : ZoomGroup->actions())
        action->setChecked(false);
    // With exclusivity off each entry is set by itself, so a zoom with no entry of its own (87 %)
    // leaves every entry unchecked; an entry whose data is -75 matches zoom 75.
    ZoomGroup->setExclusive(false);
    for (QAction *action : ZoomGroup->actions())
        action->setChecked(action->data().toInt() == -sz);
    ZoomGroup->setExclusive(true);
    ZoomFactor = sz;
    SizeBtn->SetCaption(QString::number(sz) + QLatin1Char('%'));
    // Before the first page is drawn only the factor and the caption change.
    if (Image1Exists) {
        MakeZoomPicture();
        ShowPicture();
    }
}

void TPreviewFrm::ZoomStep(bool larger)
{
    // Example at 87 %: larger gives 100, smaller gives 75; at 400 larger and at 10 smaller do
    // nothing.
    if (larger) {
        for (int step : ZoomSteps)
            if (step > ZoomFactor) {
                Zoom(step);
                return;
            }
        return;
    }
    for (auto step = std::rbegin(ZoomSteps); step != std::rend(ZoomSteps); ++step)
        if (*step < ZoomFactor) {
            Zoom(*step);
            return;
        }
}

void TPreviewFrm::FitOrReturn()
{
    FFoundRect = TRect();
    // A click at any zoom but 100 goes back to 100; at 100 it fits the page.
    if (ZoomFactor != 100 || Image1.width() <= 0) {
        Zoom(100);
        return;
    }
    FitPage();
}

void TPreviewFrm::FitPage()
{
    if (Image1.width() <= 0)
        return;
    const QWidget *view = PageArea->viewport();
    // The viewport with a visible bar's 16 pixels added back, less a 12-pixel margin.
    int W = view->width() + (PageArea->verticalScrollBar()->isVisible() ? 16 : 0) - 12;
    const int H = view->height() + (PageArea->horizontalScrollBar()->isVisible() ? 16 : 0) - 12;
    const double R = double(m_report->PageH) / std::max(1, m_report->PageW);
    // R is height over width; a page that is taller than wide, or relatively taller than the room,
    // fits by height. Example: page 800 x 1100 (R 1.375), room 988 x 588: W = 428, zoom =
    // RoundHalfEven(53.5) = 54.
    if (R >= double(H) / std::max(1, W) || R >= 1)
        W = RoundHalfEven(H / R);
    Zoom(std::max(1, RoundHalfEven(W * 100.0 / Image1.width())));
}

// The page's width fills the area; the vertical scroll bar is counted in
// unless the whole page then fits in height.
void TPreviewFrm::FitWidth()
{
    if (Image1.width() <= 0)
        return;
    const QSize avail = PageArea->maximumViewportSize();
    const int bar = PageArea->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, PageArea);
    auto zoomFor = [&](int width) {
        // Truncated, not rounded, so the page and its gaps never overrun the width: room 1000,
        // page 800 gives 123.
        return std::max(1, int((width - 2 * PageGap) * 100.0 / Image1.width()));
    };
    int zoom = zoomFor(avail.width());
    // If the page is then too tall, a vertical bar will appear, so its width comes off the room.
    if (RoundHalfEven(Image1.height() * zoom / 100.0) + 2 * PageGap > avail.height())
        zoom = zoomFor(avail.width() - bar);
    Zoom(zoom);
}

void TPreviewFrm::MouseWheel(int delta, Qt::KeyboardModifiers modifiers)
{
    if (OnlyCtrl(modifiers)) {
        // Ctrl+wheel zooms in 5 % steps kept within 4 to 100; at 97 a turn up gives 100.
        if (delta < 0 && ZoomFactor > 4)
            Zoom(std::max(ZoomFactor - 5, 4));
        else if (delta > 0 && ZoomFactor < 100)
            Zoom(std::min(ZoomFactor + 5, 100));
        return;
    }
    QScrollBar *bar = PageArea->verticalScrollBar();
    // Past the bottom or the top of a page the wheel turns to the next or previous one.
    if (delta < 0 && bar->value() >= bar->maximum() && TurnPage(true))
        return;
    if (delta > 0 && bar->value() <= 0 && TurnPage(false))
        return;
    // A negative delta (turning toward the user) scrolls down by six single steps.
    const int step = 6 * bar->singleStep() * (delta < 0 ? 1 : -1);
    bar->setValue(std::clamp(bar->value() + step, 0, bar->maximum()));
}

// Turns to the next page at its top, or to the previous page at its bottom,
// as reading on does. False on the first or last page.
bool TPreviewFrm::TurnPage(bool forward)
{
    if (!Image1Exists)
        return false;
    const int page = CurPage();
    if (forward ? page >= m_report->PageCount : page <= 1)
        return false;
    // Tags 3 and 2 go through GoToPage, which redraws; the bar is set after that, so the new page
    // opens at its top going forward and at its bottom going back.
    MoveToPage(forward ? 3 : 2);
    QScrollBar *bar = PageArea->verticalScrollBar();
    bar->setValue(forward ? 0 : bar->maximum());
    return true;
}

bool TPreviewFrm::FormKeyDown(int key, Qt::KeyboardModifiers modifiers)
{
    QScrollBar *bar = PageArea->verticalScrollBar();
    const bool ctrl = OnlyCtrl(modifiers);
    switch (key) {
    case Qt::Key_Escape:
        // Esc always clears KeepRunning and is taken; only during a print that is still running
        // does it also show the stopping note and reset the progress, painting it at once.
        if (m_printing && m_state.KeepRunning) {
            StatusBar->SetPanelText(0, UIString(40785));
            StatusBar->ProgressValue = 0;
            StatusBar->repaint();
        }
        m_state.KeepRunning = false;
        return true;
    case Qt::Key_PageUp:
        // Without Ctrl, TurnPage is tried only when already at the top; if it fails on page 1, the
        // clamp keeps the bar at 0.
        if (ctrl)
            MoveToPage(2);
        else if (bar->value() > 0 || !TurnPage(false))
            bar->setValue(std::max(0, bar->value() - 28 * bar->singleStep()));
        return true;
    case Qt::Key_PageDown:
        if (ctrl)
            MoveToPage(3);
        else if (bar->value() < bar->maximum() || !TurnPage(true))
            bar->setValue(std::min(bar->maximum(), bar->value() + 28 * bar->singleStep()));
        return true;
    case Qt::Key_Home:
        // With Ctrl the page changes first, then the bar goes to the top or bottom of the new
        // page.
        if (ctrl)
            MoveToPage(1);
        bar->setValue(0);
        return true;
    case Qt::Key_End:
        if (ctrl)
            MoveToPage(4);
        bar->setValue(bar->maximum());
        return true;
    case Qt::Key_Plus:
    case Qt::Key_Equal:
    case Qt::Key_Minus:
        // Any Ctrl counts here, unlike OnlyCtrl, so Ctrl+Shift+= also zooms; Equal counts as
        // larger.
        if (!(modifiers & Qt::ControlModifier) || !SizeBtn->isEnabled())
            return false;
        ZoomStep(key != Qt::Key_Minus);
        return true;
    case Qt::Key_F:
        if (!ctrl || !FindBtn->isEnabled())
            return false;
        FindBtnClick();
        return true;
    case Qt::Key_F3:
        if (!FindBtn->isEnabled())
            return false;
        FindNextAgain();
        return true;
    case Qt::Key_Insert:
        // Ctrl+Insert copies the 100 % picture, as the button does without Shift.
        if (ctrl && CopyBtn->isEnabled()) {
            CopyBtnClick(false);
            return true;
        }
        return false;
    case Qt::Key_O:
        if (modifiers & Qt::ControlModifier) {
            OpenBtnClick();
            return true;
        }
        return false;
    default:
        return false;
    }
}

bool TPreviewFrm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *widget = qobject_cast<QWidget *>(watched);
        // The page-number box keeps its own editing keys.
        if (widget && widget->window() == this && (widget != PageBox || !PageBoxKey(event))) {
            auto *key = static_cast<QKeyEvent *>(event);
            bool handled = false;
            // If the guarded action fails, handled stays false and the key goes on to its widget.
            RunGuarded([&] { handled = FormKeyDown(key->key(), key->modifiers()); });
            if (handled)
                return true;
        }
    } else if (event->type() == QEvent::Wheel && watched == PageArea->viewport()) {
        auto *wheel = static_cast<QWheelEvent *>(event);
        RunGuarded([&] { MouseWheel(wheel->angleDelta().y(), wheel->modifiers()); });
        // A wheel turn on the viewport is always taken, so the area does not scroll it a second
        // time.
        return true;
    } else if (event->type() == QEvent::Resize && watched == PageArea) {
        // A resize places the page again and still goes on to the base class.
        RunGuarded([this] { PlacePicture(); });
    }
    return QMainWindow::eventFilter(watched, event);
}

void TPreviewFrm::CopyBtnClick(bool shiftHeld)
{
    // Shift copies the zoomed picture, but only when the zoom is not 100.
    if (!shiftHeld || ZoomFactor == 100)
        QGuiApplication::clipboard()->setImage(Image1);
    else
        QGuiApplication::clipboard()->setImage(Image2);
}

void TPreviewFrm::EdgeBtnClick()
{
    ShowEdge = !ShowEdge;
    // Without a drawn page only the flag changes; the next DrawCurrentPage draws the edge.
    if (Image1Exists) {
        DrawEdge();
        MakeZoomPicture();
        ShowPicture();
    }
}

void TPreviewFrm::DrawEdge()
{
    const int w = Image1.width();
    const int h = Image1.height();
    const int p = 1;
    const int osx = m_report->osx;
    const int osy = m_report->osy;
    QPainter painter(&Image1);
    // Drawing the frame again removes it: the pen inverts what lies below.
    painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    painter.setPen(QPen(Qt::white, p, Qt::DashDotLine));
    // The frame is inset by osx and osy on each side; -p keeps the right and bottom lines inside
    // the image, e.g. w 800 and osx 40 put the right line at x 759.
    painter.drawPolyline(QPolygon({{osx, osy},
                                   {w - osx - p, osy},
                                   {w - osx - p, h - osy - p},
                                   {osx, h - osy - p},
                                   {osx, osy}}));
}
