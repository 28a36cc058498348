/*
 * Searches the formatted report's text from the preview window. FindOnPage collects the visible
 * text objects on one page that match, ordered top to bottom and then left to right. Find next
 * first looks on the current page for a hit after the previous one (FFoundRect), then hands the
 * later pages to FindStep; Find all starts FindStep at page 1 and lists every hit. FindStep works
 * in time slices driven by FindTimer, carrying m_findMode, m_findPage and LastFind between slices.
 * Each new search calls StopFind first so that a pending slice cannot continue the old search.
 * ShowFound moves to the hit's page, marks the hit and scrolls it into view.
 */
#include "layout/find_text.h"
#include "layout/pagedraw.h"
#include "model/printables.h"
#include "model/trozedazi.h"
#include "shell/preview_frm.h"
#include "shell/report_session.h"
#include "ui/kzbuttons.h"
#include "ui/ui_string.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// Only stored objects of these two kinds are searched; any other kind is skipped even if it holds
// text.
constexpr int TextKind = 101;
constexpr int PageTextKind = 201;

// Reading order: higher on the page first, then further left. For example, top 10 and left 50
// comes before top 10 and left 80, and both come before top 12 and left 0.
bool ReadsBefore(const TRect &a, const TRect &b)
{
    return a.Top < b.Top || (a.Top == b.Top && a.Left < b.Left);
}

// After the previous find: a greater top, or the same top and a greater left.
bool After(const TRect &rect, const TRect &start)
{
    // An empty start means there was no previous hit, so every text on the page qualifies.
    return start.IsEmpty() || ReadsBefore(start, rect);
}

} // namespace

std::vector<FoundText> FindOnPage(TROZedazi &report, int page, const FindRequest &request)
{
    std::vector<FoundText> found;
    ForEachStoredText(report, page,
                      [&](int32_t kind, TKZPrintable &object, const TRect &rect, bool visible) {
                          // Hidden objects are skipped, as are objects of any kind other than the
                          // two text kinds.
                          if (!visible || (kind != TextKind && kind != PageTextKind))
                              return;
                          // An object of a text kind that is not a label is skipped.
                          const auto *label = dynamic_cast<const TKZLabel *>(&object);
                          if (label && SearchTextMatches(label->Text(), request.Text,
                                                         request.MatchCase, request.WholeWord))
                              found.push_back({page, rect, label->Text()});
                      });
    // The stable sort keeps the stored order among texts that share the same top and left.
    std::stable_sort(found.begin(), found.end(), [](const FoundText &a, const FoundText &b) {
        return ReadsBefore(a.Rect, b.Rect);
    });
    return found;
}

void TPreviewFrm::FindBtnClick()
{
    // The dialog is built on first use and only shown again after that, so the typed text and
    // options persist between searches.
    if (!FindDialog)
        BuildFindDialog();
    FindDialog->show();
    FindDialog->raise();
    FindDialog->activateWindow();
    FindEdit->setFocus();
    FindEdit->selectAll();
}

void TPreviewFrm::SetFindCaptions()
{
    if (!FindMatchCase)
        return; // made on first use
    FindMatchCase->setText(UIStringOr(41003, QStringLiteral("Match case")));
    FindWholeWord->setText(UIStringOr(41004, QStringLiteral("Whole word")));
    FindNextButton->setText(UIStringOr(41005, QStringLiteral("Find next")));
    FindAllButton->setText(UIStringOr(41006, QStringLiteral("Find all")));
}

