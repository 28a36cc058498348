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
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QProcess>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace {

constexpr int ZoomEntries[] = {125, 100, 75, 50, 25, 10};

// Only the Ctrl key, with no other modifier.
bool OnlyCtrl(Qt::KeyboardModifiers modifiers)
{
    return (modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier |
                         Qt::MetaModifier)) == Qt::ControlModifier;
}

QString DefaultExtensionOf(int type)
{
    switch (type) {
    case 1:
        return QStringLiteral("htm");
    case 2:
        return QStringLiteral("xls");
    case 10:
        return QStringLiteral("stt");
    case 20:
        return QStringLiteral("bmp");
    case 22:
        return QStringLiteral("jpg");
    case 23:
        return QStringLiteral("emf");
    case 24:
        return QStringLiteral("gif");
    case 25:
        return QStringLiteral("png");
    default:
        return QStringLiteral("txt");
    }
}

int FilterTextOf(int type)
{
    switch (type) {
    case 1:
        return 224;
    case 2:
        return 231;
    case 10:
        return 244;
    case 20:
        return 220;
    case 22:
        return 221;
    case 23:
        return 239;
    case 24:
        return 247;
    case 25:
        return 248;
    default:
        return 207;
    }
}

// The folder the open and save dialogs chose last, kept across runs as the
// desktop's common dialogs keep it for each program.
const QString DialogSection = QStringLiteral("Dialogs");
const QString LastFolderValue = QStringLiteral("LastFolder");

// Wide enough for the picture and the caption without cutting it: the face
// keeps 19 pixels free around picture, gap and caption, and 14 for an arrow.
int ButtonWidthFor(const QWidget *bar, const QString &caption, bool arrow)
{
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
    button->setFixedSize(ButtonWidthFor(bar, widest, true), 25);
    return button;
}

} // namespace

// ---- PagePicture ----

PagePicture::PagePicture(QWidget *parent) : QLabel(parent)
{
    setCursor(Qt::PointingHandCursor);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

void PagePicture::SetImage(const QImage &image)
{
    setPixmap(QPixmap::fromImage(image));
    resize(image.size());
}

void PagePicture::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        emit clicked();
}

// ---- PreviewStatusBar ----

PreviewStatusBar::PreviewStatusBar(QWidget *parent) : QWidget(parent)
{
    setFixedHeight(fontMetrics().height() + 8);
}

void PreviewStatusBar::SetPanelText(int index, const QString &text)
{
    m_texts[index] = text;
    update();
}

void PreviewStatusBar::resizeEvent(QResizeEvent *)
{
    m_widths[0] = width() / 2;
    m_widths[2] = width() / 4;
}

void PreviewStatusBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    int left = 0;
    for (int i = 0; i < 4; ++i) {
        const int w = i == 3 ? width() - left : m_widths[i];
        const QRect panel(left, 1, w - 2, height() - 2);
        if (i > 0) {
            p.setPen(palette().color(QPalette::Dark));
            p.drawRect(panel.adjusted(0, 0, -1, -1));
        }
        p.setPen(palette().color(QPalette::WindowText));
        p.drawText(panel.adjusted(i == 0 ? 1 : 4, 1, -2, 0), Qt::AlignVCenter | Qt::AlignLeft,
                   m_texts[i]);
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
    if (event->position().x() > m_widths[0] + m_widths[1] + m_widths[2])
        emit panel3DoubleClicked();
}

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
    auto *bar = new QWidget(central);
    bar->setObjectName(QStringLiteral("ToolBar"));
    layout->addWidget(bar);
    PageArea = new QScrollArea(central);
    PageArea->setWidgetResizable(false);
    PageArea->setBackgroundRole(QPalette::Dark);
    auto *host = new QWidget;
    host->resize(1, 1);
    PageArea->setWidget(host);
    Image2Control = new PagePicture(host);
    Image2Control->hide();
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
    qApp->installEventFilter(this);
    PageArea->viewport()->installEventFilter(this);
    connect(StatusBar, &PreviewStatusBar::panel3DoubleClicked, this,
            &TPreviewFrm::ShowReadOnlyWarnings);

    ApplyLanguage(-1);
    HelpSystem &help = HelpSystem::Instance();
    help.SetHelpFile(ResourceFolder + QStringLiteral("/help/fscview.html"));
    help.MainWindowShowing = [this] { return isVisible(); };
    SetHelpTopicHandler([](const QString &topic) { ShowHelpTopic(topic); });
    ReadPlacementAndRecent();
    SetButtonsForNoReport();
}

