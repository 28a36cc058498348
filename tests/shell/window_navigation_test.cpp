// Paging, zooming and finding as users of document viewers expect: keys at
// the page's edges, the page-number box, fit page and fit width, and find
// over the whole report, also on a 20,000-page static report.
#include "layout/pagestore.h"
#include "layout/reportstore.h"
#include "layout/staticfile.h"
#include "shell/help.h"
#include "ui/kzbuttons.h"
#include "window_fixture.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextBrowser>
#include <QToolBar>
#include <QWheelEvent>

namespace {

// Sends one key press and release to the page area, where the tests expect the paging and zoom
// keys to act.
void Key(TPreviewFrm &window, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTest::keyClick(window.PageArea, Qt::Key(key), modifiers);
}

TEST_F(WindowTest, PageKeysTurnPagesAtThePageEdgesAndCtrlKeysJump)
{
    OpenFruits();
    QScrollBar *bar = window->PageArea->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0) << "the page is taller than the window at 100 %";
    // At most 20 presses, stopping once the scroll bar reaches the bottom of page 1.
    for (int i = 0; i < 20 && bar->value() < bar->maximum(); ++i)
        Key(*window, Qt::Key_PageDown);
    EXPECT_EQ(window->CurPage(), 1) << "scrolling first";
    // At the bottom edge, PageDown turns the page instead of scrolling.
    Key(*window, Qt::Key_PageDown);
    EXPECT_EQ(window->CurPage(), 2);
    EXPECT_EQ(bar->value(), 0) << "the next page from its top";
    // At the top edge, PageUp goes back to the bottom of the previous page.
    Key(*window, Qt::Key_PageUp);
    EXPECT_EQ(window->CurPage(), 1);
    EXPECT_EQ(bar->value(), bar->maximum()) << "the previous page from its bottom";

    // The wheel past the bottom turns the page too.
    QWheelEvent down(QPointF(20, 20), window->PageArea->viewport()->mapToGlobal(QPointF(20, 20)),
                     QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                     false);
    // One notch downward while page 1 is scrolled to its bottom.
    QApplication::sendEvent(window->PageArea->viewport(), &down);
    EXPECT_EQ(window->CurPage(), 2);

    struct Case
    {
        int Key;
        int Page;
    };
    // With Ctrl held, the keys jump: End to the last page 3, Home to page 1, and PageDown one page
    // on, staying at 3 once on the last page. PageUp goes one page back.
    for (const Case &c :
         {Case{Qt::Key_End, 3}, Case{Qt::Key_Home, 1}, Case{Qt::Key_PageDown, 2},
          Case{Qt::Key_PageDown, 3}, Case{Qt::Key_PageDown, 3}, Case{Qt::Key_PageUp, 2}}) {
        Key(*window, c.Key, Qt::ControlModifier);
        EXPECT_EQ(window->CurPage(), c.Page) << QKeySequence(c.Key).toString().toStdString();
        EXPECT_EQ(window->PageBox->text(), QString::number(c.Page));
    }
}

TEST_F(WindowTest, PageNumberBoxTakesANumberWithinTheReport)
{
    OpenFruits();
    // 99 lies past the three pages and ends on page 3, so the box then shows 3, not what was
    // typed.
    for (const auto &[typed, page] : {std::pair{"3", 3}, std::pair{"99", 3}, std::pair{"2", 2}}) {
        // Focus and selection make the typed digits replace the number already in the box.
        window->PageBox->setFocus();
        window->PageBox->selectAll();
        QTest::keyClicks(window->PageBox, typed);
        QTest::keyClick(window->PageBox, Qt::Key_Return);
        EXPECT_EQ(window->CurPage(), page) << typed;
        EXPECT_EQ(window->PageBox->text(), QString::number(page));
    }
    // With no report open, the box takes no input.
    window->CloseBtn->Click();
    EXPECT_FALSE(window->PageBox->isEnabled());
}

