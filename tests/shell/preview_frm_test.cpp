// The main window driven as a user does: open a template, page, zoom, find,
// recent files, warnings, static passwords, export options and languages.
#include "model/trozedazi.h"
#include "platform/rounding.h"
#include "shell/preview_frm.h"
#include "shell/process_state.h"
#include "shell/report_session.h"
#include "shell/settings.h"
#include "ui/file_dialogs.h"
#include "ui/kzbuttons.h"
#include "ui/prompt.h"
#include "ui/ui_string.h"
#include "window_fixture.h"

#include <QActionGroup>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

TEST_F(WindowTest, StartsWithOnlyOpenAndHelpEnabledAndEnglishTexts)
{
    EXPECT_EQ(window->windowTitle(), "Folioscope Viewer");
    EXPECT_TRUE(window->OpenBtn->isEnabled());
    EXPECT_TRUE(window->HelpBtn->isEnabled());
    // Every navigation, close, save, find and zoom button is disabled until a report is open.
    for (QWidget *b :
         std::initializer_list<QWidget *>{window->FirstBtn, window->NextBtn, window->CloseBtn,
                                          window->SaveBtn, window->FindBtn, window->SizeBtn})
        EXPECT_FALSE(b->isEnabled());
    // Two spaces separate the caption from the shortcut.
    EXPECT_EQ(window->OpenBtn->toolTip(), "Open  (CTRL+O)");
    EXPECT_EQ(window->FirstBtn->toolTip(), "First page");
    EXPECT_TRUE(prompts.isEmpty()) << prompts.join('|').toStdString();
}

TEST_F(WindowTest, OpensATemplateAndPagesThroughIt)
{
    OpenFruits();
    EXPECT_EQ(window->windowTitle(), "Folioscope Viewer - fruits.dtt");
    ASSERT_EQ(window->Report().PageCount, 3);
    EXPECT_FALSE(window->Image1.isNull());
    // At 100 % the page picture is exactly the report's page size in pixels.
    EXPECT_EQ(window->Image1.size(), QSize(window->Report().PageW, window->Report().PageH));
    EXPECT_EQ(window->StatusBar->PanelText(0), "Ready");
    EXPECT_EQ(window->StatusBar->PanelText(2), "Page 1 of 3");
    // The fruits template yields one warning, the missing PriceField that the warnings test below
    // lists.
    EXPECT_EQ(window->StatusBar->PanelText(3), "Warnings: 1");
    // Only the prefix is fixed, because the rest of the time panel varies from run to run.
    EXPECT_TRUE(window->StatusBar->PanelText(1).startsWith("0:00:"));
    EXPECT_FALSE(window->PrevBtn->isEnabled());
    EXPECT_TRUE(window->NextBtn->isEnabled());

    // Button is the one clicked. Page is the expected page afterwards, and First and Next are the
    // expected enabled states of those buttons.
    struct Step
    {
        TkzSoftButton *Button;
        int Page;
        bool First, Next;
    };
    // Each step starts from the page the previous one reached, so the order matters: 1 to 2 to 3,
    // back to 2, then to 1.
    const Step steps[] = {{window->NextBtn, 2, true, true},
                          {window->LastBtn, 3, true, false},
                          {window->PrevBtn, 2, true, true},
                          {window->FirstBtn, 1, false, true}};
    for (const Step &s : steps) {
        // The picture is copied before the click so the comparison below can prove the new page
        // was drawn.
        const QImage before = window->Image1;
        QTest::mouseClick(s.Button, Qt::LeftButton, {}, QPoint(5, 5));
        EXPECT_EQ(window->CurPage(), s.Page);
        EXPECT_EQ(window->StatusBar->PanelText(2), QString("Page %1 of 3").arg(s.Page));
        EXPECT_EQ(window->FirstBtn->isEnabled(), s.First) << s.Page;
        EXPECT_EQ(window->NextBtn->isEnabled(), s.Next) << s.Page;
        EXPECT_NE(window->Image1, before) << "page " << s.Page << " drawn";
    }
    // Closing resets the title, disables navigation and empties the page panel.
    window->CloseBtn->Click();
    EXPECT_EQ(window->windowTitle(), "Folioscope Viewer");
    EXPECT_FALSE(window->NextBtn->isEnabled());
    EXPECT_EQ(window->StatusBar->PanelText(2), QString());
}

