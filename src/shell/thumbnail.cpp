#include "shell/thumbnail.h"

#include "data/path_resolution.h"
#include "model/enums.h"
#include "model/trozedazi.h"
#include "platform/errors.h"
#include "shell/connection_step.h"
#include "shell/process_state.h"
#include "shell/report_session.h"
#include "ui/prompt.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QSaveFile>
#include <QTemporaryDir>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <optional>
#include <thread>
#include <unistd.h>

namespace {

const QLatin1String ThumbnailOption("--thumbnail");
constexpr int LargestSize = 4096;

// Ends the process when the thumbnail takes too long, whatever the engine is
// waiting for, after removing the private folder that holds the page store.
class Watchdog
{
public:
    Watchdog(std::chrono::seconds limit, std::string privateFolder)
        : m_thread([this, limit, folder = std::move(privateFolder)] {
              std::unique_lock lock(m_mutex);
              if (m_done.wait_for(lock, limit, [this] { return m_finished; }))
                  return;
              std::error_code ignored;
              std::filesystem::remove_all(folder, ignored);
              _exit(1);
          })
    {
    }
    ~Watchdog()
    {
        {
            std::lock_guard lock(m_mutex);
            m_finished = true;
        }
        m_done.notify_one();
        m_thread.join();
    }
    Watchdog(const Watchdog &) = delete;
    Watchdog &operator=(const Watchdog &) = delete;

private:
    std::mutex m_mutex;
    std::condition_variable m_done;
    bool m_finished = false;
    std::thread m_thread; // last: it starts once the others exist
};

// A database is thumbnailed only when it is a file in the template's folder:
// a server could keep the file manager waiting, or ask for a password. The
// file's full name, since the file manager's current folder is anybody's.
std::optional<QString> DatabaseFileBesideTemplate(const TROZedazi &report)
{
    const QString name = report.DBName().trimmed();
    if (name.isEmpty())
        return std::nullopt;
    const QFileInfo data(ResolveFilePath(name, report.TemplateFileName));
    const QFileInfo templ(report.TemplateFileName);
    if (!data.isFile() || data.absolutePath() != templ.absolutePath())
        return std::nullopt;
    return data.absoluteFilePath();
}

// Every prompt is refused: nobody is there to answer it.
int RefusePrompt(const PromptRequest &request)
{
    return request.Buttons == PromptButtons::Ok ? PromptResult::Ok : PromptResult::Cancel;
}

bool ParseSize(const QString &text, int &size)
{
    bool ok = false;
    size = text.toInt(&ok);
    return ok && size > 0 && size <= LargestSize;
}

void DropQtMessages(QtMsgType, const QMessageLogContext &, const QString &)
{
}

bool WritePng(const QImage &image, const QString &fileName)
{
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (!image.save(&file, "PNG"))
        return false;
    return file.commit();
}

} // namespace

bool IsThumbnailRequest(const QStringList &arguments)
{
    return arguments.size() > 1 && arguments[1] == ThumbnailOption;
}

QImage DrawFirstPage(const QString &FileName)
{
    TROZedazi report;
    ProcessState state;
    state.CurrentFileName = QFileInfo(FileName).absoluteFilePath();
    ReportSession session(report, state);
    InstallConnectionStep(session, state);

    ReportSession::Hooks &hooks = session.SessionHooks();
    const auto openDatabase = hooks.OpenReportRecordSet;
    hooks.OpenReportRecordSet = [openDatabase](TROZedazi &r) {
        const auto database = DatabaseFileBesideTemplate(r);
        if (!database)
            throw FscError(QStringLiteral("The report's data is not a file beside it."));
        r.SetDBName(*database);
        return openDatabase(r);
    };

    QImage page;
    const auto drawPageOne = [&report, &page] {
        const int formattingPage = report.CurrentPage;
        report.CurrentPage = 1;
        page = QImage(report.PageW, report.PageH, QImage::Format_RGB32);
        report.DrawPage(false, false, 1, 100, &page, nullptr, nullptr);
        report.CurrentPage = formattingPage;
    };
    QElapsedTimer clock;
    clock.start();
    // Called as each page after the first begins: page 1 is complete then.
    hooks.ProcessEvents = [&] {
        if (page.isNull())
            drawPageOne();
        if (clock.elapsed() > ThumbnailFormattingBudget.count())
            state.KeepRunning = false;
    };
    // A report formatted to its end is drawn again, with its page count filled in.
    hooks.AfterFormatting = [&] {
        if (report.PageCount > 0)
            drawPageOne();
    };

    session.LoadAndFormatReport();
    session.CloseReport(true);
    if (page.isNull())
        throw FscError(QStringLiteral("The report has no page to show."));
    return page;
}

QImage ScaledThumbnail(const QImage &Page, int Size)
{
    return Page.scaled(Size, Size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

int RunThumbnailer(int argc, char **argv, const QStringList &arguments)
{
    // File managers read nothing from a thumbnailer but its PNG, so even the
    // window system's start-up notes are dropped; and thumbnails are drawn
    // off-screen whatever display the file manager has.
    qInstallMessageHandler(DropQtMessages);
    std::freopen("/dev/null", "w", stderr);
    std::freopen("/dev/null", "w", stdout);
    int size = 0;
    if (arguments.size() != 5 || !ParseSize(arguments[2], size))
        return 1;
    // The page store, and whatever the window system keeps at run time, go to
    // a private folder that is removed at the end.
    QTemporaryDir privateFolder;
    if (!privateFolder.isValid())
        return 1;
    qputenv("TMPDIR", QFile::encodeName(privateFolder.path()));
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR"))
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(privateFolder.path()));
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const Watchdog watchdog(ThumbnailTimeLimit,
                            QFile::encodeName(privateFolder.path()).toStdString());
    const ScopedPromptHandler refuse(RefusePrompt);
    try {
        const QImage page = DrawFirstPage(arguments[3]);
        return WritePng(ScaledThumbnail(page, size), arguments[4]) ? 0 : 1;
    } catch (...) {
        return 1;
    }
}