TEST_F(WindowTest, ZoomKeysFitEntriesAndTheCentredPage)
{
    OpenFruits();
    // Ctrl+Plus and Ctrl+Minus step the zoom by 25 from 100: to 125 and 150, then back to 125, 100
    // and 75.
    for (const auto &[larger, zoom] :
         {std::pair{true, 125}, std::pair{true, 150}, std::pair{false, 125}, std::pair{false, 100},
          std::pair{false, 75}}) {
        Key(*window, larger ? Qt::Key_Plus : Qt::Key_Minus, Qt::ControlModifier);
        EXPECT_EQ(window->ZoomFactor, zoom);
    }
    // The largest viewport, without scroll bars, taken before fitting.
    const QSize view = window->PageArea->maximumViewportSize();
    window->findChild<QAction *>("FitPage")->trigger();
    QApplication::processEvents();
    // Fit page leaves the page, with a gap above and below it, inside that height.
    EXPECT_LE(window->Image2.height() + 2 * TPreviewFrm::PageGap, view.height());
    EXPECT_FALSE(window->PageArea->verticalScrollBar()->isVisible()) << "the whole page shows";

    window->findChild<QAction *>("FitWidth")->trigger();
    QApplication::processEvents();
    const int width = window->PageArea->viewport()->width();
    EXPECT_LE(window->Image2.width() + 2 * TPreviewFrm::PageGap, width);
    // Fit width fills the width to within 10 pixels, without a horizontal scroll bar.
    EXPECT_GT(window->Image2.width() + 2 * TPreviewFrm::PageGap, width - 10);
    EXPECT_FALSE(window->PageArea->horizontalScrollBar()->isVisible());

    // A small page sits in the middle with a gap around it.
    window->Zoom(25);
    QApplication::processEvents();
    const QWidget *shown = window->Image2Control;
    const QWidget *host = window->PageArea->widget();
    // Centred horizontally to within one pixel of rounding.
    EXPECT_NEAR(shown->x(), (host->width() - shown->width()) / 2, 1);
    EXPECT_GE(shown->y(), TPreviewFrm::PageGap);
}

// Every zoom shows the whole white sheet, and no text is cut there that is
// not cut at 100 %: the picture is the 100 % picture scaled.
TEST_F(WindowTest, EveryZoomShowsTheWholeWhiteSheetWithUnclippedTexts)
{
    OpenFruits();
    for (const int zoom : {50, 75, 125, 150}) {
        window->Zoom(zoom);
        const QImage &shown = window->Image2;
        ASSERT_FALSE(shown.isNull());
        // The corner pixels, one pixel in from each edge, lie in the sheet's white margin.
        for (const QPoint corner : {QPoint(1, 1), QPoint(shown.width() - 2, shown.height() - 2)})
            EXPECT_EQ(shown.pixel(corner), qRgb(255, 255, 255)) << zoom << " white margins";
        // The reference is the 100 % picture Image1, smoothly scaled to the shown size.
        const QImage scaled =
            window->Image1.scaled(shown.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        qint64 difference = 0;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x)
                difference += std::abs(qGray(shown.pixel(x, y)) - qGray(scaled.pixel(x, y)));
        // The mean gray difference per pixel must stay below one level out of 255.
        EXPECT_LT(double(difference) / (shown.width() * shown.height()), 1.0) << zoom;
    }
}

TEST_F(WindowTest, FindNextGoesOnOverTheFollowingPagesAndSaysWhenItRunsOut)
{
    OpenFruits();
    window->NFindNextClick("grape", false, false);
    EXPECT_EQ(window->CurPage(), 3) << "found on the last page";
    EXPECT_FALSE(window->FFoundRect.IsEmpty());

    // Back to page 1 so the search starts there.
    window->GoToPage(1);
    QStringList pages;
    for (int i = 0; i < 4; ++i) {
        window->NFindNextClick("page", false, false);
        // A search may still be running after the call returns, so each result is read only once
        // the search has ended.
        QTRY_VERIFY(!window->Finding());
        pages << (window->FFoundRect.IsEmpty() ? QString("none")
                                               : QString::number(window->CurPage()));
    }
    EXPECT_EQ(pages, (QStringList{"1", "2", "3", "none"}));
    EXPECT_TRUE(window->StatusBar->PanelText(0).startsWith("No more matches for \"page\""))
        << window->StatusBar->PanelText(0).toStdString();
    // After a search that ran out, the next one starts again from page 1.
    window->NFindNextClick("page", false, false);
    EXPECT_EQ(window->CurPage(), 1) << "after the end the search starts again at page 1";

    // Find all lists every match; a click opens its page and marks it.
    window->FindAll("Page", true, false);
    QTRY_VERIFY(!window->Finding());
    ASSERT_EQ(window->FindResults->count(), 3);
    EXPECT_EQ(window->FindResults->item(1)->text(), "Page 2: Page 2 of 3");
    // The signal is emitted directly, as a click on the third item would emit it.
    window->FindResults->itemClicked(window->FindResults->item(2));
    EXPECT_EQ(window->CurPage(), 3);
    EXPECT_FALSE(window->FFoundRect.IsEmpty());
    EXPECT_EQ(window->StatusBar->PanelText(0), "Found 3 matches on 3 pages.");
}

