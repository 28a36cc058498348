/*
 * The preview main window builds the tool bar and its drop-down menus, owns the report model and
 * the ReportSession that loads and formats it, and reacts to the session through hooks set in
 * ConnectSession. Opening runs OpenReport, then ConfirmStaticPassword, CloseReport, InitImage and
 * LoadAndFormatReport. After that, the session's AfterFormatting hook draws the page and enables
 * the buttons through AfterFormatted, while CloseReport and SetButtonsForNoReport return the
 * window to its empty state. The window also applies the language pack to captions and tool tips,
 * keeps placement, recent files and language in the settings store, and serves as the command-line
 * run's window. The session is built on the report, so the destructor resets the session first.
 */
#include "shell/preview_frm.h"

#include "layout/staticheader.h"
#include "model/trozedazi.h"
#include "platform/errors.h"
#include "platform/rounding.h"
#include "shell/connection_step.h"
#include "shell/help.h"
#include "shell/language.h"
#include "shell/process_state.h"
#include "shell/report_session.h"
#include "shell/resource_paths.h"
#include "shell/settings.h"
#include "shell/startup.h"
#include "shell/unattended.h"
#include "ui/file_dialogs.h"
#include "ui/kzbuttons.h"
#include "ui/prompt.h"
#include "ui/tool_glyphs.h"
#include "ui/ui_string.h"

#include <QActionGroup>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIntValidator>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QProcess>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolBar>
#include <QUrl>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace {

// Zoom percentages for the menu, largest first; the 100 entry starts checked.
constexpr int ZoomEntries[] = {200, 150, 125, 100, 75, 50, 25, 10};

// Wide enough for the picture and the caption without cutting it: the face
// keeps 19 pixels free around picture, gap and caption, and 14 for an arrow.
int ButtonWidthFor(const QWidget *bar, const QString &caption, bool arrow)
{
    // A button without a caption is ToolGlyphSize + 9 wide. With a caption, the text width plus
    // ToolGlyphSize + 6 + 19 is used. Either width is raised to at least 25, then the arrow area
    // is added.
    const int body = caption.isEmpty()
                         ? ToolGlyphSize + 9
                         : bar->fontMetrics().horizontalAdvance(caption) + ToolGlyphSize + 6 + 19;
    return std::max(25, body) + (arrow ? TkzPopupButton::ArrowAreaWidth : 0);
}

TkzSoftButton *NewToolButton(QWidget *bar, ToolGlyph glyph)
{
    auto *button = new TkzSoftButton(bar);
    button->SetGlyph(ToolGlyphStrip(glyph));
    button->setFixedSize(ButtonWidthFor(bar, QString(), false), 25);
    return button;
}

// widest: the longest caption the button will show, so that its size stays.
TkzPopupButton *NewPopupButton(QWidget *bar, ToolGlyph glyph, bool separate,
                               const QString &widest = QString())
{
    auto *button = new TkzPopupButton(bar);
    button->SetGlyph(ToolGlyphStrip(glyph));
    button->SetSeparateDropDown(separate);
    // The width is fixed from the widest caption given, as "125%" is given for SizeBtn, so a
    // caption change does not resize the button.
    button->setFixedSize(ButtonWidthFor(bar, widest, true), 25);
    return button;
}

} // namespace

// ---- TPreviewFrm ----