TEST_F(WindowTest, ZoomMenuEntriesAndFit)
{
    OpenFruits();
    const QSize page = window->Image1.size();
    // 100 comes last so that the fit check below starts from the unzoomed page.
    for (int zoom : {125, 75, 50, 25, 10, 100}) {
        ZoomEntry(zoom)->trigger();
        EXPECT_EQ(window->ZoomFactor, zoom);
        EXPECT_EQ(window->SizeBtn->Caption(), QString::number(zoom) + "%");
        // Exactly one zoom menu entry is checked, and its text is the number alone.
        EXPECT_EQ(CheckedZoomEntries(), QStringList{QString::number(zoom)});
        // At 100 % the page picture itself shows. Every other zoom shows the scaled copy Image2 in
        // its own control.
        if (zoom == 100) {
            EXPECT_TRUE(window->Image1Control->isVisible());
            EXPECT_FALSE(window->Image2Control->isVisible());
        } else {
            // The size is rounded half to even. For example, a width of 794 at 75 % gives 595.5,
            // which becomes 596.
            EXPECT_EQ(window->Image2.size(), QSize(RoundHalfEven(page.width() * zoom / 100.0),
                                                   RoundHalfEven(page.height() * zoom / 100.0)));
            EXPECT_TRUE(window->Image2Control->isVisible());
        }
    }
    // A click on the page at 100 % fits its height (a portrait page) into the window.
    const QWidget *view = window->PageArea->viewport();
    // The expected fit height is the viewport height less 12, with 16 added back while a
    // horizontal scroll bar is showing.
    const int H =
        view->height() - 12 + (window->PageArea->horizontalScrollBar()->isVisible() ? 16 : 0);
    // R is height over width. The fitted width H / R is rounded, then turned into a percentage of
    // the page width and rounded again. For example, H = 600 on a 794 x 1123 page gives 424
    // pixels, which is 53 %.
    const double R = double(window->Report().PageH) / window->Report().PageW;
    const int expected = RoundHalfEven(RoundHalfEven(H / R) * 100.0 / page.width());
    QTest::mouseClick(window->Image1Control, Qt::LeftButton, {}, QPoint(10, 10));
    const int fitted = window->ZoomFactor;
    EXPECT_EQ(fitted, expected);
    EXPECT_LT(fitted, 100);
    EXPECT_EQ(window->SizeBtn->Caption(), QString::number(fitted) + "%");
    // When the fitted factor equals a menu value the check is skipped. Otherwise no entry may
    // remain checked.
    if (fitted != 75 && fitted != 50 && fitted != 25 && fitted != 10) {
        EXPECT_TRUE(CheckedZoomEntries().isEmpty());
    }
    // A click on the zoomed picture goes back to 100 %.
    QTest::mouseClick(window->Image2Control, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(window->ZoomFactor, 100);
}

TEST_F(WindowTest, CtrlWheelZoomsInFivesBetweenFourAndHundred)
{
    OpenFruits();
    struct Case
    {
        int From;
        int Delta;
        Qt::KeyboardModifiers Keys;
        int To;
    };
    // The wheel moves the zoom in steps of 5 while Ctrl alone is held, clamped to 4..100: 7 minus
    // 5 would be 2, so the result is 4, and 98 plus 5 gives 100. With Shift added, or with no
    // modifier, the zoom stays.
    const Case cases[] = {
        {7, -120, Qt::ControlModifier, 4},
        {4, -120, Qt::ControlModifier, 4},
        {98, 120, Qt::ControlModifier, 100},
        {100, 120, Qt::ControlModifier, 100},
        {50, 120, Qt::ControlModifier, 55},
        {50, -120, Qt::ControlModifier, 45},
        {50, -120, Qt::ControlModifier | Qt::ShiftModifier, 50},
        {50, -120, Qt::NoModifier, 50},
    };
    for (const Case &c : cases) {
        // Each case sets its starting factor directly, so the cases do not depend on each other.
        window->Zoom(c.From);
        // The angle delta carries the wheel movement; a negative value, a turn towards the user,
        // zooms out.
        QWheelEvent wheel(QPointF(20, 20),
                          window->PageArea->viewport()->mapToGlobal(QPointF(20, 20)), QPoint(),
                          QPoint(0, c.Delta), Qt::NoButton, c.Keys, Qt::NoScrollPhase, false);
        QApplication::sendEvent(window->PageArea->viewport(), &wheel);
        EXPECT_EQ(window->ZoomFactor, c.To) << c.From << " " << c.Delta;
    }
    // Without Ctrl the wheel scrolls six steps.
    window->Zoom(100);
    QScrollBar *bar = window->PageArea->verticalScrollBar();
    bar->setValue(0);
    // A -120 turn without Ctrl scrolls down six single steps, capped at the scroll bar's maximum.
    window->MouseWheel(-120, Qt::NoModifier);
    EXPECT_EQ(bar->value(), std::min(6 * bar->singleStep(), bar->maximum()));
}

// The found text is marked on the picture that shows, never in the page
// picture itself (a copy of the page stays clean).
bool Marked(TPreviewFrm &window, const TRect &r)
{
    // Maps the page rectangle into the shown picture's coordinates and looks for it among that
    // picture's highlights, so a mark on Image1 itself would not count.
    return window.ShownPicture()->Highlights().contains(window.PictureRectOf(r));
}

TEST_F(WindowTest, FindMarksTheTextLegiblyAndScrollsItIntoView)
{
    OpenFruits();
    QScrollBar *bar = window->PageArea->verticalScrollBar();
    // Starting at the top lets the test tell whether a find scrolled the view.
    bar->setValue(0);
    window->NFindNextClick("CHERRY", false, false);
    const TRect cherry = window->FFoundRect;
    // A rectangle with Top equal to Bottom means nothing was found, as the "kiwi" search below
    // shows.
    ASSERT_NE(cherry.Top, cherry.Bottom);
    EXPECT_TRUE(Marked(*window, cherry));
    EXPECT_EQ(bar->value(), 0) << "already in view";

    // Translucent: the paper under the mark turns yellow, the letters stay dark.
    const QImage shown = window->Image1Control->ShownImage();
    // Looks for the darkest pixel of the found area on the clean page, a letter stroke.
    QPoint darkest(cherry.Left, cherry.Top);
    for (int y = cherry.Top; y < cherry.Bottom; ++y)
        for (int x = cherry.Left; x < cherry.Right; ++x)
            if (qGray(window->Image1.pixel(x, y)) < qGray(window->Image1.pixel(darkest)))
                darkest = QPoint(x, y);
    EXPECT_LT(qGray(window->Image1.pixel(darkest)), 100);
    EXPECT_LT(qGray(shown.pixel(darkest)), 100) << "the text stays legible";
    // The top-left corner of the found rectangle is taken as paper; on the clean page it is pure
    // white, as checked below.
    const QRgb paper = shown.pixel(cherry.Left, cherry.Top);
    EXPECT_GT(qRed(paper), 200);
    EXPECT_LT(qBlue(paper), 120) << "the paper under the text is marked";
    EXPECT_EQ(window->Image1.pixel(cherry.Left, cherry.Top), qRgb(255, 255, 255))
        << "the page picture stays clean";

    // The search goes on after the previous find: the footer line lies far below.
    window->NFindNextClick("Page", false, false);
    const TRect footer = window->FFoundRect;
    ASSERT_GT(footer.Top, cherry.Top);
    EXPECT_FALSE(Marked(*window, cherry)) << "the earlier mark is removed";
    EXPECT_TRUE(Marked(*window, footer));
    EXPECT_GT(bar->value(), 0);
    // Content coordinates are the control's y plus the rectangle. The scroll position must not
    // pass the footer's top, and the viewport's bottom edge must reach its bottom, so the whole
    // line is in view.
    const int top = window->Image1Control->y() + footer.Top;
    EXPECT_LE(bar->value(), top);
    EXPECT_GE(bar->value() + window->PageArea->viewport()->height(),
              window->Image1Control->y() + footer.Bottom);

    // A failed search leaves no mark and no found rectangle, and does not change the page.
    window->NFindNextClick("kiwi", false, false);
    EXPECT_EQ(window->FFoundRect.Top, window->FFoundRect.Bottom);
    EXPECT_TRUE(window->Image1Control->Highlights().isEmpty()) << "no mark stays";
    EXPECT_EQ(window->CurPage(), 1) << "nothing found: the page stays";

    window->NFindNextClick("cherry", true, false);
    EXPECT_EQ(window->FFoundRect.Top, cherry.Top);
    // Changing the zoom empties the found rectangle.
    window->Zoom(50);
    EXPECT_EQ(window->FFoundRect.Top, window->FFoundRect.Bottom)
        << "a zoom change forgets the find";
}

TEST_F(WindowTest, RecentFilesNewestFirstAtMostTwelveAndSavedOnClose)
{
    QTemporaryDir dir;
    // Every copied template reads fruits.txt from the same folder, so one copy serves all
    // thirteen.
    QFile::copy(WindowData + "/fruits.txt", dir.filePath("fruits.txt"));
    QStringList files;
    for (int i = 1; i <= 13; ++i) {
        files << dir.filePath(QString("r%1.dtt").arg(i));
        QFile::copy(WindowData + "/fruits.dtt", files.back());
        window->OpenReport(files.back());
    }
    // files[4] is r5.dtt; reopening it must move it to the top, not add it a second time.
    window->OpenReport(files[4]);
    QStringList captions;
    // Hidden actions are unused slots of the menu, so only visible ones are counted.
    for (QAction *a : window->RecentMenu->actions())
        if (a->isVisible())
            captions << a->text();
    EXPECT_EQ(captions.size(), 12);
    EXPECT_EQ(captions.front(), "r5.dtt") << "reopening moves the file to the top";
    EXPECT_EQ(captions.count("r5.dtt"), 1);
    // Before the reopen r13 was the newest, so it now comes right after r5.
    EXPECT_EQ(captions[1], "r13.dtt");
    EXPECT_FALSE(captions.contains("r1.dtt")) << "the oldest file went";

    // Closing writes the recent list to the settings store that is read back below.
    window->close();
    const SettingsStore store(state.SettingsRoot);
    const QStringList saved = ReadRecentFileValues(store);
    ASSERT_EQ(saved.size(), 12);
    EXPECT_EQ(saved.front(), files[4]);
    // files[12] is r13.dtt. Deleting it shows that a new window skips entries whose file is gone.
    QFile::remove(files[12]);
    TPreviewFrm again(state);
    EXPECT_EQ(again.RecentFiles.Files().size(), 11) << "a vanished file is skipped";
    EXPECT_EQ(again.RecentFiles.Files().front(), files[4]);
}

TEST_F(WindowTest, WarningsDialogListsCodesAndStopsWithoutIgnore)
{
    // Setting ShowWarnings makes opening the report raise the warnings dialog.
    window->Session().ShowWarnings = true;
    QStringList lines;
    WhenModalShows<TRepWarnFrm>([&](TRepWarnFrm &dialog) {
        for (int i = 0; i < dialog.ListBox1->count(); ++i)
            lines << dialog.ListBox1->item(i)->text();
        // Clearing the check box and pressing Button1 instead of Ignore stops the open before
        // formatting. The box's state is written back to ShowWarnings.
        dialog.CheckBox1->setChecked(false);
        dialog.Button1->click();
    });
    OpenFruits();
    EXPECT_EQ(lines, QStringList{"PriceField: the data field does not exist in the data source."});
    EXPECT_TRUE(window->Image1.isNull()) << "not formatted";
    EXPECT_FALSE(window->Session().ShowWarnings) << "the check box decides";

    window->Session().ShowWarnings = true;
    // Ignore lets formatting go on, so the same template reaches its three pages.
    WhenModalShows<TRepWarnFrm>([](TRepWarnFrm &dialog) { dialog.IgnoreBtn->click(); });
    OpenFruits();
    EXPECT_EQ(window->Report().PageCount, 3);
}

TEST_F(WindowTest, WarningLinesByCode)
{
    // An entry is a numeric code followed by a name. Codes 0 to 2 give fixed sentences and 100 to
    // 103 put the name and a colon before a sentence. For 104 and 105 the line is only the code.
    const std::pair<const char *, QString> cases[] = {
        {"0", "The report has a general warning."},
        {"1", "A group band is shown, but its group expression is empty."},
        {"2", "A group expression is set, but its group bands are hidden."},
        {"100Amount", "Amount: the data field does not exist in the data source."},
        {"101Logo", "Logo: the picture has no source."},
        {"102Sum", "Sum: the expression is empty."},
        {"103Note", "Note: the text is empty."},
        {"104Icon", "104"},
        {"105Doc", "105"},
    };
    for (const auto &[entry, line] : cases)
        EXPECT_EQ(TRepWarnFrm::WarningLine(entry), line) << entry;
}

TEST_F(WindowTest, StaticReportAsksForItsPassword)
{
    OpenFruits();
    QTemporaryDir dir;
    const QString saved = dir.filePath("fruits.stt");
    // The password is set before the export so that the saved static report carries it.
    window->Report().StaticPassword = "Secret";
    window->ExportReport(saved, ExportType::Static, ExportOptions{});
    ASSERT_TRUE(QFile::exists(saved)) << prompts.join('|').toStdString();

    int asked = 0;
    // Edit2 stays hidden, so only one password field is asked for when opening. The first try
    // differs only in case and is refused: the dialog stays open and the field is emptied. The
    // second try matches.
    WhenModalShows<TPassFrm>([&](TPassFrm &dialog) {
        ++asked;
        EXPECT_FALSE(dialog.Edit2->isVisible());
        dialog.Edit1->setText("secret");
        dialog.OkBtn->click();
        EXPECT_TRUE(dialog.isVisible()) << "a wrong password keeps the dialog open";
        EXPECT_TRUE(dialog.Edit1->text().isEmpty()) << "the wrong password goes";
        dialog.Edit1->setText("Secret");
        dialog.OkBtn->click();
    });
    prompts.clear();
    window->OpenReport(saved);
    // The one wrong try yields exactly one prompt.
    EXPECT_EQ(prompts, QStringList{"The password is wrong."});
    EXPECT_EQ(window->Report().PageCount, 3);
    EXPECT_FALSE(window->Image1.isNull());
    // The wait lets queued events run, so a second password request would have been counted.
    QTest::qWait(30);
    EXPECT_EQ(asked, 1) << "asked once";

    // Cancel keeps the report that is open: the window does not go empty.
    OpenFruits();
    // Cancelling the password for the static report must leave the open template, not a static
    // one, in the window.
    WhenModalShows<TPassFrm>([](TPassFrm &dialog) { dialog.CancelBtn->click(); });
    window->OpenReport(saved);
    EXPECT_EQ(window->windowTitle(), "Folioscope Viewer - fruits.dtt");
    EXPECT_EQ(window->Report().PageCount, 3);
    EXPECT_FALSE(window->Image1.isNull()) << "cancelled: the open report stays";
    EXPECT_FALSE(window->Report().Static);
}

TEST(ExportOptionsTest, PageRangeIsCheckedBeforeTheOptionsAreTaken)
{
    QStringList prompts;
    // Each prompt is recorded as its icon number, a colon and its text, and answered with Ok.
    ScopedPromptHandler handler([&](const PromptRequest &r) {
        prompts << QString::number(r.Icon) + ":" + r.Text;
        return PromptResult::Ok;
    });
    ScopedUiTextSource texts(std::make_shared<UiTextTable>(
        QHash<int, QString>{{40793, "first?"}, {40794, "range"}, {40795, "order"}}));
    struct Case
    {
        const char *Start, *End;
        QString Prompt; // empty: accepted
        int First, Last;
    };
    // The 12 and 4 passed to the dialog act as page count and current page: 13 is refused while 12
    // is accepted, and the current-page choice below gives 4. An empty start is refused, start
    // above end is refused, and an empty end takes the start, so 3 to nothing gives 3 to 3.
    const Case cases[] = {
        {"", "5", "0:first?", 0, 0}, {"13", "", "0:range", 0, 0}, {"2", "13", "16:range", 0, 0},
        {"5", "3", "0:order", 0, 0}, {"3", "", "", 3, 3},         {"2", "12", "", 2, 12},
    };
    for (const Case &c : cases) {
        prompts.clear();
        ExportOptions options;
        TExpOptionsFrm dialog(options, 20, 12, 4);
        // Choosing the range button enables the start and end fields.
        dialog.RBtn3->setChecked(true);
        EXPECT_TRUE(dialog.Edit3->isEnabled());
        dialog.Edit3->setText(c.Start);
        dialog.Edit4->setText(c.End);
        dialog.GrayScaleCheck->setChecked(true);
        // accept validates first, and on a refusal nothing is written into options, so
        // ExportGrayScale stays false.
        dialog.accept();
        if (c.Prompt.isEmpty()) {
            EXPECT_TRUE(prompts.isEmpty()) << prompts.join('|').toStdString();
            EXPECT_EQ(dialog.result(), QDialog::Accepted);
            EXPECT_EQ(options.ExportPageStart, c.First);
            EXPECT_EQ(options.ExportPageEnd, c.Last);
            EXPECT_TRUE(options.ExportGrayScale);
        } else {
            EXPECT_EQ(prompts, QStringList{c.Prompt}) << c.Start << "-" << c.End;
            EXPECT_FALSE(options.ExportGrayScale) << "nothing taken over";
        }
    }
    ExportOptions options;
    TExpOptionsFrm current(options, 25, 12, 4);
    // The current-page button exports only page 4 and leaves the range fields disabled.
    current.RBtn2->setChecked(true);
    current.accept();
    EXPECT_EQ(options.ExportPageStart, 4);
    EXPECT_EQ(options.ExportPageEnd, 4);
    EXPECT_FALSE(current.Edit3->isEnabled());
}

TEST(ExportOptionsTest, SeparatorAndPanelsFollowTheKind)
{
    ScopedPromptHandler handler([](const PromptRequest &) { return PromptResult::Ok; });
    struct Case
    {
        QChar Separator;
        int Button;
    };
    // Tab, space, comma and semicolon select buttons 0 to 3. Any other character, here '|',
    // selects button 4, and only then is the free separator field enabled.
    for (const Case &c :
         {Case{QChar(9), 0}, Case{' ', 1}, Case{',', 2}, Case{';', 3}, Case{'|', 4}}) {
        ExportOptions options;
        options.ExportTextSeparator = c.Separator;
        // Kind 0 shows the separator group and hides the encoding and picture panels.
        TExpOptionsFrm dialog(options, 0, 3, 1);
        EXPECT_TRUE(dialog.SepBtn[c.Button]->isChecked()) << c.Button;
        EXPECT_EQ(dialog.SepEdit->isEnabled(), c.Button == 4);
    }
    ExportOptions options;
    TExpOptionsFrm text(options, 0, 3, 1);
    EXPECT_FALSE(text.SepGrp->isHidden());
    EXPECT_TRUE(text.EncodeEdit->isHidden());
    EXPECT_TRUE(text.PicturePanel->isHidden());
    // A blank typed separator falls back to Tab.
    text.SepBtn[4]->setChecked(true);
    text.SepEdit->setText(" ");
    text.accept();
    EXPECT_EQ(options.ExportTextSeparator, QChar(9)) << "a blank other separator gives Tab";
    // One accept takes both the separator and the horizontal cell difference typed in Edit1.
    text.SepBtn[3]->setChecked(true);
    text.Edit1->setText("20");
    text.accept();
    EXPECT_EQ(options.ExportTextSeparator, QChar(';'));
    EXPECT_EQ(options.ExportHorzCellDiff, 20);

    // Kind 1 shows the encoding box and hides the separator group.
    TExpOptionsFrm html(options, 1, 3, 1);
    EXPECT_FALSE(html.EncodeEdit->isHidden());
    EXPECT_TRUE(html.SepGrp->isHidden());
    // An empty Edit2 makes accept refuse, so the dialog's result is not Accepted.
    html.Edit2->setText("");
    html.accept();
    EXPECT_NE(html.result(), QDialog::Accepted) << "an empty cell step is refused";
    EXPECT_EQ(html.EncodeEdit->itemText(0), "") << "the system's own set comes first";
    EXPECT_GE(html.EncodeEdit->findText("UTF-8"), 1);
    // The typed name is trimmed, and a name missing from the list is still accepted.
    html.EncodeEdit->setCurrentText(" KOI8-U ");
    html.Edit2->setText("8");
    html.accept();
    EXPECT_EQ(options.ExportEncoding, "KOI8-U") << "a set the list lacks can be typed";

    // The PDF kind shows the page range but hides grey scale and the file panel.
    TExpOptionsFrm pdf(options, ExportType::Pdf, 3, 1);
    EXPECT_FALSE(pdf.PicturePanel->isHidden()) << "the PDF takes a page range";
    EXPECT_TRUE(pdf.GrayScaleCheck->isHidden()) << "the PDF keeps its colours";
    EXPECT_TRUE(pdf.FilePanel->isHidden());
}

TEST_F(WindowTest, LanguageSwitchChangesTheCaptions)
{
    // Each language action keeps its index in data(); index 2 is expected to be German and 1
    // Ukrainian.
    QAction *german = nullptr;
    for (QAction *a : window->LanguageGroup->actions())
        if (a->data().toInt() == 2)
            german = a;
    ASSERT_TRUE(german);
    german->trigger();
    EXPECT_EQ(window->LanguageIndex, 2);
    EXPECT_TRUE(german->isChecked());
    EXPECT_EQ(window->FirstBtn->toolTip(), "Erste Seite");
    EXPECT_EQ(window->OpenBtn->toolTip(), "Öffnen  (CTRL+O)");
    EXPECT_EQ(window->LanguageMenu->title(), "&Sprache");
    EXPECT_EQ(window->ExportMenu->actions().front()->text(), "Statische Berichte (*.stt)");
    EXPECT_EQ(window->ExportMenu->actions().back()->text(), "PDF-Dokumente (*.pdf)");

    prompts.clear();
    QAction *ukrainian = nullptr;
    for (QAction *a : window->LanguageGroup->actions())
        if (a->data().toInt() == 1)
            ukrainian = a;
    ukrainian->trigger();
    EXPECT_EQ(window->FirstBtn->toolTip(), "Перша сторінка");
    // No Ukrainian help file in this folder: the English one serves, and the user is told.
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_TRUE(prompts[0].contains("fscview_ukr.html"));

    // With the German pack deleted the switch fails with one prompt, and index 1 and its captions
    // stay.
    QFile::remove(resources.filePath("german.lng"));
    prompts.clear();
    german->trigger();
    EXPECT_EQ(window->LanguageIndex, 1) << "the previous pack stays";
    EXPECT_EQ(window->FirstBtn->toolTip(), "Перша сторінка");
    EXPECT_EQ(prompts.size(), 1);

    // The language index is saved on close.
    window->close();
    EXPECT_EQ(ReadLanguageIndex(SettingsStore(state.SettingsRoot)), 1);
}

TEST_F(WindowTest, DroppedFilesOfAnotherKindAreRefused)
{
    // The first case, with the text file listed first, is refused with a prompt. In the second,
    // listed first, fruits.dtt opens even though a text file follows.
    window->DroppedFiles({"/tmp/notes.txt", WindowData + "/fruits.dtt"});
    EXPECT_EQ(
        prompts,
        QStringList{"Only report templates (*.dtt) and static reports (*.stt) can be opened."});
    window->DroppedFiles({WindowData + "/fruits.dtt", "/tmp/notes.txt"});
    // The open happens after events are processed, hence the wait before counting pages.
    QTest::qWait(50);
    EXPECT_EQ(window->Report().PageCount, 3);
}

TEST_F(WindowTest, ReportInformationAndCopy)
{
    OpenFruits();
    // Lines end in CRLF, with a blank line after each entry.
    EXPECT_EQ(window->ReportInformationText(),
              "Report information:\r\n\r\nAuthor: Window tests\r\n\r\nChanged by: Nobody\r\n\r\n"
              "Engine version: 3.0.0.6\r\n\r\nDescription: Fruits, three a page\r\n\r\n");
    window->Zoom(50);
    // Without Shift the 100 % picture is copied; with Shift, the zoomed one.
    window->CopyBtnClick(false);
    EXPECT_EQ(QGuiApplication::clipboard()->image().size(), window->Image1.size())
        << "without Shift the 100 % picture";
    window->CopyBtnClick(true);
    EXPECT_EQ(QGuiApplication::clipboard()->image().size(), window->Image2.size());
}

} // namespace

