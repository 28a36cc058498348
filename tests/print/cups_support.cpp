/*
 * Runs a private CUPS scheduler for the print tests through the cups_server.sh script and reads
 * back what it did. The constructor asks the script whether the tools exist, starts the scheduler
 * on a free loopback port, and points the environment and libcups at it. AddQueue and the
 * destructor call the same script with the scheduler's folder. OutputFiles polls a queue's output
 * folder for PDFs, and LastJobAttributes polls libcups for the newest completed job, then fetches
 * its attributes over IPP. RunFscview and the pdfinfo/pdftotext wrappers run programs and return
 * their text.
 */
#include "cups_support.h"

#include "support/free_port.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>
#include <arpa/inet.h>
#include <cups/cups.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

const QString Script = QStringLiteral(FSC_SOURCE_DIR "/tests/print/cups_server.sh");

bool RunScript(const QStringList &arguments, QString *error = nullptr)
{
    QProcess script;
    script.start(QStringLiteral("bash"), QStringList{Script} + arguments);
    // Success needs all three: the script ends within 60 s, exits normally and returns code 0.
    // Standard error is copied into the error text only on failure.
    const bool ok = script.waitForFinished(60000) && script.exitStatus() == QProcess::NormalExit &&
                    script.exitCode() == 0;
    if (!ok && error)
        *error = QString::fromLocal8Bit(script.readAllStandardError());
    return ok;
}

QString RunTool(const QString &program, const QStringList &arguments)
{
    // The exit status is ignored. If the tool is missing or fails, the result is whatever it
    // wrote, possibly an empty string.
    QProcess tool;
    tool.start(program, arguments);
    tool.waitForFinished(60000);
    return QString::fromUtf8(tool.readAllStandardOutput());
}

} // namespace

PrivateCups::PrivateCups()
{
    // On this early return m_running stays false, so fixtures skip with this message.
    if (!RunScript({QStringLiteral("available")})) {
        m_error = QStringLiteral("cupsd, cups-pdf or a writable /etc/cups is missing "
                                 "(scripts/install-deps installs them)");
        return;
    }
    // Another test process may take the same free port between asking and binding.
    for (int attempt = 0; attempt < 3 && !m_running; ++attempt) {
        m_port = FreePort();
        m_running =
            RunScript({QStringLiteral("start"), m_dir.path(), QString::number(m_port)}, &m_error);
    }
    if (m_running) {
        // cupsSetServer points this process's libcups calls at the scheduler, and the environment
        // variable also reaches processes started afterwards.
        qputenv("CUPS_SERVER", Server().toUtf8());
        cupsSetServer(Server().toUtf8().constData());
    }
}

PrivateCups::~PrivateCups()
{
    // Stop is requested even when start never succeeded, and its result is ignored.
    RunScript({QStringLiteral("stop"), m_dir.path()});
}

QString PrivateCups::Server() const
{
    // Before a successful start, m_port is 0.
    return QStringLiteral("127.0.0.1:%1").arg(m_port);
}

bool PrivateCups::AddQueue(const QString &name, const QString &ppd)
{
    return RunScript({QStringLiteral("queue"), m_dir.path(), QString::number(m_port), name, ppd},
                     &m_error);
}

QStringList PrivateCups::OutputFiles(const QString &queue, int timeoutMs) const
{
    const QDir out(m_dir.filePath(QStringLiteral("out/") + queue));
    QElapsedTimer clock;
    clock.start();
    QStringList files;
    // The loop checks at least once even with a zero time-out. It returns the first non-empty
    // listing as full paths, or an empty list when time runs out.
    do {
        files = out.entryList({QStringLiteral("*.pdf")}, QDir::Files);
        if (!files.isEmpty())
            break;
        QThread::msleep(100);
    } while (clock.elapsed() < timeoutMs);
    for (QString &file : files)
        file = out.filePath(file);
    return files;
}

QMap<QString, QString> PrivateCups::LastJobAttributes(const QString &queue, int timeoutMs) const
{
    QElapsedTimer clock;
    clock.start();
    int jobId = 0;
    do {
        cups_job_t *jobs = nullptr;
        // A myjobs argument of 0 lists every user's jobs, completed ones only. Job ids grow, so
        // the highest id is the newest job.
        const int count = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, queue.toUtf8().constData(), 0,
                                       CUPS_WHICHJOBS_COMPLETED);
        for (int i = 0; i < count; ++i)
            jobId = std::max(jobId, jobs[i].id);
        cupsFreeJobs(count, jobs);
        if (jobId > 0)
            break;
        QThread::msleep(100);
    } while (clock.elapsed() < timeoutMs);
    QMap<QString, QString> attributes;
    // With no completed job in time the map stays empty, so lookups on it give empty strings.
    if (jobId == 0)
        return attributes;
    ipp_t *request = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
    const QByteArray uri = QStringLiteral("ipp://%1/jobs/%2").arg(Server()).arg(jobId).toUtf8();
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, uri.constData());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr,
                 "all");
    // The job's name is private to its owner.
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
                 cupsUser());
    // cupsDoRequest consumes the request. A null response leaves the map empty because the loop
    // finds no first attribute.
    ipp_t *response = cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/");
    for (ipp_attribute_t *a = ippFirstAttribute(response); a; a = ippNextAttribute(response)) {
        // Attributes without a name are group separators and carry no value.
        if (!ippGetName(a))
            continue;
        char value[1024];
        // Values longer than the buffer are cut at 1023 bytes; multiple values come back joined
        // into one string.
        ippAttributeString(a, value, sizeof value);
        attributes.insert(QString::fromUtf8(ippGetName(a)), QString::fromUtf8(value));
    }
    ippDelete(response);
    return attributes;
}

int PrivateCups::FreePort()
{
    // A static member so that fixtures without a scheduler can also ask for an unused port.
    return ::FreePort();
}

ProgramRun RunFscview(const QString &server, const QString &folder, const QStringList &arguments)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The offscreen platform lets the program run without a display.
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.insert("CUPS_SERVER", server);
    environment.insert("HOME", folder);
    // The program's temporary files land in the work folder, which is removed with its
    // QTemporaryDir.
    environment.insert("TMPDIR", folder);
    QProcess program;
    program.setProcessEnvironment(environment);
    program.setWorkingDirectory(folder);
    program.start(FSC_BINARY_DIR "/fscview", arguments);
    // After two minutes the run counts as hung and reports -1 with its own message instead of the
    // program's output.
    if (!program.waitForFinished(120000))
        return {-1, QStringLiteral("the program did not end by itself")};
    return {program.exitCode(), QString::fromLocal8Bit(program.readAllStandardError())};
}

int PdfPageCount(const QString &pdf)
{
    const QRegularExpression pages(QStringLiteral("Pages:\\s+(\\d+)"));
    // When pdfinfo prints nothing usable, the empty capture converts to 0 pages.
    return pages.match(RunTool(QStringLiteral("pdfinfo"), {pdf})).captured(1).toInt();
}

QString PdfPageSize(const QString &pdf)
{
    // From a line such as "Page size: 612 x 792 pts (letter)" this keeps "612 x 792".
    const QRegularExpression size(QStringLiteral("Page size:\\s+([0-9.]+ x [0-9.]+) pts"));
    return size.match(RunTool(QStringLiteral("pdfinfo"), {pdf})).captured(1);
}

QString PdfText(const QString &pdf)
{
    // -layout keeps each printed line's columns on one text line, and "-" sends the text to
    // standard output.
    return RunTool(QStringLiteral("pdftotext"),
                   {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
}