// A static report of many pages with a word on a few of them.
QString WriteLongStaticReport(const QString &folder, int pages, const QList<int> &needles)
{
    // Builds the report page by page in a page store, then saves the store as a static file. The
    // header must be written before the first page and the tail after the last.
    TROZedazi report;
    report.SetEngineVersion("3.0.0.6");
    const QString store = folder + "/long.tmp";
    report.Store = PageStore::Create(store);
    PageStore &pageStore = RequireStore(report);
    report.HeaderToStream(pageStore.Stream());
    StoreWriter w = pageStore.Writer();
    // Pages count from 1 and each holds one text record. The pages listed in needles carry the
    // word needle; the rest carry hay.
    for (int p = 1; p <= pages; ++p) {
        pageStore.BeginPage(p);
        ObjectRecord r;
        r.Kind = RecordKind::Text;
        r.Common.Rect = {40, 400, 60, 80}; // left, right, top, bottom
        r.Common.PenWidth = 1;
        r.Text.Text = needles.contains(p) ? QString("needle on page %1").arg(p)
                                          : QString("hay on page %1").arg(p);
        r.Text.FontName = "Arial";
        r.Text.FontSize = 10;
        WriteObjectRecord(w, r);
    }
    pageStore.WriteTail();
    const QString file = folder + "/long.stt";
    // Saved as long.stt in the same folder as the store file long.tmp.
    SaveStoreAsStaticFile(pageStore, nullptr, file);
    return file;
}

TEST_F(WindowTest, FindRunsThroughATwentyThousandPageStaticReportInSteps)
{
    QTemporaryDir dir;
    // Needles on the first page, a middle page and the last of 20000 pages.
    const QString file = WriteLongStaticReport(dir.path(), 20000, {1, 9999, 20000});
    window->OpenReport(file);
    ASSERT_EQ(window->Report().PageCount, 20000) << prompts.join('|').toStdString();
    ASSERT_TRUE(window->Image1Exists) << prompts.join('|').toStdString();
    // Confirms that page 1 holds exactly one match before the timed part starts.
    ASSERT_EQ(FindOnPage(window->Report(), 1, {"needle"}).size(), 1u);

    // Reading pages is quick enough to search the whole file within one
    // slice of the usual length, but not within one of 1 ms.
    window->SetFindSliceMilliseconds(1);
    QStringList found;
    int steps = 0;
    for (int i = 0; i < 4; ++i) {
        window->NFindNextClick("needle", false, false);
        // Each 5 ms wait while the search is still running counts as one step.
        while (window->Finding()) {
            ++steps;
            QTest::qWait(5);
        }
        found << (window->FFoundRect.IsEmpty() ? QString("none")
                                               : QString::number(window->CurPage()));
    }
    // The fourth search runs out past page 20000.
    EXPECT_EQ(found, (QStringList{"1", "9999", "20000", "none"}));
    EXPECT_GT(steps, 0) << "the window handled its messages while searching";

    window->FindAll("needle", false, false);
    // Allows up to five minutes for Find all to cover every page.
    QTRY_VERIFY_WITH_TIMEOUT(!window->Finding(), 300000);
    ASSERT_EQ(window->FindResults->count(), 3);
    EXPECT_EQ(window->FindResults->item(2)->text(), "Page 20000: needle on page 20000");
}

TEST_F(WindowTest, HelpWindowHasContentsBackLinksAndClosesOnEsc)
{
    // Points help at the copied main page; the two topic pages are copied next to it in the help
    // folder.
    HelpSystem::Instance().SetHelpFile(resources.filePath("help/fscview.html"));
    for (const char *page : {"general.htm", "export.htm"})
        QFile::copy(QStringLiteral(FSC_SOURCE_DIR "/resources/help/") + page,
                    resources.filePath(QString("help/") + page));
    ShowHelpTopic("general");
    // Finds the visible top-level window named HelpWindow, or returns nullptr when none shows.
    auto helpWindow = []() -> QWidget * {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->objectName() == "HelpWindow" && w->isVisible())
                return w;
        return nullptr;
    };
    QWidget *help = nullptr;
    QTRY_VERIFY((help = helpWindow()) != nullptr);
    auto *page = help->findChild<QTextBrowser *>("HelpPage");
    EXPECT_EQ(help->windowTitle(), "The main window");
    // A link to another page opens it here; Back returns, Contents shows the index.
    page->setSource(QUrl("export.htm"));
    EXPECT_EQ(help->windowTitle(), "Exporting a report");
    help->findChild<QAction *>("HelpBack")->trigger();
    EXPECT_EQ(help->windowTitle(), "The main window");
    help->findChild<QAction *>("HelpContents")->trigger();
    EXPECT_EQ(help->windowTitle(), "Folioscope Viewer Help");
    EXPECT_TRUE(page->toHtml().contains("general.htm"));
    // Esc closes the window; the wait ends once no visible help window is left.
    QTest::keyClick(help, Qt::Key_Escape);
    QTRY_VERIFY(helpWindow() == nullptr);
}