TPreviewFrm::~TPreviewFrm()
{
    qApp->removeEventFilter(this);
    HelpSystem::Instance().MainWindowShowing = nullptr;
    m_session.reset();
    m_report.reset();
}

void TPreviewFrm::BuildToolBar()
{
    QWidget *bar = findChild<QWidget *>(QStringLiteral("ToolBar"));
    // The row may be cut at the right edge: the window's minimum size stays its own.
    bar->setMinimumSize(1, 31);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(4, 3, 4, 3);
    row->setSpacing(2);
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
    const int tags[] = {1, 2, 3, 4};
    TkzSoftButton *pages[] = {FirstBtn, PrevBtn, NextBtn, LastBtn};
    for (int i = 0; i < 4; ++i) {
        pages[i]->SetTag(tags[i]);
        pages[i]->OnClick = [this, tag = tags[i]] { MoveToPage(tag); };
    }
    for (QWidget *w : std::initializer_list<QWidget *>{
             FirstBtn, PrevBtn, NextBtn, LastBtn, OpenBtn, CloseBtn, SaveBtn, CopyBtn, PrintBtn,
             SizeBtn, EdgeBtn, InfoBtn, FindBtn, EditBtn, HelpBtn})
        row->addWidget(w);
    row->addStretch();
    OpenBtn->OnClick = [this] { OpenBtnClick(); };
    CloseBtn->OnClick = [this] { CloseReport(true); };
    CopyBtn->OnClick = [this] {
        CopyBtnClick(QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ShiftModifier));
    };
    PrintBtn->OnClick = [this] { PrintReport(QString(), 1, false, false); };
    EdgeBtn->OnClick = [this] { EdgeBtnClick(); };
    InfoBtn->OnClick = [this] { InfoBtnClick(); };
    FindBtn->OnClick = [this] { FindBtnClick(); };
    EditBtn->OnClick = [this] { EditBtnClick(); };
}

void TPreviewFrm::BuildMenus()
{
    ExportMenu = new QMenu(this);
    const std::pair<const char *, int> exports[] = {
        {"STT", 10}, {nullptr, 0}, {"Text", 0}, {"HTML", 1}, {"XLS", 2}, {nullptr, 0},
        {"BMP", 20}, {"JPG", 22},  {"EMF", 23}, {"GIF", 24}, {"PNG", 25}};
    for (const auto &[caption, tag] : exports) {
        if (!caption) {
            ExportMenu->addSeparator();
            continue;
        }
        QAction *action = ExportMenu->addAction(QString::fromLatin1(caption));
        action->setData(tag);
        connect(action, &QAction::triggered, this, [this, tag] { NTextClick(tag); });
    }
    SaveBtn->SetDropDownComponent(ExportMenu);

    ZoomMenu = new QMenu(this);
    ZoomGroup = new QActionGroup(this);
    for (int zoom : ZoomEntries) {
        QAction *action = ZoomMenu->addAction(QString::number(zoom));
        action->setCheckable(true);
        action->setData(-zoom);
        action->setChecked(zoom == 100);
        ZoomGroup->addAction(action);
        connect(action, &QAction::triggered, this, [this, zoom] { Zoom(zoom); });
    }
    SizeBtn->SetDropDownComponent(ZoomMenu);

    RecentMenu = new QMenu(this);
    OpenBtn->SetDropDownComponent(RecentMenu);

    PrintMenu = new QMenu(this);
    for (int tag = 0; tag < 4; ++tag) {
        if (tag == 3)
            PrintMenu->addSeparator();
        QAction *action = PrintMenu->addAction(QString());
        action->setData(tag);
        action->setVisible(tag != 2);
        connect(action, &QAction::triggered, this,
                [this] { PrintReport(QString(), 1, false, false); });
    }
    PrintMenu->addSeparator();
    PrintMenu->addAction(QStringLiteral("View Current Printer Settings..."));
    PrintBtn->SetDropDownComponent(PrintMenu);

    HelpMenu = new QMenu(this);
    QAction *help = HelpMenu->addAction(QStringLiteral("Help"));
    help->setObjectName(QStringLiteral("NHelp"));
    connect(help, &QAction::triggered, this, [] { ShowHelpTopic(QStringLiteral("general")); });
    HelpMenu->addSeparator();
    LanguageMenu = HelpMenu->addMenu(QStringLiteral("Language"));
    LanguageGroup = new QActionGroup(this);
    const std::pair<const char *, int> languages[] = {
        {"English", 0}, {"German", 2}, {"Ukrainian", 1}};
    for (const auto &[caption, tag] : languages) {
        QAction *action = LanguageMenu->addAction(QString::fromLatin1(caption));
        action->setCheckable(true);
        action->setData(tag);
        LanguageGroup->addAction(action);
        connect(action, &QAction::triggered, this, [this, tag] { ApplyLanguage(tag); });
    }
    HelpMenu->addSeparator();
    QAction *about = HelpMenu->addAction(QStringLiteral("About"));
    about->setObjectName(QStringLiteral("NAbout"));
    connect(about, &QAction::triggered, this, [] {
        ShowPrompt(UIString(319) + QStringLiteral("\r\n\r\n") + ApplicationTitle +
                       QLatin1Char(' ') + QCoreApplication::applicationVersion() +
                       QStringLiteral("\r\n") + UIString(40018) + QStringLiteral(": ") +
                       EngineVersionText,
                   PromptButtons::Ok, PromptIcon::Information);
    });
    HelpBtn->SetDropDownComponent(HelpMenu);
}

