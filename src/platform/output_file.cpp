#include "platform/output_file.h"

#include <QFileInfo>
#include <cerrno>
#ifdef __linux__
#include <fcntl.h>
#endif

OutputFile::OutputFile(const QString &fileName) : m_fileName(fileName)
{
    const QFileInfo info(fileName);
    if (info.exists() && !info.isFile() && !info.isDir())
        m_inPlace = std::make_unique<QFile>(fileName);
    else
        m_staged = std::make_unique<QSaveFile>(fileName);
}

bool OutputFile::open()
{
    return device().open(QIODevice::WriteOnly);
}

QIODevice &OutputFile::device()
{
    if (m_inPlace)
        return *m_inPlace;
    return *m_staged;
}

bool OutputFile::writeAll(const QByteArray &bytes)
{
    errno = 0;
    if (device().write(bytes) == bytes.size()) {
        StartWritebackEvery(bytes.size());
        return true;
    }
    if (errno != 0)
        m_writeError = qt_error_string(errno);
    return false;
}

// The commit waits until the whole file is on the disk. Handing what was
// written to the disk every few megabytes, without waiting, leaves that wait
// only the last of them instead of the whole file at the end of the run.
void OutputFile::StartWritebackEvery(int64_t written)
{
#ifdef __linux__
    m_sinceWriteback += written;
    if (!m_staged || m_sinceWriteback < WritebackEvery || !m_staged->flush())
        return;
    m_sinceWriteback = 0;
    ::sync_file_range(m_staged->handle(), 0, 0, SYNC_FILE_RANGE_WRITE);
#else
    (void)written;
#endif
}

bool OutputFile::commit()
{
    errno = 0;
    if (m_staged) {
        if (m_staged->commit())
            return true;
        if (errno != 0 && m_writeError.isEmpty())
            m_writeError = qt_error_string(errno);
        return false;
    }
    // A device reports a full disk only when the buffer goes out.
    const bool flushed = m_inPlace->flush();
    m_inPlace->close();
    return flushed && m_inPlace->error() == QFileDevice::NoError;
}

void OutputFile::cancel()
{
    if (m_staged)
        m_staged->cancelWriting();
    else
        m_inPlace->close();
}

QString OutputFile::errorString() const
{
    if (!m_writeError.isEmpty())
        return m_writeError;
    return m_staged ? m_staged->errorString() : m_inPlace->errorString();
}