TPreviewFrm::TPreviewFrm(ProcessState &state, QWidget *parent)
    : QMainWindow(parent), ResourceFolder(ProgramResourceFolder()), m_state(state),
      m_report(std::make_unique<TROZedazi>()),
      m_session(std::make_unique<ReportSession>(*m_report, state))
{
    setObjectName(QStringLiteral("TPreviewFrm"));
    setWindowTitle(ApplicationTitle);
    setMinimumSize(573, 398);
    resize(960, 720);
    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    ToolBar = new QToolBar(this);
    ToolBar->setObjectName(QStringLiteral("ToolBar"));
    ToolBar->setMovable(false);
    ToolBar->setFloatable(false);
    ToolBar->toggleViewAction()->setEnabled(false);
    addToolBar(Qt::TopToolBarArea, ToolBar);
    PageArea = new QScrollArea(central);
    // The host keeps the size it is given rather than following the viewport, so the scroll bars
    // follow the picture.
    PageArea->setWidgetResizable(false);
    PageArea->setBackgroundRole(QPalette::Dark);
    auto *host = new QWidget;
    host->resize(1, 1);
    PageArea->setWidget(host);
    // Image2Control is created once here and starts hidden; Image1Control is created per report by
    // InitImage.
    Image2Control = new PagePicture(host);
    Image2Control->hide();
    connect(Image2Control, &PagePicture::clicked, this, Guarded([this] { FitOrReturn(); }));
    layout->addWidget(PageArea, 1);
    StatusBar = new PreviewStatusBar(central);
    layout->addWidget(StatusBar);
    setCentralWidget(central);

    DisableEditing = false;
    DisableExporting = false;
    BuildToolBar();
    BuildMenus();
    ConnectSession();
    setAcceptDrops(true);
    // The application-wide filter must be removed in the destructor, before the window is gone.
    qApp->installEventFilter(this);
    PageArea->viewport()->installEventFilter(this);
    PageArea->installEventFilter(this);
    FindTimer = new QTimer(this);
    // Single shot: FindStep restarts the timer for each further slice.
    FindTimer->setSingleShot(true);
    connect(FindTimer, &QTimer::timeout, this, Guarded([this] { FindStep(); }));
    connect(StatusBar, &PreviewStatusBar::panel3DoubleClicked, this,
            Guarded([this] { ShowReadOnlyWarnings(); }));

    // -1 selects the saved language for start-up rather than a menu choice.
    ApplyLanguage(-1);
    HelpSystem &help = HelpSystem::Instance();
    help.SetHelpFile(ResourceFolder + QStringLiteral("/help/fscview.html"));
    // Cleared in the destructor so that the help system stops calling into the window.
    help.MainWindowShowing = [this] { return isVisible(); };
    SetHelpTopicHandler([](const QString &topic) { ShowHelpTopic(topic); });
    ReadPlacementAndRecent();
    // The window starts with no report, so only Open is usable, and only when opening is not
    // disabled.
    SetButtonsForNoReport();
}

TPreviewFrm::~TPreviewFrm()
{
    qApp->removeEventFilter(this);
    HelpSystem::Instance().MainWindowShowing = nullptr;
    // The session is released before the report it was built on.
    m_session.reset();
    m_report.reset();
}

void TPreviewFrm::RunGuarded(const std::function<void()> &action)
{
    RunUserAction(action);
}

void TPreviewFrm::ShowStatusNote(const QString &text)
{
    StatusBar->SetPanelText(0, text);
}