void TPreviewFrm::ConnectSession()
{
    ReportSession::Hooks &hooks = m_session->SessionHooks();
    hooks.AskStaticPassword = [this](const QString &expected) {
        TPassFrm dialog(TPassFrm::Mode::Open, this);
        dialog.Matches = [expected](const QString &typed) {
            return StaticPasswordMatches(expected, typed);
        };
        return dialog.exec() == QDialog::Accepted;
    };
    hooks.ShowWarningsDialog = [this](const QStringList &warnings) {
        TRepWarnFrm dialog(warnings, m_session->ShowWarnings, this);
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
    hooks.AfterFormatting = [this] {
        AfterFormatted();
        if (m_state.UnattendedRun)
            RunUnattendedActions(m_state, *this);
    };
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
    FFoundRect = TRect();
    CloseReport(true);
    InitImage();
    m_state.CurrentFileName = FileName;
    LoadAndFormatReport();
    AddRecentFile(FileName);
}

void TPreviewFrm::InitImage()
{
    Image1 = QImage();
    Image1Exists = false;
    if (!Image1Control) {
        Image1Control = new PagePicture(PageArea->widget());
        connect(Image1Control, &PagePicture::clicked, this, &TPreviewFrm::FitOrReturn);
        connect(Image2Control, &PagePicture::clicked, this, &TPreviewFrm::FitOrReturn,
                Qt::UniqueConnection);
    }
    Image1Control->resize(1, 1);
}

void TPreviewFrm::LoadAndFormatReport()
{
    if (!Image1Control)
        InitImage();
    bool formatted = false;
    try {
        formatted = m_session->LoadAndFormatReport();
    } catch (...) {
        m_session->Formatting = false;
        throw;
    }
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
    const bool several = m_report->PageCount > 1;
    NextBtn->setEnabled(several);
    LastBtn->setEnabled(several);
    for (TkzSoftButton *b : std::initializer_list<TkzSoftButton *>{CloseBtn, CopyBtn, PrintBtn,
                                                                   FindBtn, SizeBtn, InfoBtn})
        b->setEnabled(true);
    SaveBtn->setEnabled(!DisableExporting);
    EditBtn->setEnabled(!DisableEditing && !m_report->Static);
    EdgeBtn->setEnabled(false);
}

void TPreviewFrm::CloseReport(bool NeedUnload)
{
    Image2Control->hide();
    m_session->CloseReport(NeedUnload);
    if (Image1Control) {
        delete Image1Control;
        Image1Control = nullptr;
    }
    Image1 = QImage();
    Image1Exists = false;
    Image2Control->hide();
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
    OpenBtn->setEnabled(!m_state.DisableOpening);
    EditBtn->setEnabled(false);
}

void TPreviewFrm::ShowPageNumber(int page, int pages)
{
    StatusBar->SetPanelText(
        2, FormatUiText(UIString(40782), {QString::number(page), QString::number(pages)}));
}

// ---- pages and zoom ----

void TPreviewFrm::DrawCurrentPage()
{
    if (!Image1Control || m_report->PageCount < 1)
        return;
    if (Image1.size() != QSize(m_report->PageW, m_report->PageH))
        Image1 = QImage(m_report->PageW, m_report->PageH, QImage::Format_RGB32);
    if (ZoomFactor != 100) {
        Image2 = QImage(RoundHalfEven(Image1.width() * ZoomFactor / 100.0),
                        RoundHalfEven(Image1.height() * ZoomFactor / 100.0), QImage::Format_RGB32);
        Image2.fill(palette().color(QPalette::Dark));
    } else {
        Image2 = QImage();
    }
    const int remembered = m_report->CurrentPage;
    m_report->CurrentPage = CurPage();
    try {
        m_report->DrawPage(false, false, CurPage(), ZoomFactor, &Image1,
                           Image2.isNull() ? nullptr : &Image2, nullptr);
    } catch (const std::exception &error) {
        if (Formatting())
            m_report->CurrentPage = remembered;
        ShowErrorBox(QString::fromLocal8Bit(error.what()));
        return;
    }
    if (Formatting())
        m_report->CurrentPage = remembered;
    Image1Exists = true;
    if (ShowEdge)
        DrawEdge();
    ShowPicture();
}

void TPreviewFrm::ShowPicture()
{
    QWidget *host = PageArea->widget();
    if (ZoomFactor == 100) {
        Image2Control->hide();
        Image1Control->SetImage(Image1);
        Image1Control->move(0, 0);
        Image1Control->show();
        host->resize(Image1.size());
    } else {
        Image1Control->hide();
        Image2Control->SetImage(Image2);
        Image2Control->move(6, 6);
        Image2Control->show();
        Image2Control->lower();
        host->resize(Image2.size() + QSize(12, 12));
    }
}

void TPreviewFrm::MoveToPage(int Tag)
{
    FFoundRect = TRect();
    int &page = m_session->CurPage;
    const int count = m_report->PageCount;
    switch (Tag) {
    case 1:
        page = 1;
        break;
    case 2:
        page = std::max(1, page - 1);
        break;
    case 3:
        page = std::min(count, page + 1);
        break;
    case 4:
        if (Formatting()) {
            if (count > 2)
                page = count - 2;
        } else {
            page = count;
        }
        break;
    default:
        break;
    }
    DrawCurrentPage();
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
    ZoomGroup->setExclusive(false);
    for (QAction *action : ZoomGroup->actions())
        action->setChecked(action->data().toInt() == -sz);
    ZoomGroup->setExclusive(true);
    ZoomFactor = sz;
    SizeBtn->SetCaption(QString::number(sz) + QLatin1Char('%'));
    if (Image1Exists)
        DrawCurrentPage();
}

void TPreviewFrm::FitOrReturn()
{
    FFoundRect = TRect();
    if (ZoomFactor != 100 || Image1.width() <= 0) {
        Zoom(100);
        return;
    }
    const QWidget *view = PageArea->viewport();
    int W = view->width() + (PageArea->verticalScrollBar()->isVisible() ? 16 : 0) - 12;
    const int H = view->height() + (PageArea->horizontalScrollBar()->isVisible() ? 16 : 0) - 12;
    const double R = double(m_report->PageH) / std::max(1, m_report->PageW);
    if (R >= double(H) / std::max(1, W) || R >= 1)
        W = RoundHalfEven(H / R);
    Zoom(RoundHalfEven(W * 100.0 / Image1.width()));
}

void TPreviewFrm::MouseWheel(int delta, Qt::KeyboardModifiers modifiers)
{
    if (OnlyCtrl(modifiers)) {
        if (delta < 0 && ZoomFactor > 4)
            Zoom(std::max(ZoomFactor - 5, 4));
        else if (delta > 0 && ZoomFactor < 100)
            Zoom(std::min(ZoomFactor + 5, 100));
        return;
    }
    QScrollBar *bar = PageArea->verticalScrollBar();
    const int step = 6 * bar->singleStep() * (delta < 0 ? 1 : -1);
    bar->setValue(std::clamp(bar->value() + step, 0, bar->maximum()));
}

bool TPreviewFrm::FormKeyDown(int key, Qt::KeyboardModifiers modifiers)
{
    QScrollBar *bar = PageArea->verticalScrollBar();
    switch (key) {
    case Qt::Key_Escape:
        m_state.KeepRunning = false;
        return true;
    case Qt::Key_PageUp:
        bar->setValue(std::max(0, bar->value() - 28 * bar->singleStep()));
        return true;
    case Qt::Key_PageDown:
        bar->setValue(std::min(bar->maximum(), bar->value() + 28 * bar->singleStep()));
        return true;
    case Qt::Key_Home:
        bar->setValue(0);
        return true;
    case Qt::Key_End:
        bar->setValue(bar->maximum());
        return true;
    case Qt::Key_Insert:
        if (OnlyCtrl(modifiers) && CopyBtn->isEnabled()) {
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
        if (widget && widget->window() == this) {
            auto *key = static_cast<QKeyEvent *>(event);
            if (FormKeyDown(key->key(), key->modifiers()))
                return true;
        }
    } else if (event->type() == QEvent::Wheel && watched == PageArea->viewport()) {
        auto *wheel = static_cast<QWheelEvent *>(event);
        MouseWheel(wheel->angleDelta().y(), wheel->modifiers());
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

void TPreviewFrm::CopyBtnClick(bool shiftHeld)
{
    if (!shiftHeld || ZoomFactor == 100)
        QGuiApplication::clipboard()->setImage(Image1);
    else
        QGuiApplication::clipboard()->setImage(Image2);
}

void TPreviewFrm::EdgeBtnClick()
{
    ShowEdge = !ShowEdge;
    if (Image1Exists) {
        DrawEdge();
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
    painter.drawPolyline(QPolygon({{osx, osy},
                                   {w - osx - p, osy},
                                   {w - osx - p, h - osy - p},
                                   {osx, h - osy - p},
                                   {osx, osy}}));
}

QString TPreviewFrm::ReportInformationText() const
{
    const QString crlf = QStringLiteral("\r\n");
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
    if (designer.isEmpty() || !QFileInfo(designer).isFile()) {
        ShowErrorBox(FormatUiText(UIString(43), {QStringLiteral("Folioscope")}));
        return;
    }
    QProcess::startDetached(designer, {m_report->TemplateFileName});
}

// ---- find ----

void TPreviewFrm::FindBtnClick()
{
    if (!FindDialog) {
        auto *dialog = new QDialog(this);
        dialog->setObjectName(QStringLiteral("FindDlg"));
        dialog->setWindowTitle(UIString(40497));
        auto *edit = new QLineEdit(dialog);
        edit->setObjectName(QStringLiteral("FindText"));
        auto *matchCase = new QCheckBox(QStringLiteral("Match case"), dialog);
        auto *wholeWord = new QCheckBox(QStringLiteral("Whole word"), dialog);
        auto *next = new TKZButton(QStringLiteral("Find next"), dialog);
        next->setDefault(true);
        auto *layout = new QVBoxLayout(dialog);
        layout->addWidget(edit);
        layout->addWidget(matchCase);
        layout->addWidget(wholeWord);
        layout->addWidget(next);
        connect(next, &QPushButton::clicked, this, [this, edit, matchCase, wholeWord] {
            NFindNextClick(edit->text(), matchCase->isChecked(), wholeWord->isChecked());
        });
        StyleDialogButton(*next);
        FindDialog = dialog;
    }
    FindDialog->show();
    FindDialog->raise();
}

void TPreviewFrm::InvertFound(const TRect &r)
{
    if (ZoomFactor == 100) {
        QPainter painter(&Image1);
        painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        painter.fillRect(QRect(r.Left, r.Top, r.Width(), r.Height()), Qt::white);
    } else if (!Image2.isNull() && Image1.width() > 0 && Image1.height() > 0) {
        const double sx = double(Image2.width() - 4) / Image1.width();
        const double sy = double(Image2.height() - 4) / Image1.height();
        const QRect mapped(QPoint(RoundHalfEven(r.Left * sx) + 1, RoundHalfEven(r.Top * sy) + 1),
                           QPoint(RoundHalfEven(r.Right * sx), RoundHalfEven(r.Bottom * sy)));
        QPainter painter(&Image2);
        painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        painter.fillRect(mapped, Qt::white);
    }
}

void TPreviewFrm::NFindNextClick(const QString &text, bool MatchCase, bool WholeWord)
{
    if (!Image1Exists)
        return;
    if (FFoundRect.Top != FFoundRect.Bottom)
        InvertFound(FFoundRect);
    const int remembered = m_report->CurrentPage;
    m_report->CurrentPage = CurPage();
    FFoundRect = m_report->FindTextStatic(FFoundRect, text, true, MatchCase, WholeWord);
    m_report->CurrentPage = remembered;
    if (FFoundRect.Top == FFoundRect.Bottom) {
        ShowPicture();
        return;
    }
    InvertFound(FFoundRect);
    ShowPicture();
    if (ZoomFactor != 100)
        return;
    QScrollBar *v = PageArea->verticalScrollBar();
    QScrollBar *h = PageArea->horizontalScrollBar();
    const int clientH = PageArea->viewport()->height();
    const int clientW = PageArea->viewport()->width();
    if (v->value() < FFoundRect.Bottom - clientH)
        v->setValue(std::min(FFoundRect.Bottom - clientH, Image1.height() - clientH));
    else if (FFoundRect.Top < v->value())
        v->setValue(std::max(FFoundRect.Top, 0));
    if (h->value() < FFoundRect.Right - clientW)
        h->setValue(std::min(FFoundRect.Right - clientW, Image1.width() - clientW));
    else if (FFoundRect.Left < h->value())
        h->setValue(std::max(FFoundRect.Left, 0));
}

// ---- files ----

void TPreviewFrm::OpenBtnClick()
{
    if (!OpenBtn->isEnabled() || Formatting())
        return;
    TKZOpenDialog dialog(this);
    dialog.SetFilter(QStringList{UIString(245), UIString(243), UIString(244), UIString(204)}.join(
        QLatin1Char('|')));
    dialog.SetDefaultExt(QStringLiteral("dtt"));
    dialog.FolderMemory = DialogFolderMemory();
    if (!dialog.Execute())
        return;
    try {
        OpenReport(dialog.FileName());
    } catch (const FscError &error) {
        ShowErrorBox(error.message());
    } catch (const std::exception &error) {
        ShowErrorBox(QString::fromLocal8Bit(error.what()));
    }
}

TKZFolderMemory TPreviewFrm::DialogFolderMemory() const
{
    const QString root = m_state.SettingsRoot;
    return {[root] { return SettingsStore(root).ReadString(DialogSection, LastFolderValue); },
            [root](const QString &folder) {
                SettingsStore store(root);
                store.WriteString(DialogSection, LastFolderValue, folder);
                store.Flush();
            }};
}

void TPreviewFrm::ReopenFile(const QString &FileName)
{
    if (Formatting())
        return;
    if (QFileInfo::exists(FileName))
        QDir::setCurrent(QFileInfo(FileName).absolutePath());
    try {
        OpenReport(FileName);
    } catch (const FscError &error) {
        ShowErrorBox(error.message());
    } catch (const std::exception &error) {
        ShowErrorBox(QString::fromLocal8Bit(error.what()));
    }
}

void TPreviewFrm::AddRecentFile(const QString &FileName)
{
    RecentFiles.Add(FileName);
    RebuildRecentMenu();
}

void TPreviewFrm::RebuildRecentMenu()
{
    RecentMenu->clear();
    for (const QString &file : RecentFiles.Files()) {
        QAction *action = RecentMenu->addAction(QFileInfo(file).fileName());
        action->setToolTip(file);
        action->setData(file);
        connect(action, &QAction::triggered, this, [this, file] { ReopenFile(file); });
    }
    QAction *empty = RecentMenu->addAction(QStringLiteral("<Empty>"));
    empty->setEnabled(false);
    empty->setVisible(RecentFiles.IsEmpty());
}

void TPreviewFrm::DroppedFiles(const QStringList &files)
{
    if (files.isEmpty() || Formatting())
        return;
    const QString file = files.front();
    const QString suffix = QFileInfo(file).suffix().toLower();
    if (suffix != QLatin1String("dtt") && suffix != QLatin1String("stt")) {
        ShowErrorBox(UIString(156));
        return;
    }
    QTimer::singleShot(0, this, [this, file] {
        try {
            OpenReport(file);
        } catch (const FscError &error) {
            ShowErrorBox(error.message());
        } catch (const std::exception &error) {
            ShowErrorBox(QString::fromLocal8Bit(error.what()));
        }
    });
}

void TPreviewFrm::dragEnterEvent(QDragEnterEvent *event)
{
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void TPreviewFrm::dropEvent(QDropEvent *event)
{
    QStringList files;
    for (const QUrl &url : event->mimeData()->urls())
        if (url.isLocalFile())
            files << url.toLocalFile();
    event->acceptProposedAction();
    DroppedFiles(files);
}

// ---- export ----

void TPreviewFrm::NTextClick(int Tag)
{
    if (Formatting() || !Image1Exists)
        return;
    if (Tag == 10) {
        TPassFrm dialog(TPassFrm::Mode::SetPassword, this);
        dialog.setWindowTitle(UIString(20701));
        const bool protectedReport = !m_report->StaticPassword.isEmpty();
        dialog.CheckBox1->setChecked(protectedReport);
        if (dialog.exec() != QDialog::Accepted)
            return;
        m_report->StaticPassword = dialog.CheckBox1->isChecked() ? dialog.Edit1->text() : QString();
    } else {
        TExpOptionsFrm dialog(LastExportOptions, Tag, m_report->PageCount, CurPage(), this);
        if (dialog.exec() != QDialog::Accepted)
            return;
    }
    const QString extension = DefaultExtensionOf(Tag);
    TKZSaveDialog dialog(this);
    dialog.SetTitle(UIString(Tag < 20 ? 223 : 215));
    dialog.SetFilter(UIString(FilterTextOf(Tag)));
    dialog.SetFilterIndex(1);
    dialog.SetDefaultExt(extension);
    dialog.SetOverwritePrompt(true);
    dialog.FolderMemory = DialogFolderMemory();
    const QDir folder(dialog.StartFolder());
    const QString base = m_report->TemplateFileName.isEmpty()
                             ? QStringLiteral("Report")
                             : QFileInfo(m_report->TemplateFileName).completeBaseName();
    QString proposed = base;
    for (int n = 1; folder.exists(proposed + QLatin1Char('.') + extension); ++n)
        proposed = base + QString::number(n);
    dialog.SetFileName(proposed);
    if (!dialog.Execute())
        return;
    const QString file = dialog.FileName();
    const ExportOptions &o = LastExportOptions;
    ExportReport(file, Tag, o.ExportSeparateFiles, o.ExportSeparatePages, o.ExportGrayScale,
                 o.ExportEmail, o.ExportPageStart, o.ExportPageEnd, o.ExportHorzCellDiff,
                 o.ExportVertCellDiff, o.ExportTextSeparator, o.ExportLineSeparator,
                 o.ExportEncoding);
}

void TPreviewFrm::ExportReport(const QString &FileName, int ExpType, bool, bool ExportSeparatePages,
                               bool, bool ExportEmail, int, int, int ExportHorzCellDiff,
                               int ExportVertCellDiff, QChar ExportTextSeparator,
                               const QString &ExportLineSeparator, const QString &ExportEncoding)
{
    const QString previous = StatusBar->PanelText(0);
    StatusBar->SetPanelText(0, UIString(912));
    StatusBar->repaint();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    bool failed = false;
    try {
        ExportReportFile(*m_report, FileName, ExpType, ExportSeparatePages, ExportHorzCellDiff,
                         ExportVertCellDiff, ExportTextSeparator, ExportLineSeparator,
                         ExportEncoding);
    } catch (const FscError &error) {
        failed = true;
        QApplication::restoreOverrideCursor();
        StatusBar->SetPanelText(0, previous);
        if (m_state.UnattendedRun)
            throw;
        ShowPrompt(error.message(), PromptButtons::Ok, PromptIcon::Error);
        return;
    }
    QApplication::restoreOverrideCursor();
    StatusBar->SetPanelText(0, previous);
    if (!failed && ExportEmail)
        SendByMail(FileName);
}

void TPreviewFrm::SendByMail(const QString &FileName)
{
    const QString mailer = QStandardPaths::findExecutable(QStringLiteral("xdg-email"));
    if (!mailer.isEmpty() &&
        QProcess::startDetached(mailer, {QStringLiteral("--attach"), FileName}))
        return;
    QDesktopServices::openUrl(
        QUrl(QStringLiteral("mailto:?subject=Report&body=&file=") + FileName));
}

void TPreviewFrm::PrintReport(const QString &, int, bool, bool)
{
    if (Formatting())
        return;
    if (m_state.UnattendedRun)
        throw FscError(QStringLiteral("Printing is not available yet."));
    ShowErrorBox(UIString(78));
}

// ---- language, placement, settings ----

void TPreviewFrm::SetPrintCaptions()
{
    const QList<QAction *> actions = PrintMenu->actions();
    for (QAction *action : actions) {
        if (!action->data().isValid())
            continue;
        switch (action->data().toInt()) {
        case 0:
            action->setText(UIString(40736));
            break;
        case 1:
        case 2:
            action->setText(UIString(40736) + QStringLiteral("..."));
            break;
        case 3:
            action->setText(UIString(40773));
            break;
        default:
            break;
        }
    }
    if (!actions.isEmpty())
        actions.back()->setText(UIString(40772));
    PrintBtn->setToolTip(UIString(40736));
}

void TPreviewFrm::ApplyLanguage(int menuTag)
{
    const bool fromMenu = menuTag >= 0;
    int index = fromMenu ? menuTag : ReadLanguageIndex(SettingsStore(m_state.SettingsRoot));
    const LanguageEnvironment environment{ResourceFolder, m_state.Arguments.size() > 1};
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
    for (QAction *action : LanguageGroup->actions()) {
        const int tag = action->data().toInt();
        action->setText(UIString(tag == 0 ? 20310 : tag == 2 ? 20311 : 20316));
    }
    const std::pair<int, int> exportTexts[] = {{10, 244}, {0, 207},  {1, 224}, {2, 231},
                                               {20, 220}, {22, 221}, {23, 239}};
    for (QAction *action : ExportMenu->actions()) {
        if (!action->data().isValid() || action->isSeparator())
            continue;
        for (const auto &[tag, id] : exportTexts)
            if (action->data().toInt() == tag)
                action->setText(ShortForm(UIString(id)));
    }
    SetPrintCaptions();

    if (!environment.HasArguments || fromMenu) {
        const QString warning = OutOfDatePackMessage(UIString(PackVersionId), ApplicationTitle);
        if (!warning.isEmpty())
            ShowWarningBox(warning);
    }
    const QString helpName = HelpFileNameFor(LanguageIndex);
    const QString helpFolder = ResourceFolder + QStringLiteral("/help/");
    QString helpFile = helpFolder + helpName;
    if (!QFileInfo::exists(helpFile)) {
        helpFile = helpFolder + QStringLiteral("fscview.html");
        if (fromMenu)
            ShowErrorBox(UIString(28) + QStringLiteral("\r\n") + helpName);
    }
    HelpSystem::Instance().SetHelpFile(helpFile);
}

void TPreviewFrm::ReadPlacementAndRecent()
{
    const SettingsStore store(m_state.SettingsRoot);
    RecentFiles.Load(ReadRecentFileValues(store),
                     [](const QString &name) { return QFileInfo::exists(name); });
    RebuildRecentMenu();
    const WindowPlacement placement = ReadWindowPlacement(store, geometry());
    m_normalGeometry = placement.Normal;
    m_savedMaximized = placement.Maximized;
    if (placement.Normal.isValid())
        setGeometry(placement.Normal);
    if (placement.Maximized)
        setWindowState(windowState() | Qt::WindowMaximized);
}

void TPreviewFrm::RestorePlacement()
{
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
    if (m_state.ClosingAfterRun)
        return;
    SettingsStore store(m_state.SettingsRoot);
    WriteLanguageIndex(store, LanguageIndex);
    WriteWindowPlacement(store, normalGeometry(), isMaximized());
    WriteRecentFileValues(store, RecentFiles.Files());
    store.Flush();
}

void TPreviewFrm::closeEvent(QCloseEvent *event)
{
    if (Formatting()) {
        m_state.KeepRunning = false;
        event->ignore();
        return;
    }
    SaveSettings();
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
    m_session->ShowWarnings = dialog.CheckBox1->isChecked();
}

// ---- the window as the command-line run's session ----

void TPreviewFrm::CreateMainWindow(bool minimized)
{
    // The window system would otherwise append the display name to the caption.
    QGuiApplication::setApplicationDisplayName(QString());
    setWindowTitle(windowTitle());
    if (minimized) {
        // Off-screen and minimized; the saved placement waits for the restore.
        setWindowState(windowState() & ~Qt::WindowMaximized);
        move(QGuiApplication::primaryScreen()->geometry().width(), y());
        showMinimized();
        return;
    }
    show();
}

void TPreviewFrm::RestoreMinimizedWindow()
{
    if (m_minimizedRestored)
        return;
    m_minimizedRestored = true;
    RestorePlacement();
}

void TPreviewFrm::CloseMainWindow()
{
    m_state.ClosingAfterRun = true;
    close();
}

bool TPreviewFrm::RunMainWindow()
{
    if (!isVisible() && !isMinimized())
        return false;
    QApplication::exec();
    return true;
}

int RunWindowedProgram(const QStringList &arguments)
{
    ProcessState &state = Process();
    state.SettingsRoot = SettingsRootKey(QStringLiteral(FSC_PROGRAM_VERSION));
    state.Arguments = arguments;
    TPreviewFrm window(state);
    return RunCommandLine(arguments, window);
}