namespace {

TEST_F(WindowTest, EscDuringFormattingClosesTheReportAndOpeningMeanwhileIsIgnored)
{
    // Both arrive while the formatter lets the window handle its messages.
    QCoreApplication::postEvent(window->PageArea,
                                new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
    bool formattingSeen = false;
    QTimer::singleShot(0, [&] {
        // Records that formatting was under way, then tries to open and drop a file. Both must be
        // ignored.
        formattingSeen = window->Formatting();
        window->OpenReport(WindowData + "/fruits.dtt");
        window->DroppedFiles({WindowData + "/fruits.dtt"});
    });
    OpenFruits();
    EXPECT_TRUE(formattingSeen);
    EXPECT_TRUE(window->Image1.isNull()) << "the partial report is closed";
    EXPECT_EQ(window->windowTitle(), "Folioscope Viewer");
    EXPECT_FALSE(window->NextBtn->isEnabled());
    EXPECT_FALSE(window->CloseBtn->isEnabled());
    // Esc during formatting also clears KeepRunning.
    EXPECT_FALSE(state.KeepRunning);
    // The wait gives any deferred open from the drop a chance to run; none may happen.
    QTest::qWait(20);
    EXPECT_TRUE(window->Image1.isNull()) << "the file dropped meanwhile was not opened";
}

} // namespace

namespace {

// The dialogs make the chosen file's folder the current one: put it back.
struct CurrentDirGuard
{
    // Taken at construction and restored on destruction, when the guard leaves scope.
    QString saved = QDir::currentPath();
    ~CurrentDirGuard() { QDir::setCurrent(saved); }
};

// A name the dialog refuses closes it instead of leaving the test waiting.
void TypeAndAccept(QFileDialog &dialog, const QString &name)
{
    // "fileNameEdit" is the object name of the file name field in Qt's own, non-native file
    // dialog.
    dialog.findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->setText(name);
    // The timer fires only once the message box's own event loop runs, so a refusal box raised by
    // accept gets closed instead of blocking the test.
    QTimer::singleShot(0, &dialog, [] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()))
            box->close();
    });
    static_cast<QDialog &>(dialog).accept();
    // If accept refused the name, reject closes the dialog so its modal loop ends.
    if (dialog.isVisible())
        dialog.reject();
}

