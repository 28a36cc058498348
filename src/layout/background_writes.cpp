#include "layout/background_writes.h"

#include "platform/errors.h"

#include <QFileDevice>
#include <QIODevice>

BackgroundWrites::BackgroundWrites(QIODevice &device)
    : m_device(device), m_thread([this] { Run(); })
{
}

BackgroundWrites::~BackgroundWrites()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wakeWriter.notify_one();
    m_thread.join();
}

void BackgroundWrites::Queue(int64_t offset, std::shared_ptr<const char> bytes, int64_t size)
{
    if (size <= 0)
        return;
    std::unique_lock lock(m_mutex);
    RaiseFailure();
    if (Full())
        WaitForWriter(lock, &BackgroundWrites::HasRoom);
    m_writes.push_back({offset, std::move(bytes), size});
    m_queuedBytes += size;
    if (m_writerWaits && WriterNeeded())
        m_wakeWriter.notify_one();
}

void BackgroundWrites::Drain()
{
    std::unique_lock lock(m_mutex);
    if (!AllWritten())
        WaitForWriter(lock, &BackgroundWrites::AllWritten);
    RaiseFailure();
}

// A failure empties the queue, so whatever the giver waits for comes then too.
void BackgroundWrites::WaitForWriter(std::unique_lock<std::mutex> &lock,
                                     bool (BackgroundWrites::*done)() const)
{
    m_giverWaits = true;
    if (m_writerWaits)
        m_wakeWriter.notify_one();
    m_wakeGiver.wait(lock, [&] { return (this->*done)(); });
    m_giverWaits = false;
    RaiseFailure();
}

bool BackgroundWrites::WriterNeeded() const
{
    return m_stopping || m_writes.size() >= WakeAfterWrites || (m_giverWaits && !m_writes.empty());
}

void BackgroundWrites::RaiseFailure() const
{
    if (!m_failure.isEmpty())
        throw EngineError(m_failure);
}

// Once woken, the writer goes on until the queue is empty. It waits to be
// woken even when it starts late and finds writes already queued, so pages
// go out in batches however the threads were scheduled.
void BackgroundWrites::Run()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_writerWaits = true;
        m_wakeWriter.wait(lock, [&] { return WriterNeeded(); });
        m_writerWaits = false;
        while (!m_writes.empty())
            WriteFirst(lock);
        if (m_stopping)
            return;
    }
}

void BackgroundWrites::WriteFirst(std::unique_lock<std::mutex> &lock)
{
    Write write = std::move(m_writes.front());
    m_writes.pop_front();
    m_queuedBytes -= write.Size;
    m_writing = true;
    lock.unlock();
    const bool written = WriteOut(write);
    write.Bytes.reset(); // the room goes back without the lock held
    lock.lock();
    m_writing = false;
    if (!written) {
        m_writes.clear();
        m_queuedBytes = 0;
    }
    if (m_giverWaits)
        m_wakeGiver.notify_one();
}

// Called without the lock: after a failure nothing more is queued.
bool BackgroundWrites::WriteOut(const Write &write)
{
    if (m_device.seek(write.Offset) && WriteWhole(m_device, write.Bytes.get(), write.Size) &&
        FlushWhole(m_device))
        return true;
    const QString failure = PageFileWriteError(m_device);
    std::lock_guard lock(m_mutex);
    m_failure = failure;
    return false;
}

namespace {
// A file's buffer that reached the disk only in part leaves no reason; the
// next try meets the full disk at once and gives it.
void LearnWhyWritingFailed(QIODevice &device)
{
    if (auto *file = qobject_cast<QFileDevice *>(&device))
        file->flush();
}
} // namespace

bool WriteWhole(QIODevice &device, const char *data, int64_t size)
{
    while (size > 0) {
        const qint64 written = device.write(data, size);
        if (written <= 0) {
            LearnWhyWritingFailed(device);
            return false;
        }
        data += written;
        size -= written;
    }
    return true;
}

bool FlushWhole(QIODevice &device)
{
    auto *file = qobject_cast<QFileDevice *>(&device);
    if (!file || file->flush())
        return true;
    LearnWhyWritingFailed(device);
    return false;
}

QString PageFileWriteError(const QIODevice &device)
{
    QString reason = device.errorString();
    if (reason.isEmpty())
        reason = QStringLiteral("write failed");
    return QStringLiteral("Cannot write the page file: %1").arg(reason);
}