void TPreviewFrm::BuildFindDialog()
{
    // The dialog is parented to the window, so it is deleted with the window; Close only hides it.
    auto *dialog = new QDialog(this);
    dialog->setObjectName(QStringLiteral("FindDlg"));
    dialog->setWindowTitle(WithoutAccelerator(UIString(40497)));
    FindEdit = new QLineEdit(dialog);
    FindEdit->setObjectName(QStringLiteral("FindText"));
    FindMatchCase = new QCheckBox(dialog);
    FindWholeWord = new QCheckBox(dialog);
    auto *buttons = new QDialogButtonBox(Qt::Vertical, dialog);
    FindNextButton = buttons->addButton(QString(), QDialogButtonBox::ActionRole);
    FindNextButton->setObjectName(QStringLiteral("FindNext"));
    FindNextButton->setDefault(true);
    FindAllButton = buttons->addButton(QString(), QDialogButtonBox::ActionRole);
    FindAllButton->setObjectName(QStringLiteral("FindAll"));
    QPushButton *close = buttons->addButton(QDialogButtonBox::Close);
    close->setObjectName(QStringLiteral("FindClose"));
    FindResultNote = new QLabel(dialog);
    FindResultNote->setObjectName(QStringLiteral("FindNote"));
    FindResults = new QListWidget(dialog);
    FindResults->setObjectName(QStringLiteral("FindResults"));
    // The result list stays hidden until the first Find all.
    FindResults->hide();

    auto *grid = new QGridLayout(dialog);
    grid->addWidget(FindEdit, 0, 0);
    grid->addWidget(FindMatchCase, 1, 0);
    grid->addWidget(FindWholeWord, 2, 0);
    grid->addWidget(buttons, 0, 1, 4, 1, Qt::AlignTop);
    grid->addWidget(FindResultNote, 3, 0);
    grid->addWidget(FindResults, 4, 0, 1, 2);
    grid->setRowStretch(4, 1);
    // Wide enough for about 32 average characters.
    FindEdit->setMinimumWidth(fontMetrics().averageCharWidth() * 32);

    // Both buttons are enabled only while there is text to search. This is checked once now and
    // again on every edit.
    auto enable = [this] {
        FindNextButton->setEnabled(!FindEdit->text().isEmpty());
        FindAllButton->setEnabled(!FindEdit->text().isEmpty());
    };
    enable();
    connect(FindEdit, &QLineEdit::textChanged, dialog, enable);
    connect(FindNextButton, &QPushButton::clicked, this, Guarded([this] {
                NFindNextClick(FindEdit->text(), FindMatchCase->isChecked(),
                               FindWholeWord->isChecked());
            }));
    connect(FindAllButton, &QPushButton::clicked, this, Guarded([this] {
                FindAll(FindEdit->text(), FindMatchCase->isChecked(), FindWholeWord->isChecked());
            }));
    connect(close, &QPushButton::clicked, dialog, &QDialog::close);
    // Both activating an entry and clicking it open the hit, so the list works by mouse and by
    // keyboard.
    connect(FindResults, &QListWidget::itemActivated, this,
            [this](QListWidgetItem *item) { RunGuarded([this, item] { OpenFoundItem(item); }); });
    connect(FindResults, &QListWidget::itemClicked, this,
            [this](QListWidgetItem *item) { RunGuarded([this, item] { OpenFoundItem(item); }); });
    SetFindCaptions();
    FindDialog = dialog;
}

void TPreviewFrm::OpenFoundItem(QListWidgetItem *item)
{
    if (!item || !Image1Exists)
        return;
    // AddFoundItems stores the page under UserRole and a QRect under UserRole + 1. The QRect is
    // turned back into a TRect by adding width and height to get right and bottom.
    const QRect r = item->data(Qt::UserRole + 1).toRect();
    ShowFound({item->data(Qt::UserRole).toInt(),
               TRect(r.left(), r.top(), r.left() + r.width(), r.top() + r.height()), QString()});
}

void TPreviewFrm::FindNextAgain()
{
    // Repeats the last search. Before any search has been made, it opens the find dialog instead.
    if (LastFind.Text.isEmpty())
        FindBtnClick();
    else
        NFindNextClick(LastFind.Text, LastFind.MatchCase, LastFind.WholeWord);
}

void TPreviewFrm::NFindNextClick(const QString &text, bool MatchCase, bool WholeWord)
{
    if (!Image1Exists || text.isEmpty())
        return;
    // Stops a search still running in slices, so that it cannot show a hit after this one.
    StopFind();
    LastFind = {text, MatchCase, WholeWord};
    int page = CurPage();
    TRect start = FFoundRect;
    if (FindReachedEnd) {
        // The previous search ran out at the last page: this one starts again at the first.
        FindReachedEnd = false;
        page = 1;
        start = TRect();
    }
    // The first hit on this page that reads after the previous one is shown, and the search ends
    // there.
    for (const FoundText &found : FindOnPage(*m_report, page, LastFind))
        if (After(found.Rect, start)) {
            ShowFound(found);
            return;
        }
    // No further hit on this page, so the mark is cleared and the search goes on from the next
    // page in slices. For example, from page 3 of 10 it continues at page 4.
    FFoundRect = TRect();
    ShowPicture();
    m_findMode = FindMode::Next;
    m_findPage = page + 1;
    FindStep();
}

void TPreviewFrm::FindAll(const QString &text, bool MatchCase, bool WholeWord)
{
    if (!Image1Exists || text.isEmpty())
        return;
    StopFind();
    if (!FindDialog)
        BuildFindDialog();
    LastFind = {text, MatchCase, WholeWord};
    FindResults->clear();
    FindResults->show();
    m_findMode = FindMode::All;
    // Every page is searched from the first, whatever page is currently shown.
    m_findPage = 1;
    m_findPagesWithMatches = 0;
    FindStep();
}

