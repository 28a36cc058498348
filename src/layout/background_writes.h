#pragma once

#include <QString>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

class QIODevice;

// "Cannot write the page file: " and the device's reason.
QString PageFileWriteError(const QIODevice &device);
// Write all size bytes at the device's position, and hand a file's buffer to
// the system. A write cut short (a disk that fills up midway) is taken up
// again, so that a failure leaves the system's reason in the device's
// errorString, not "Unknown error".
bool WriteWhole(QIODevice &device, const char *data, int64_t size);
bool FlushWhole(QIODevice &device);

// Writes buffers to a device in the order they were queued, on a thread of
// its own, so that the thread making the bytes pays no system call for them.
// Nobody else may touch the device while writes are queued: a reader drains
// first. The first failed write is raised on the queuing thread at its next
// Queue or Drain, as "Cannot write the page file: ..."; nothing is written
// after it.
class BackgroundWrites
{
public:
    // The device must outlive this.
    explicit BackgroundWrites(QIODevice &device);
    // Writes what is still queued (a failure goes unreported), then the thread ends.
    ~BackgroundWrites();
    BackgroundWrites(const BackgroundWrites &) = delete;
    BackgroundWrites &operator=(const BackgroundWrites &) = delete;

    // Queues size bytes for offset; waits while the writer is this far behind,
    // so memory stays flat however fast bytes come.
    void Queue(int64_t offset, std::shared_ptr<const char> bytes, int64_t size);
    // Returns once every queued write reached the device.
    void Drain();

    static constexpr size_t MaxWrites = 64;
    static constexpr int64_t MaxBytes = 16 << 20;
    // An idle writer is woken for a few buffers at once: a wake-up costs
    // both threads more than writing a small page.
    static constexpr size_t WakeAfterWrites = 16;

private:
    struct Write
    {
        int64_t Offset = 0;
        std::shared_ptr<const char> Bytes;
        int64_t Size = 0;
    };
    void Run();
    // Writes the first queued write with the lock let go meanwhile.
    void WriteFirst(std::unique_lock<std::mutex> &lock);
    bool WriteOut(const Write &write);
    bool Full() const { return m_writes.size() >= MaxWrites || m_queuedBytes >= MaxBytes; }
    bool WriterNeeded() const;
    void WaitForWriter(std::unique_lock<std::mutex> &lock, bool (BackgroundWrites::*done)() const);
    bool HasRoom() const { return !Full(); }
    bool AllWritten() const { return m_writes.empty() && !m_writing; }
    void RaiseFailure() const;

    QIODevice &m_device;
    std::mutex m_mutex;
    std::condition_variable m_wakeWriter;
    std::condition_variable m_wakeGiver;
    std::deque<Write> m_writes;
    int64_t m_queuedBytes = 0;
    bool m_writing = false; // the writer holds a write taken from the queue
    bool m_writerWaits = false;
    bool m_giverWaits = false;
    bool m_stopping = false;
    QString m_failure;
    std::thread m_thread; // last: starts once everything above is set up
};