TEST_F(WindowTest, OpenDialogStartsInTheRememberedFolderAndKeepsTheChosenOne)
{
    CurrentDirGuard guard;
    // The canonical path makes the comparisons below agree even if the test data path contains
    // symbolic links.
    const QString folder = QDir(WindowData).canonicalPath();
    {
        // The store lives in its own scope so it is gone before the window reads the settings.
        SettingsStore store(state.SettingsRoot);
        store.WriteString("Dialogs", "LastFolder", folder);
    }
    QStringList filters;
    QString started;
    WhenModalShows<TKZOpenDialog>([&](TKZOpenDialog &dialog) {
        filters = dialog.nameFilters();
        started = dialog.directory().canonicalPath();
        // Typed without an extension; the open dialog adds .dtt, as the title shows.
        TypeAndAccept(dialog, "fruits");
    });
    window->OpenBtn->Click();
    EXPECT_EQ(filters, (QStringList{"All reports (*.dtt *.stt)", "Report templates (*.dtt)",
                                    "Static reports (*.stt)", "All files (*.*)"}));
    EXPECT_EQ(started, folder);
    EXPECT_EQ(window->windowTitle(), "Folioscope Viewer - fruits.dtt") << "the default extension";
    EXPECT_EQ(window->RecentFiles.Files().value(0), folder + "/fruits.dtt");
    // The dialog left the chosen folder as the current one, which the guard restores afterwards.
    EXPECT_EQ(QDir::currentPath(), folder);

    // Cancel keeps the folder; a file chosen elsewhere moves it there.
    QTemporaryDir other;
    QFile::copy(WindowData + "/fruits.dtt", other.filePath("pears.dtt"));
    // A cancelled dialog leaves the remembered folder unchanged.
    WhenModalShows<TKZOpenDialog>([](TKZOpenDialog &dialog) { dialog.reject(); });
    window->OpenBtn->Click();
    EXPECT_EQ(SettingsStore(state.SettingsRoot).ReadString("Dialogs", "LastFolder"), folder);
    WhenModalShows<TKZOpenDialog>(
        [&](TKZOpenDialog &dialog) { TypeAndAccept(dialog, other.filePath("pears.dtt")); });
    window->OpenBtn->Click();
    EXPECT_EQ(SettingsStore(state.SettingsRoot).ReadString("Dialogs", "LastFolder"),
              QDir(other.path()).canonicalPath());
}