BusyStatus::BusyStatus(TPreviewFrm &window, const QString &text)
    : m_bar(*window.StatusBar), m_previous(window.StatusBar->PanelText(0))
{
    m_bar.SetPanelText(0, text);
    m_bar.repaint();
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

BusyStatus::~BusyStatus()
{
    // Undoes the constructor's steps: the cursor first, then the panel text.
    QApplication::restoreOverrideCursor();
    m_bar.SetPanelText(0, m_previous);
}

namespace {

QString PagesNote(int pages, const QString &where, int oneId, const QString &one, int manyId,
                  const QString &many)
{
    // Exactly one page takes the singular text, filled with the place only. Any other count, 0
    // included, takes the plural text with the count and the place.
    if (pages == 1)
        return FormatUiText(UIStringOr(oneId, one), {where});
    return FormatUiText(UIStringOr(manyId, many), {QString::number(pages), where});
}

} // namespace

QString ExportedNote(int pages, const QString &FileName)
{
    // Only the file name, not its folder, goes into the note.
    return PagesNote(pages, QFileInfo(FileName).fileName(), 41016,
                     QStringLiteral("Exported 1 page to %s"), 41011,
                     QStringLiteral("Exported %s pages to %s"));
}

QString PrintedNote(int pages, const QString &printer)
{
    return PagesNote(pages, printer, 41017, QStringLiteral("Printed 1 page on %s"), 41012,
                     QStringLiteral("Printed %s pages on %s"));
}

void TPreviewFrm::BuildToolBar()
{
    // What does not fit in a narrow window moves into the tool bar's overflow menu.
    QToolBar *bar = ToolBar;
    bar->setContentsMargins(2, 1, 2, 1);
    FirstBtn = NewToolButton(bar, ToolGlyph::FirstPage);
    PrevBtn = NewToolButton(bar, ToolGlyph::PreviousPage);
    NextBtn = NewToolButton(bar, ToolGlyph::NextPage);
    LastBtn = NewToolButton(bar, ToolGlyph::LastPage);
    OpenBtn = NewPopupButton(bar, ToolGlyph::Open, true);
    CloseBtn = NewToolButton(bar, ToolGlyph::Close);
    SaveBtn = NewPopupButton(bar, ToolGlyph::Export, false);
    CopyBtn = NewToolButton(bar, ToolGlyph::Copy);
    PrintBtn = NewPopupButton(bar, ToolGlyph::Print, true);
    SizeBtn = NewPopupButton(bar, ToolGlyph::Zoom, false, QStringLiteral("125%"));
    SizeBtn->SetCaption(QStringLiteral("100%"));
    EdgeBtn = NewToolButton(bar, ToolGlyph::Edge);
    InfoBtn = NewToolButton(bar, ToolGlyph::Info);
    FindBtn = NewToolButton(bar, ToolGlyph::Find);
    EditBtn = NewToolButton(bar, ToolGlyph::Edit);
    HelpBtn = NewPopupButton(bar, ToolGlyph::Help, false);
    // The tags 1 to 4 passed to MoveToPage go with first, previous, next and last.
    const std::pair<TkzSoftButton *, int> pages[] = {
        {FirstBtn, 1}, {PrevBtn, 2}, {NextBtn, 3}, {LastBtn, 4}};
    for (const auto &page : pages) {
        const int tag = page.second;
        page.first->SetTag(tag);
        page.first->OnClick = Guarded([this, tag] { MoveToPage(tag); });
    }
    PageBox = new QLineEdit(bar);
    PageBox->setObjectName(QStringLiteral("PageBox"));
    // Accepts only whole numbers from 1 to 9999999; the report's real page count is not checked
    // here.
    PageBox->setValidator(new QIntValidator(1, 9999999, PageBox));
    PageBox->setAlignment(Qt::AlignCenter);
    // Wide enough for six digits plus a margin.
    PageBox->setFixedSize(PageBox->fontMetrics().horizontalAdvance(QStringLiteral("000000")) + 12,
                          25);
    connect(PageBox, &QLineEdit::returnPressed, this, Guarded([this] { PageBoxEntered(); }));
    // The order of this list is the order on the bar, with the page box between Previous and Next.
    for (QWidget *w : std::initializer_list<QWidget *>{
             FirstBtn, PrevBtn, PageBox, NextBtn, LastBtn, OpenBtn, CloseBtn, SaveBtn, CopyBtn,
             PrintBtn, SizeBtn, EdgeBtn, InfoBtn, FindBtn, EditBtn, HelpBtn})
        bar->addWidget(w);
    OpenBtn->OnClick = Guarded([this] { OpenBtnClick(); });
    CloseBtn->OnClick = Guarded([this] { CloseReport(true); });
    CopyBtn->OnClick = Guarded([this] {
        // Whether Shift is held at the click is passed to CopyBtnClick.
        CopyBtnClick(QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ShiftModifier));
    });
    EdgeBtn->OnClick = Guarded([this] { EdgeBtnClick(); });
    InfoBtn->OnClick = Guarded([this] { InfoBtnClick(); });
    FindBtn->OnClick = Guarded([this] { FindBtnClick(); });
    EditBtn->OnClick = Guarded([this] { EditBtnClick(); });
}