TEST_F(WindowTest, StatusPanelsFitTheirTextsAndFollowTheLanguage)
{
    OpenFruits();
    // Panels 1 to 3 each fit their whole text.
    for (int panel : {1, 2, 3})
        EXPECT_TRUE(window->StatusBar->PanelTextFits(panel))
            << window->StatusBar->PanelText(panel).toStdString();
    QStringList names;
    for (QAction *a : window->LanguageGroup->actions())
        names << a->text();
    // Each language is named in its own language.
    EXPECT_EQ(names, (QStringList{"English", "Deutsch", "Українська"}));
    for (QAction *a : window->LanguageGroup->actions())
        if (a->text() == "Deutsch")
            a->trigger();
    // After Deutsch is chosen, panel 0 shows the pack's string for id 161 and no longer the
    // English Ready.
    EXPECT_EQ(window->StatusBar->PanelText(0), UIString(161));
    EXPECT_NE(window->StatusBar->PanelText(0), "Ready");
    // Panel 2 shows the pack's pattern filled in with 1 and 3.
    EXPECT_EQ(window->StatusBar->PanelText(2), FormatUiText(UIString(40782), {"1", "3"}));
    names.clear();
    for (QAction *a : window->LanguageGroup->actions())
        names << a->text();
    EXPECT_EQ(names, (QStringList{"English", "Deutsch", "Українська"})) << "in every language";
    // The window's own texts beyond the classic ones come from the pack too.
    EXPECT_EQ(window->findChild<QAction *>("FitWidth")->text(), "Seitenbreite");
    // Opens the find controls so their captions can be read.
    window->FindBtnClick();
    EXPECT_EQ(window->FindNextButton->text(), "Weitersuchen");
    EXPECT_EQ(window->FindMatchCase->text(), "Groß-/Kleinschreibung beachten");
}

TEST_F(WindowTest, ToolBarStaysUsableAtTheWindowsMinimumSize)
{
    OpenFruits();
    window->resize(window->minimumSize());
    QApplication::processEvents();
    QToolBar *bar = window->ToolBar;
    QList<QRect> shown;
    int hidden = 0;
    // Every visible button lies inside the bar and overlaps no other button.
    for (TkzSoftButton *button : bar->findChildren<TkzSoftButton *>()) {
        if (!button->isVisible()) {
            ++hidden;
            continue;
        }
        const QRect r(button->mapTo(bar, QPoint()), button->size());
        EXPECT_TRUE(bar->rect().contains(r)) << button->toolTip().toStdString();
        for (const QRect &other : shown)
            EXPECT_FALSE(other.intersects(r)) << button->toolTip().toStdString();
        shown << r;
    }
    // Guards against a bar in which no buttons were found at all.
    EXPECT_GT(hidden + shown.size(), 0);
    if (hidden > 0) {
        // qt_toolbar_ext_button is the object name Qt gives a tool bar's overflow button.
        auto *more = bar->findChild<QWidget *>("qt_toolbar_ext_button");
        ASSERT_TRUE(more);
        EXPECT_TRUE(more->isVisible()) << "what does not fit is reached through the overflow";
    }
}

TEST_F(WindowTest, MessagesAboutAFileNameTheFile)
{
    OpenFruits();
    // A missing path that contains a space.
    const QString missing = QDir::temp().filePath("no such report.dtt");
    // RunGuarded turns the failure into a single prompt instead of ending the program.
    window->RunGuarded([&] { window->OpenReport(missing); });
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_TRUE(prompts[0].contains(missing)) << prompts[0].toStdString();
    EXPECT_EQ(window->Report().PageCount, 3) << "the open report stays";

    const QString broken = QStringLiteral(TEST_DATA_DIR "/broken/nine_bytes.dtt");
    window->RunGuarded([&] { window->OpenReport(broken); });
    ASSERT_EQ(prompts.size(), 2);
    // A damaged file gives a message that carries a KZR- code as well as the path.
    EXPECT_TRUE(prompts[1].contains("KZR-")) << prompts[1].toStdString();
    EXPECT_TRUE(prompts[1].contains(broken)) << prompts[1].toStdString();
}

} // namespace
