/*
 * Runs a reader thread that fills column chunks through the ReadChunk callback and hands them to
 * the owner through a queue guarded by m_mutex. ReadOne waits while m_chunksAhead chunks are
 * ready, fills one under m_reading, queues it, and then either prepares the next chunk or calls
 * Finish. Take empties the queue and wakes the reader. Run catches a failure and records its
 * message after any complete rows read before it are queued. The destructor sets m_stop and joins,
 * so the callback has to honour stop.
 */
#include "platform/background_rows.h"

#include "platform/recordset.h"

#include <algorithm>

// A chunksAhead of 0 is raised to 1; otherwise the reader's wait predicate, m_ready.size() < 0,
// could never hold.
BackgroundRows::BackgroundRows(size_t columns, size_t chunksAhead, ReadChunk read)
    : m_columns(columns), m_chunksAhead(std::max<size_t>(chunksAhead, 1)), m_read(std::move(read)),
      m_thread([this] { Run(); })
{
}

BackgroundRows::~BackgroundRows()
{
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_changed.notify_all();
    m_thread.join();
}

void BackgroundRows::Run()
{
    try {
        while (ReadOne()) {
        }
    } catch (const std::exception &error) {
        // An FscError passes on its own message; any other std::exception passes on its what()
        // text.
        const auto *known = dynamic_cast<const FscError *>(&error);
        Finish(known ? known->message() : QString::fromLocal8Bit(error.what()));
    } catch (...) {
        Finish(QStringLiteral("The rows could not be read."));
    }
}

bool BackgroundRows::ReadOne()
{
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_stop || m_ready.size() < m_chunksAhead; });
        if (m_stop)
            return false;
    }
    // m_nextChunk is only touched on the reader thread, so it is moved out without the lock. On
    // the first call it is empty, and resize gives one default column per field.
    ColumnStore chunk = std::move(m_nextChunk);
    chunk.resize(m_columns);
    bool more = false;
    try {
        // Holding m_reading while the chunk fills is what lets Pause keep the reader between
        // chunks.
        std::lock_guard reading(m_reading);
        more = m_read(chunk, m_stop);
    } catch (...) {
        // The rows before a failure are handed on; the failure follows them.
        const size_t rows = chunk.empty() ? 0 : chunk.front().size();
        // A chunk is queued only if every column has the same row count, so the owner never sees a
        // partly written row.
        const bool whole = std::all_of(chunk.begin(), chunk.end(),
                                       [rows](const StoredColumn &c) { return c.size() == rows; });
        if (rows > 0 && whole) {
            std::lock_guard lock(m_mutex);
            m_ready.push_back(std::move(chunk));
        }
        throw;
    }
    if (more)
        PrepareNextChunk(chunk);
    {
        std::lock_guard lock(m_mutex);
        // A last chunk that read no rows is dropped rather than queued.
        if (!chunk.empty() && !chunk.front().empty())
            m_ready.push_back(std::move(chunk));
    }
    if (!more)
        Finish(std::nullopt);
    else
        m_changed.notify_all();
    return more;
}

// Chunks of a result are much alike: the next one takes the room this one
// filled, so that its columns are not moved as they grow.
void BackgroundRows::PrepareNextChunk(const ColumnStore &chunk)
{
    m_nextChunk.clear();
    for (const StoredColumn &column : chunk)
        m_nextChunk.push_back(column.EmptyLike());
}

void BackgroundRows::Finish(std::optional<QString> failure)
{
    {
        std::lock_guard lock(m_mutex);
        m_readEnded = true;
        m_failure = std::move(failure);
    }
    m_changed.notify_all();
}

std::vector<ColumnStore> BackgroundRows::Take(bool wait)
{
    std::vector<ColumnStore> taken;
    {
        std::unique_lock lock(m_mutex);
        if (wait)
            m_changed.wait(lock, [this] { return !m_ready.empty() || m_readEnded; });
        taken.reserve(m_ready.size());
        for (ColumnStore &chunk : m_ready)
            taken.push_back(std::move(chunk));
        m_ready.clear();
    }
    // Taking frees room in the queue, so this wakes a reader waiting in ReadOne.
    m_changed.notify_all();
    return taken;
}

bool BackgroundRows::Ended() const
{
    std::lock_guard lock(m_mutex);
    return m_readEnded && m_ready.empty();
}

bool BackgroundRows::ReadEnded() const
{
    std::lock_guard lock(m_mutex);
    return m_readEnded;
}

std::optional<QString> BackgroundRows::Failure() const
{
    std::lock_guard lock(m_mutex);
    return m_failure;
}

std::unique_lock<std::mutex> BackgroundRows::Pause()
{
    return std::unique_lock(m_reading);
}
