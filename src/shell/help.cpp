#include "shell/help.h"

#include "shell/language.h"
#include "ui/prompt.h"
#include "ui/ui_string.h"

#include <QApplication>
#include <QFileInfo>
#include <QPointer>
#include <QTextBrowser>
#include <QVBoxLayout>
#include <QWidget>
#include <vector>

namespace {

// A window of the program that shows help pages; links inside it work.
class HelpWindow : public QWidget
{
public:
    HelpWindow() : m_browser(new QTextBrowser(this))
    {
        setAttribute(Qt::WA_DeleteOnClose);
        setObjectName(QStringLiteral("HelpWindow"));
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(m_browser);
        m_browser->setOpenExternalLinks(true);
        resize(640, 560);
        connect(m_browser, &QTextBrowser::sourceChanged, this,
                [this] { setWindowTitle(m_browser->documentTitle()); });
    }
    void Show(const QUrl &url)
    {
        m_browser->setSource(url);
        setWindowTitle(m_browser->documentTitle());
        show();
        raise();
        activateWindow();
    }

private:
    QTextBrowser *m_browser;
};

std::vector<QPointer<HelpWindow>> &OpenHelpWindows()
{
    static std::vector<QPointer<HelpWindow>> windows;
    return windows;
}

void ShowInHelpWindow(const QUrl &url)
{
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return;
    auto &windows = OpenHelpWindows();
    std::erase_if(windows, [](const QPointer<HelpWindow> &w) { return w.isNull(); });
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
    const bool showing = MainWindowShowing && MainWindowShowing();
    if (showing && !QFileInfo::exists(m_helpFile))
        ShowErrorBox(FormatUiText(UIString(93), {m_helpFile}));
}

void HelpSystem::ShowHelpTopic(const QString &Topic)
{
    AppOnHelp();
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
    if (!QFileInfo::exists(m_helpFile))
        return;
    for (const QPointer<HelpWindow> &window : OpenHelpWindows())
        if (window)
            window->close();
    OpenHelpWindows().clear();
}

void ShowHelpTopic(const QString &Topic)
{
    HelpSystem::Instance().ShowHelpTopic(Topic);
}