void TPreviewFrm::BuildMenus()
{
    BuildExportMenu();

    ZoomMenu = new QMenu(this);
    ZoomGroup = new QActionGroup(this);
    for (int zoom : ZoomEntries) {
        QAction *action = ZoomMenu->addAction(QString::number(zoom));
        action->setCheckable(true);
        action->setData(-zoom);
        action->setChecked(zoom == 100);
        ZoomGroup->addAction(action);
        connect(action, &QAction::triggered, this, Guarded([this, zoom] { Zoom(zoom); }));
    }
    ZoomMenu->addSeparator();
    QAction *fitPage = ZoomMenu->addAction(QString());
    fitPage->setObjectName(QStringLiteral("FitPage"));
    connect(fitPage, &QAction::triggered, this, Guarded([this] { FitPage(); }));
    QAction *fitWidth = ZoomMenu->addAction(QString());
    fitWidth->setObjectName(QStringLiteral("FitWidth"));
    connect(fitWidth, &QAction::triggered, this, Guarded([this] { FitWidth(); }));
    SizeBtn->SetDropDownComponent(ZoomMenu);

    RecentMenu = new QMenu(this);
    OpenBtn->SetDropDownComponent(RecentMenu);

    BuildPrintMenu();

    HelpMenu = new QMenu(this);
    QAction *help = HelpMenu->addAction(QStringLiteral("Help"));
    help->setObjectName(QStringLiteral("NHelp"));
    connect(help, &QAction::triggered, this,
            Guarded([] { ShowHelpTopic(QStringLiteral("general")); }));
    HelpMenu->addSeparator();
    LanguageMenu = HelpMenu->addMenu(QStringLiteral("Language"));
    LanguageGroup = new QActionGroup(this);
    const std::pair<const char *, int> languages[] = {{"English", Language::English},
                                                      {"German", Language::German},
                                                      {"Ukrainian", Language::Ukrainian}};
    for (const auto &language : languages) {
        const int tag = language.second;
        QAction *action = LanguageMenu->addAction(QString::fromLatin1(language.first));
        action->setCheckable(true);
        action->setData(tag);
        LanguageGroup->addAction(action);
        // The tag is stored as data so that ApplyLanguage can check the entry of the language in
        // use and rename each entry.
        connect(action, &QAction::triggered, this, Guarded([this, tag] { ApplyLanguage(tag); }));
    }
    HelpMenu->addSeparator();
    QAction *about = HelpMenu->addAction(QStringLiteral("About"));
    about->setObjectName(QStringLiteral("NAbout"));
    connect(about, &QAction::triggered, this, Guarded([] {
                ShowPrompt(UIString(319) + QStringLiteral("\r\n\r\n") + ApplicationTitle +
                               QLatin1Char(' ') + QCoreApplication::applicationVersion() +
                               QStringLiteral("\r\n") + UIString(40018) + QStringLiteral(": ") +
                               EngineVersionText,
                           PromptButtons::Ok, PromptIcon::Information);
            }));
    HelpBtn->SetDropDownComponent(HelpMenu);
}

void TPreviewFrm::ConnectSession()
{
    ReportSession::Hooks &hooks = m_session->SessionHooks();
    hooks.AskStaticPassword = [this](const QString &expected) {
        // When ConfirmStaticPassword has already asked for this very password, the session's
        // prompt is answered once without asking again. A match uses the confirmation up.
        if (!m_confirmedPassword.isEmpty() && m_confirmedPassword == expected) {
            m_confirmedPassword.clear();
            return true;
        }
        return AskStaticPassword(expected);
    };
    hooks.ShowWarningsDialog = [this](const QStringList &warnings) {
        TRepWarnFrm dialog(warnings, m_session->ShowWarnings, this);
        // Ignore accepts the dialog and lets formatting go on. Whatever the answer, the check box
        // state is kept for later reports.
        const bool ignore = dialog.exec() == QDialog::Accepted;
        m_session->ShowWarnings = dialog.CheckBox1->isChecked();
        return ignore;
    };
    hooks.ShowPageNumber = [this](int page, int pages) {
        ShowPageNumber(page, pages);
        // Page 1 is shown as soon as it is complete.
        if (pages >= 2 && !Image1Exists)
            DrawCurrentPage();
    };
    hooks.ShowElapsedTime = [this](const QString &elapsed) { StatusBar->SetPanelText(1, elapsed); };
    hooks.ShowProgress = [this](int percent) {
        StatusBar->ProgressValue = percent;
        StatusBar->repaint();
    };
    hooks.ProcessEvents = [] { QCoreApplication::processEvents(); };
    InstallConnectionStep(*m_session, m_state, WindowConnectionHooks(this));
    // An unattended run performs its command-line actions only after the report is formatted and
    // shown.
    hooks.AfterFormatting = [this] {
        AfterFormatted();
        if (m_state.UnattendedRun)
            RunUnattendedActions(m_state, *this);
    };
    // Before the preview starts, the title names the template file and panel 3 shows the warnings
    // counted so far.
    m_report->OnBeforePreview = [this](TROZedazi &report, bool &) {
        setWindowTitle(ApplicationTitle + QStringLiteral(" - ") +
                       QFileInfo(report.TemplateFileName).fileName());
        StatusBar->SetPanelText(
            3, FormatUiText(UIString(40781), {QString::number(m_session->WarningList.size())}));
        StatusBar->SetPanelText(0, UIString(40783));
    };
}

