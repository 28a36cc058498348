#pragma once

#include "platform/ado_filter.h"

#include <QString>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

// The rest of a result read on a thread of its own while its first rows are
// already in use. The reader fills chunks of its own columns, never the ones
// being read; the owner takes finished chunks in as it needs them. A few
// chunks wait at most, so the reader waits for the owner rather than holding
// the whole result twice.
class BackgroundRows
{
public:
    // Fills a chunk (one empty column per field) with the next rows; false
    // once the rows have ended. Runs on the reader's thread and should return
    // soon after stop is set. A failed read throws RecordSetError.
    using ReadChunk = std::function<bool(ColumnStore &chunk, const std::atomic<bool> &stop)>;

    BackgroundRows(size_t columns, size_t chunksAhead, ReadChunk read);
    // Stops the reader and waits for its thread.
    ~BackgroundRows();
    BackgroundRows(const BackgroundRows &) = delete;
    BackgroundRows &operator=(const BackgroundRows &) = delete;

    // The chunks read so far, in order; with wait, waits until there is one
    // or the read has ended.
    std::vector<ColumnStore> Take(bool wait);
    // Whether the read has ended and every chunk has been taken.
    bool Ended() const;
    // Whether the reader has read its last row (chunks may still wait).
    bool ReadEnded() const;
    // The message of the failure that ended the read, once it has ended.
    std::optional<QString> Failure() const;
    // Keeps the reader between two chunks for as long as the lock is held,
    // so that the owner may use what the reader reads from.
    std::unique_lock<std::mutex> Pause();

private:
    void Run();
    bool ReadOne();
    void PrepareNextChunk(const ColumnStore &chunk);
    void Finish(std::optional<QString> failure);

    const size_t m_columns;
    const size_t m_chunksAhead;
    ReadChunk m_read;
    ColumnStore m_nextChunk; // the reader's, with room like the last chunk's
    std::atomic<bool> m_stop{false};
    std::mutex m_reading; // held by the reader while it fills a chunk
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<ColumnStore> m_ready;
    bool m_readEnded = false;
    std::optional<QString> m_failure;
    std::thread m_thread; // last: it starts once everything above is made
};