// One step of a search over the following pages: as many pages as fit in a
// short slice, then the window handles its messages before the next step.
void TPreviewFrm::FindStep()
{
    // The slice lasts m_findSliceMilliseconds. Each call searches at least one page, however long
    // that page takes.
    QElapsedTimer slice;
    slice.start();
    const int count = m_report->PageCount;
    while (m_findPage <= count && m_findMode != FindMode::None) {
        // The page counter advances before the search, so the next slice resumes at the following
        // page.
        const int page = m_findPage++;
        std::vector<FoundText> found = FindOnPage(*m_report, page, LastFind);
        // Find next stops at the first page that has a hit and shows that page's first hit in
        // reading order.
        if (m_findMode == FindMode::Next && !found.empty()) {
            StopFind();
            ShowFound(found.front());
            return;
        }
        if (m_findMode == FindMode::All && !found.empty())
            AddFoundItems(found);
        // A slice ends early only if pages remain; after the last page the loop falls through to
        // FinishFind. For example, with 100 pages, if time runs out after page 40, the note reads
        // 41 of 100 and the timer resumes at page 41.
        if (slice.elapsed() >= m_findSliceMilliseconds && m_findPage <= count) {
            ShowFindNote(
                FormatUiText(UIStringOr(41007, QStringLiteral("Searching page %s of %s...")),
                             {QString::number(m_findPage), QString::number(count)}));
            // The zero timeout lets queued events, such as Close or a new search, run before the
            // next slice.
            FindTimer->start(0);
            return;
        }
    }
    FinishFind();
}

void TPreviewFrm::AddFoundItems(const std::vector<FoundText> &found)
{
    // This is called only for pages that have hits, so the counter counts pages with matches.
    ++m_findPagesWithMatches;
    for (const FoundText &hit : found) {
        auto *item = new QListWidgetItem(
            QStringLiteral("%1: %2").arg(FormatUiText(UIStringOr(41008, QStringLiteral("Page %s")),
                                                      {QString::number(hit.Page)}),
                                         hit.Text.simplified()),
            FindResults);
        item->setData(Qt::UserRole, hit.Page);
        // Stored as a top-left corner and a size, which OpenFoundItem turns back into a TRect.
        item->setData(Qt::UserRole + 1, QRect(QPoint(hit.Rect.Left, hit.Rect.Top),
                                              QSize(hit.Rect.Width(), hit.Rect.Height())));
    }
}

void TPreviewFrm::FinishFind()
{
    // The mode is read before it is cleared because it decides which note to show.
    const FindMode mode = m_findMode;
    m_findMode = FindMode::None;
    if (mode == FindMode::Next) {
        // Marks the end as reached, so the next Find next wraps to page 1.
        FindReachedEnd = true;
        ShowFindNote(FormatUiText(
            UIStringOr(41009, QStringLiteral("No more matches for \"%s\" up to the last page.")),
            {LastFind.Text}));
    } else if (mode == FindMode::All) {
        ShowFindNote(FormatUiText(
            UIStringOr(41010, QStringLiteral("Found %s matches on %s pages.")),
            {QString::number(FindResults->count()), QString::number(m_findPagesWithMatches)}));
    }
}

void TPreviewFrm::StopFind()
{
    m_findMode = FindMode::None;
    // Clearing the mode ends the loop in FindStep, and stopping the timer drops any slice still
    // pending.
    FindTimer->stop();
}

bool TPreviewFrm::Finding() const
{
    return m_findMode != FindMode::None;
}

void TPreviewFrm::ShowFindNote(const QString &text)
{
    ShowStatusNote(text);
    if (FindResultNote)
        FindResultNote->setText(text);
}

void TPreviewFrm::ShowFound(const FoundText &found)
{
    // The page changes first, because the rectangle is in the hit page's coordinates.
    if (found.Page != CurPage())
        GoToPage(found.Page);
    FFoundRect = found.Rect;
    ShowPicture();
    ScrollToFound();
    if (FindResultNote)
        FindResultNote->clear();
}

// Brings the found text into view: the least scrolling that shows it whole.
void TPreviewFrm::ScrollToFound()
{
    PagePicture *shown = ShownPicture();
    if (!shown || FFoundRect.IsEmpty())
        return;
    // PictureRectOf turns the page rectangle into picture pixels. Adding the picture's position
    // within the scrolled host gives content coordinates that match the scroll bar values.
    const QRect r = PictureRectOf(FFoundRect).translated(shown->pos());
    QScrollBar *v = PageArea->verticalScrollBar();
    QScrollBar *h = PageArea->horizontalScrollBar();
    const int clientH = PageArea->viewport()->height();
    // Vertically, the view scrolls down only far enough to show the bottom edge, otherwise up to
    // the top edge. For example, with a viewport 500 high, value 0 and a hit from 620 to 639, 640
    // - 500 = 140 exceeds 0, so the value becomes 140, capped at the maximum.
    const int clientW = PageArea->viewport()->width();
    if (v->value() < r.bottom() + 1 - clientH)
        v->setValue(std::min(r.bottom() + 1 - clientH, v->maximum()));
    else if (r.top() < v->value())
        v->setValue(std::max(r.top(), 0));
    // Horizontally the same rule applies, using the right and left edges.
    if (h->value() < r.right() + 1 - clientW)
        h->setValue(std::min(r.right() + 1 - clientW, h->maximum()));
    else if (r.left() < h->value())
        h->setValue(std::max(r.left(), 0));
}