bool TPreviewFrm::Formatting() const
{
    return m_session->Formatting;
}

int TPreviewFrm::CurPage() const
{
    return m_session->CurPage;
}

int TPreviewFrm::ReportPageCount() const
{
    return m_report->PageCount;
}

// ---- opening and closing ----

void TPreviewFrm::OpenReport(const QString &FileName)
{
    if (Formatting())
        return;
    // The open report stays until the new one is sure to open: a missing
    // file or a refused password leaves it as it was.
    if (!QFileInfo(FileName).isFile())
        throw FscError(UIString(28) + QStringLiteral("\r\n") + FileName);
    if (!ConfirmStaticPassword(FileName))
        return;
    // The old report is closed only after the file exists and any password is confirmed. A fresh
    // picture control is then made for the new one.
    FFoundRect = TRect();
    CloseReport(true);
    InitImage();
    m_state.CurrentFileName = FileName;
    try {
        LoadAndFormatReport();
    } catch (const FscError &error) {
        // Loading errors get the file name appended, unless the message already names it.
        throw FscError(MessageNamingFile(error.message(), FileName));
    }
    // The file is added to the recent list only when loading threw nothing.
    AddRecentFile(FileName);
}

// A static report with a password asks for it before the open report is
// closed; the session's own prompt then takes the confirmed answer.
bool TPreviewFrm::ConfirmStaticPassword(const QString &FileName)
{
    m_confirmedPassword.clear();
    // Only files with the .stt suffix, in any letter case, are checked for a static password.
    if (QFileInfo(FileName).suffix().compare(QLatin1String("stt"), Qt::CaseInsensitive) != 0)
        return true;
    QFile file(FileName);
    // An unreadable file is reported as an invalid file structure, naming the file.
    if (!file.open(QIODevice::ReadOnly))
        throw FscError(MessageNamingFile(KzrText::InvalidFileStructure, FileName));
    StaticHeader header;
    try {
        header = StaticHeader::Read(file);
    } catch (const FscError &error) {
        throw FscError(MessageNamingFile(error.message(), FileName));
    }
    if (header.StaticPassword.isEmpty())
        return true;
    if (!AskStaticPassword(header.StaticPassword))
        return false;
    // Kept so that the session's hook accepts this password without a second prompt.
    m_confirmedPassword = header.StaticPassword;
    return true;
}

bool TPreviewFrm::AskStaticPassword(const QString &expected)
{
    TPassFrm dialog(TPassFrm::Mode::Open, this);
    dialog.Matches = [expected](const QString &typed) {
        return StaticPasswordMatches(expected, typed);
    };
    return dialog.exec() == QDialog::Accepted;
}

QString MessageNamingFile(const QString &message, const QString &FileName)
{
    // For example, the message "Cannot read" with file C:/a.stt gives "Cannot read", a CRLF, then
    // "C:/a.stt". A message that already contains the name comes back unchanged.
    if (FileName.isEmpty() || message.contains(FileName))
        return message;
    return message + QStringLiteral("\r\n") + FileName;
}

void TPreviewFrm::InitImage()
{
    // Clears the image and marks that no page is drawn. The picture control is created only if
    // missing and is shrunk to 1 by 1.
    Image1 = QImage();
    Image1Exists = false;
    if (!Image1Control) {
        Image1Control = new PagePicture(PageArea->widget());
        connect(Image1Control, &PagePicture::clicked, this, Guarded([this] { FitOrReturn(); }));
    }
    Image1Control->resize(1, 1);
}

void TPreviewFrm::LoadAndFormatReport()
{
    if (!Image1Control)
        InitImage();
    bool formatted = false;
    try {
        // On any exception the Formatting flag is reset, otherwise every method guarded by
        // Formatting() would keep refusing.
        formatted = m_session->LoadAndFormatReport();
    } catch (...) {
        m_session->Formatting = false;
        throw;
    }
    // A report that was not formatted and never reached the preview is closed without unloading.
    if (!formatted && !m_report->InPreview)
        CloseReport(false);
}