TEST_F(WindowTest, ExportSaveDialogProposesAFreeNameInItsStartFolder)
{
    CurrentDirGuard guard;
    OpenFruits();
    QTemporaryDir target;
    QFile::copy(WindowData + "/fruits.txt", target.filePath("fruits.txt"));
    {
        SettingsStore store(state.SettingsRoot);
        store.WriteString("Dialogs", "LastFolder", target.path());
    }
    // The export options dialog is accepted as it is, before the save dialog appears.
    WhenModalShows<TExpOptionsFrm>([](TExpOptionsFrm &dialog) { dialog.accept(); });
    QString title, proposed, started;
    QStringList filters;
    bool overwritePrompt = false;
    WhenModalShows<TKZSaveDialog>([&](TKZSaveDialog &dialog) {
        title = dialog.windowTitle();
        filters = dialog.nameFilters();
        proposed = dialog.findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->text();
        started = dialog.directory().path();
        overwritePrompt = dialog.OverwritePrompt();
        static_cast<QDialog &>(dialog).accept();
    });
    window->NTextClick(0);
    EXPECT_EQ(title, UIString(223));
    EXPECT_EQ(filters, QStringList{"Text files (*.txt)"});
    // fruits.txt already exists in the start folder, so the first free name, fruits1, is proposed.
    EXPECT_EQ(proposed, "fruits1") << "fruits.txt is taken in the start folder";
    EXPECT_EQ(started, target.path());
    EXPECT_TRUE(overwritePrompt);
    EXPECT_TRUE(QFile::exists(target.filePath("fruits1.txt"))) << prompts.join('|').toStdString();
}

