/*
 * Turns a help topic into a file URL beside the help file and shows it, either through the
 * replaceable Viewer hook or in one reused help window. ShowHelpTopic first runs AppOnHelp, which
 * reports a missing help file only while the main window is showing, and then stops if the file is
 * absent. Open windows are kept as guarded pointers in a function-local list, so a window that the
 * user closed (and that deleted itself) drops out on the next request and a fresh one is made.
 * CloseAll closes whatever is still alive and empties the list, but only when the help file
 * exists.
 */
#include "shell/help.h"

#include "shell/language.h"
#include "ui/prompt.h"
#include "ui/ui_string.h"

#include <QApplication>
#include <QFileInfo>
#include <QKeyEvent>
#include <QPointer>
#include <QStyle>
#include <QTextBrowser>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWidget>
#include <vector>

namespace {

// A window of the program that shows help pages: links between the pages
// work, Back, Forward and Contents (the help file's own page) are at hand,
// and Esc closes it.
class HelpWindow : public QWidget
{
public:
    HelpWindow() : m_browser(new QTextBrowser(this))
    {
        // Closing frees the window, which turns its QPointer in OpenHelpWindows null;
        // ShowInHelpWindow relies on that to prune the list.
        setAttribute(Qt::WA_DeleteOnClose);
        setObjectName(QStringLiteral("HelpWindow"));
        m_browser->setObjectName(QStringLiteral("HelpPage"));
        auto *bar = new QToolBar(this);
        QAction *back = bar->addAction(style()->standardIcon(QStyle::SP_ArrowBack),
                                       UIStringOr(41013, QStringLiteral("Back")), m_browser,
                                       &QTextBrowser::backward);
        back->setObjectName(QStringLiteral("HelpBack"));
        back->setShortcut(QKeySequence::Back);
        QAction *forward = bar->addAction(style()->standardIcon(QStyle::SP_ArrowForward),
                                          UIStringOr(41014, QStringLiteral("Forward")), m_browser,
                                          &QTextBrowser::forward);
        forward->setObjectName(QStringLiteral("HelpForward"));
        forward->setShortcut(QKeySequence::Forward);
        QAction *contents = bar->addAction(
            style()->standardIcon(QStyle::SP_DirHomeIcon),
            UIStringOr(41015, QStringLiteral("Contents")), this, [this] {
                // The path is read from HelpSystem when the button is pressed, so a help file set
                // after the window was made is still the one opened.
                m_browser->setSource(QUrl::fromLocalFile(HelpSystem::Instance().HelpFile()));
            });
        contents->setObjectName(QStringLiteral("HelpContents"));
        bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        // Back and Forward follow the browser's history; they start disabled because the history
        // is empty until a second page is opened.
        connect(m_browser, &QTextBrowser::backwardAvailable, back, &QAction::setEnabled);
        connect(m_browser, &QTextBrowser::forwardAvailable, forward, &QAction::setEnabled);
        back->setEnabled(false);
        forward->setEnabled(false);
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        layout->addWidget(bar);
        layout->addWidget(m_browser);
        // Pages of the help open here; links to the web go to the browser.
        m_browser->setOpenLinks(true);
        m_browser->setOpenExternalLinks(true);
        resize(640, 560);
        // The title follows every page change, including links followed inside the browser, not
        // only pages passed to Show.
        connect(m_browser, &QTextBrowser::sourceChanged, this,
                [this] { setWindowTitle(m_browser->documentTitle()); });
    }
    void Show(const QUrl &url)
    {
        m_browser->setSource(url);
        setWindowTitle(m_browser->documentTitle());
        show();
        // When an existing window is reused, raise and activateWindow bring it in front of the
        // program's other windows.
        raise();
        activateWindow();
    }

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        // Esc closes, and with WA_DeleteOnClose that also deletes the window; every other key
        // keeps the default handling.
        if (event->key() == Qt::Key_Escape) {
            close();
            return;
        }
        QWidget::keyPressEvent(event);
    }

private:
    QTextBrowser *m_browser;
};

std::vector<QPointer<HelpWindow>> &OpenHelpWindows()
{
    // Guarded pointers let a deleted window read as null here instead of leaving a dangling entry.
    static std::vector<QPointer<HelpWindow>> windows;
    return windows;
}

void ShowInHelpWindow(const QUrl &url)
{
    // Without a QApplication no widget can be made, so the request is dropped silently; this also
    // covers a process with no application object.
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return;
    auto &windows = OpenHelpWindows();
    std::erase_if(windows, [](const QPointer<HelpWindow> &w) { return w.isNull(); });
    // A new window is made only when no live one remains; otherwise the last window shows the
    // page. It has no parent and is freed by WA_DeleteOnClose.
    if (windows.empty())
        windows.push_back(new HelpWindow);
    windows.back()->Show(url);
}

} // namespace

QString HelpFileNameFor(int languageIndex)
{
    return languageIndex == Language::Ukrainian ? QStringLiteral("fscview_ukr.html")
                                                : QStringLiteral("fscview.html");
}

QUrl HelpTopicUrl(const QString &helpFile, const QString &Topic)
{
    // Everything after the first "|" is the suffix, further "|" included. With helpFile
    // "/opt/app/fscview.html": "export|#pdf" gives "/opt/app/export.htm" with fragment "pdf";
    // "export|x" gives the file "/opt/app/export.htmx"; "" or "|#a" gives the help file itself,
    // the suffix ignored.
    const QString page = Topic.section(QLatin1Char('|'), 0, 0);
    const QString suffix =
        Topic.contains(QLatin1Char('|')) ? Topic.section(QLatin1Char('|'), 1) : QString();
    if (page.isEmpty())
        return QUrl::fromLocalFile(helpFile);
    const QString folder = QFileInfo(helpFile).absolutePath();
    QUrl url = QUrl::fromLocalFile(folder + QLatin1Char('/') + page + QStringLiteral(".htm"));
    if (suffix.startsWith(QLatin1Char('#')))
        url.setFragment(suffix.mid(1));
    else if (!suffix.isEmpty())
        url = QUrl::fromLocalFile(url.toLocalFile() + suffix);
    return url;
}

HelpSystem &HelpSystem::Instance()
{
    static HelpSystem system;
    return system;
}

void HelpSystem::AppOnHelp()
{
    // An unset MainWindowShowing counts as not showing, so no box appears.
    const bool showing = MainWindowShowing && MainWindowShowing();
    if (showing && !QFileInfo::exists(m_helpFile))
        ShowErrorBox(FormatUiText(UIString(93), {m_helpFile}));
}

void HelpSystem::ShowHelpTopic(const QString &Topic)
{
    AppOnHelp();
    // Checked again after AppOnHelp so that a missing file never reaches a viewer, even when no
    // box was shown.
    if (!QFileInfo::exists(m_helpFile))
        return;
    const QUrl url = HelpTopicUrl(m_helpFile, Topic);
    if (Viewer)
        Viewer(url);
    else
        ShowInHelpWindow(url);
}

void HelpSystem::CloseAll()
{
    // With the help file missing nothing is closed, even if windows are open.
    if (!QFileInfo::exists(m_helpFile))
        return;
    for (const QPointer<HelpWindow> &window : OpenHelpWindows())
        if (window)
            window->close();
    // The closed windows delete themselves; clearing drops the now-null pointers.
    OpenHelpWindows().clear();
}

void ShowHelpTopic(const QString &Topic)
{
    HelpSystem::Instance().ShowHelpTopic(Topic);
}