void TPreviewFrm::AfterFormatted()
{
    StatusBar->ProgressValue = 0;
    StatusBar->SetPanelText(0, UIString(161));
    StatusBar->SetPanelText(1, m_session->ElapsedText);
    // Formatting may have added the expressions' warnings.
    StatusBar->SetPanelText(
        3, FormatUiText(UIString(40781), {QString::number(m_session->WarningList.size())}));
    DrawCurrentPage();
    ShowPageNumber(CurPage(), m_report->PageCount);
    // Next and Last are enabled only for a report with more than one page; First and Previous are
    // not enabled here.
    const bool several = m_report->PageCount > 1;
    NextBtn->setEnabled(several);
    LastBtn->setEnabled(several);
    for (TkzSoftButton *b : std::initializer_list<TkzSoftButton *>{CloseBtn, CopyBtn, PrintBtn,
                                                                   FindBtn, SizeBtn, InfoBtn})
        b->setEnabled(true);
    SaveBtn->setEnabled(!DisableExporting);
    // The designer is offered only for reports that are not static, and only when editing is not
    // disabled.
    EditBtn->setEnabled(!DisableEditing && !m_report->Static);
    EdgeBtn->setEnabled(false);
    PageBox->setEnabled(true);
}

void TPreviewFrm::CloseReport(bool NeedUnload)
{
    // Any running search is stopped first, so that a pending slice cannot search a report that is
    // being closed.
    StopFind();
    FFoundRect = TRect();
    FindReachedEnd = false;
    if (FindResults)
        FindResults->clear();
    Image2Control->hide();
    m_session->CloseReport(NeedUnload);
    if (Image1Control) {
        // The picture control is deleted here and made again by InitImage for the next report.
        delete Image1Control;
        Image1Control = nullptr;
    }
    Image1 = QImage();
    Image1Exists = false;
    Image2Control->hide();
    // Clears all four status panels.
    for (int i = 0; i < 4; ++i)
        StatusBar->SetPanelText(i, QString());
    SetButtonsForNoReport();
    setWindowTitle(ApplicationTitle);
}

void TPreviewFrm::SetButtonsForNoReport()
{
    for (TkzSoftButton *b : std::initializer_list<TkzSoftButton *>{
             FirstBtn, PrevBtn, NextBtn, LastBtn, CloseBtn, SaveBtn, CopyBtn, PrintBtn, FindBtn,
             SizeBtn, EdgeBtn, InfoBtn})
        b->setEnabled(false);
    // Open is the only button left usable, unless the process state disables opening.
    OpenBtn->setEnabled(!m_state.DisableOpening);
    EditBtn->setEnabled(false);
    PageBox->setEnabled(false);
    PageBox->clear();
}

void TPreviewFrm::ShowPageNumber(int page, int pages)
{
    StatusBar->SetPanelText(
        2, FormatUiText(UIString(40782), {QString::number(page), QString::number(pages)}));
    // The box is not overwritten while the user is typing in it.
    if (!PageBox->hasFocus())
        PageBox->setText(QString::number(page));
    PageBox->setToolTip(
        FormatUiText(UIString(40782), {QString::number(page), QString::number(pages)}));
}

void TPreviewFrm::PageBoxEntered()
{
    bool number = false;
    const int page = PageBox->text().toInt(&number);
    // Text that is not a number, and any number while no page is drawn, is ignored. The box then
    // shows the current page again, whatever was typed.
    if (number && Image1Exists)
        GoToPage(page);
    PageBox->setText(QString::number(CurPage()));
    PageArea->setFocus();
}

QString TPreviewFrm::ReportInformationText() const
{
    const QString crlf = QStringLiteral("\r\n");
    // Each block is a translated heading, its value and a blank line, all with CRLF line ends.
    QString text = UIString(40079) + QLatin1Char(':') + crlf + crlf;
    const std::pair<int, QString> blocks[] = {{40010, m_report->Author()},
                                              {40015, m_report->ChangedBy()},
                                              {40003, m_report->EngineVersion()},
                                              {40001, m_report->Description()}};
    for (const auto &[id, value] : blocks)
        text += UIString(id) + QStringLiteral(": ") + value + crlf + crlf;
    return text;
}

void TPreviewFrm::InfoBtnClick()
{
    ShowPrompt(ReportInformationText(), PromptButtons::Ok, PromptIcon::None);
}