TEST_F(WindowTest, ToolBarPicturesAreGreyExactlyWhileDisabled)
{
    const auto buttons = window->findChildren<TkzSoftButton *>();
    // The window holds fifteen soft buttons.
    ASSERT_EQ(buttons.size(), 15);
    // Any pixel with HSV saturation above 60 counts as colour; grey pixels have saturation 0.
    auto hasColour = [](QWidget *button) {
        const QImage image = button->grab().toImage();
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixelColor(x, y).hsvSaturation() > 60)
                    return true;
        return false;
    };
    for (const bool open : {false, true}) {
        if (open)
            OpenFruits();
        int enabled = 0;
        for (TkzSoftButton *button : buttons) {
            // Every button carries four glyphs.
            EXPECT_EQ(button->NumGlyphs(), 4) << button->toolTip().toStdString();
            EXPECT_EQ(hasColour(button), button->isEnabled()) << button->toolTip().toStdString();
            enabled += button->isEnabled();
        }
        // First and Previous stay disabled on page 1 of an open report.
        EXPECT_GT(enabled, 0);
        // In both states some buttons are enabled and some are not, so both the grey and the
        // coloured look are exercised.
        EXPECT_LT(enabled, buttons.size());
    }
}

TEST_F(WindowTest, MinimizedStartStaysOffScreenUntilRestoredToTheSavedPlacement)
{
    const QRect saved(40, 50, 640, 420);
    for (const bool maximized : {false, true}) {
        // The old window is destroyed before the placement is written and a new one is made from
        // it.
        window.reset();
        {
            SettingsStore store(state.SettingsRoot);
            WriteWindowPlacement(store, saved, maximized);
        }
        window = std::make_unique<TPreviewFrm>(state);
        // true asks for a minimized start, which places the window beyond the primary screen's
        // width.
        window->CreateMainWindow(true);
        EXPECT_TRUE(window->isMinimized());
        EXPECT_FALSE(window->isMaximized());
        EXPECT_GE(window->x(), QGuiApplication::primaryScreen()->geometry().width());

        // Restoring brings back the saved normal geometry and the saved maximized state.
        window->RestoreMinimizedWindow();
        EXPECT_FALSE(window->isMinimized());
        EXPECT_EQ(window->isMaximized(), maximized);
        EXPECT_EQ(window->normalGeometry(), saved);
        // Restoring works only once: after a later minimize, a second call leaves the window
        // minimized.
        window->showMinimized();
        window->RestoreMinimizedWindow();
        EXPECT_TRUE(window->isMinimized()) << "restored once only";
    }
}

} // namespace