void TPreviewFrm::EditBtnClick()
{
    const QString designer = ReadDesignerProgram();
    // An unset or missing designer program is reported instead of started.
    if (designer.isEmpty() || !QFileInfo(designer).isFile()) {
        ShowErrorBox(FormatUiText(UIString(43), {QStringLiteral("Folioscope")}));
        return;
    }
    // The designer is started as a detached process with the template file, so it runs on its own.
    QProcess::startDetached(designer, {m_report->TemplateFileName});
}

// ---- language, placement, settings ----

void TPreviewFrm::ApplyLanguage(int menuTag)
{
    const bool fromMenu = menuTag >= 0;
    // A menu choice passes its language tag; a negative tag reads the saved index from the
    // settings.
    int index = fromMenu ? menuTag : ReadLanguageIndex(SettingsStore(m_state.SettingsRoot));
    const LanguageEnvironment environment{ResourceFolder, m_state.Arguments.size() > 1};
    // At start-up the pack is loaded only if none is loaded yet; a menu choice always loads. If
    // loading fails, the menu checks go back to the language in use and nothing else changes.
    if (fromMenu || !LanguagePackLoaded()) {
        if (LoadLanguagePack(!fromMenu, index, environment)) {
            LanguageIndex = index;
        } else {
            for (QAction *action : LanguageGroup->actions())
                action->setChecked(action->data().toInt() == LanguageIndex);
            return;
        }
    }
    for (QAction *action : LanguageGroup->actions())
        action->setChecked(action->data().toInt() == LanguageIndex);

    const std::pair<TkzSoftButton *, int> hints[] = {
        {FirstBtn, 40732}, {PrevBtn, 40733}, {NextBtn, 40734}, {LastBtn, 40735},
        {SaveBtn, 40737},  {CopyBtn, 40738}, {FindBtn, 40497}, {SizeBtn, 40763},
        {InfoBtn, 40079},  {EdgeBtn, 40740}, {EditBtn, 561}};
    for (const auto &[button, id] : hints)
        button->setToolTip(UIString(id));
    OpenBtn->setToolTip(WithoutAccelerator(UIString(18)) + QStringLiteral("  (CTRL+O)"));
    CloseBtn->setToolTip(WithoutAccelerator(UIString(7)));
    HelpBtn->setToolTip(WithoutAccelerator(UIString(338)));
    findChild<QAction *>(QStringLiteral("NHelp"))->setText(UIString(338));
    findChild<QAction *>(QStringLiteral("NAbout"))->setText(UIString(319));
    LanguageMenu->setTitle(UIString(20320));
    // Each language is named in its own language, so that it can be found
    // from whichever language the window shows.
    for (QAction *action : LanguageGroup->actions())
        action->setText(NativeLanguageName(action->data().toInt()));
    findChild<QAction *>(QStringLiteral("FitPage"))
        ->setText(UIStringOr(41001, QStringLiteral("Fit page")));
    findChild<QAction *>(QStringLiteral("FitWidth"))
        ->setText(UIStringOr(41002, QStringLiteral("Fit width")));
    SetFindCaptions();
    SetExportCaptions();
    SetPrintCaptions();
    ShowStatusTexts();

    // The out-of-date pack warning appears on a menu choice, or at start-up only when the program
    // got no command-line arguments.
    if (!environment.HasArguments || fromMenu) {
        const QString warning = OutOfDatePackMessage(UIString(PackVersionId), ApplicationTitle);
        if (!warning.isEmpty())
            ShowWarningBox(warning);
    }
    const QString helpName = HelpFileNameFor(LanguageIndex);
    const QString helpFolder = ResourceFolder + QStringLiteral("/help/");
    QString helpFile = helpFolder + helpName;
    // When the language has no help file, the default help file is used instead. Only a menu
    // choice reports the missing file.
    if (!QFileInfo::exists(helpFile)) {
        helpFile = helpFolder + QStringLiteral("fscview.html");
        if (fromMenu)
            ShowErrorBox(UIString(28) + QStringLiteral("\r\n") + helpName);
    }
    HelpSystem::Instance().SetHelpFile(helpFile);
}

// The status panels of an open report, in the language now in use.
void TPreviewFrm::ShowStatusTexts()
{
    // Skipped when no page is drawn, and while formatting, when the session hooks write these
    // panels.
    if (!Image1Exists || Formatting())
        return;
    StatusBar->SetPanelText(0, UIString(161));
    ShowPageNumber(CurPage(), m_report->PageCount);
    StatusBar->SetPanelText(
        3, FormatUiText(UIString(40781), {QString::number(m_session->WarningList.size())}));
}

void TPreviewFrm::ReadPlacementAndRecent()
{
    const SettingsStore store(m_state.SettingsRoot);
    // Load is given an existence check for each saved name.
    RecentFiles.Load(ReadRecentFileValues(store),
                     [](const QString &name) { return QFileInfo::exists(name); });
    RebuildRecentMenu();
    const WindowPlacement placement = ReadWindowPlacement(store, geometry());
    // The normal geometry and maximized flag are also kept for RestorePlacement, which a minimized
    // start uses later.
    m_normalGeometry = placement.Normal;
    m_savedMaximized = placement.Maximized;
    if (placement.Normal.isValid())
        setGeometry(placement.Normal);
    if (placement.Maximized)
        setWindowState(windowState() | Qt::WindowMaximized);
}

void TPreviewFrm::RestorePlacement()
{
    // Showing the window normal first lets the normal geometry apply before it is maximized again.
    showNormal();
    if (m_normalGeometry.isValid())
        setGeometry(m_normalGeometry);
    if (m_savedMaximized)
        showMaximized();
    raise();
    activateWindow();
}

void TPreviewFrm::SaveSettings()
{
    // A run closed through CloseMainWindow writes no settings.
    if (m_state.ClosingAfterRun)
        return;
    SettingsStore store(m_state.SettingsRoot);
    WriteLanguageIndex(store, LanguageIndex);
    // normalGeometry keeps the unmaximized rectangle, so a maximized window still saves where it
    // would restore to.
    WriteWindowPlacement(store, normalGeometry(), isMaximized());
    WriteRecentFileValues(store, RecentFiles.Files());
    store.Flush();
}

void TPreviewFrm::closeEvent(QCloseEvent *event)
{
    if (Formatting()) {
        // A close during formatting only clears KeepRunning and is refused; the window stays open.
        m_state.KeepRunning = false;
        event->ignore();
        return;
    }
    RunGuarded([this] { SaveSettings(); });
    HelpSystem::Instance().CloseAll();
    QMainWindow::closeEvent(event);
}

void TPreviewFrm::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
}

void TPreviewFrm::ShowReadOnlyWarnings()
{
    if (m_session->WarningList.isEmpty())
        return;
    TRepWarnFrm dialog(m_session->WarningList, m_session->ShowWarnings, this);
    dialog.MakeReadOnly();
    dialog.exec();
    // The check box state is written back even from the read-only view.
    m_session->ShowWarnings = dialog.CheckBox1->isChecked();
}

// ---- the window as the command-line run's session ----

void TPreviewFrm::CreateMainWindow(bool minimized)
{
    // The window system would otherwise append the display name to the caption.
    QGuiApplication::setApplicationDisplayName(QString());
    // Setting the same title again applies it now that the display name is empty.
    setWindowTitle(windowTitle());
    if (minimized) {
        // Off-screen and minimized; the saved placement waits for the restore.
        setWindowState(windowState() & ~Qt::WindowMaximized);
        // x is the primary screen's width, so the window lies just past that screen's right edge;
        // its vertical position stays.
        move(QGuiApplication::primaryScreen()->geometry().width(), y());
        showMinimized();
        return;
    }
    show();
}

void TPreviewFrm::RestoreMinimizedWindow()
{
    // Only the first call restores; later calls do nothing.
    if (m_minimizedRestored)
        return;
    m_minimizedRestored = true;
    RestorePlacement();
}

void TPreviewFrm::CloseMainWindow()
{
    // Set before close() so that SaveSettings skips writing.
    m_state.ClosingAfterRun = true;
    close();
}

bool TPreviewFrm::RunMainWindow()
{
    // A window that is neither shown nor minimized gets no event loop, and the caller gets false.
    if (!isVisible() && !isMinimized())
        return false;
    QApplication::exec();
    return true;
}

int RunWindowedProgram(const QStringList &arguments)
{
    ProcessState &state = Process();
    // Settings are kept under a root named for the program version.
    state.SettingsRoot = SettingsRootKey(QStringLiteral(FSC_PROGRAM_VERSION));
    state.Arguments = arguments;
    // The window lives on this stack frame for the whole command-line run.
    TPreviewFrm window(state);
    return RunCommandLine(arguments, window);
}
