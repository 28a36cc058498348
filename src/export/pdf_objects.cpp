/*
 * Callers take numbers from Reserve and hand bodies to Object or Stream, which queue them for one
 * worker thread; the worker deflates stream data, writes each object through Put and records where
 * it began. The queue is bounded, so Queue blocks while the worker is behind. A worker exception
 * is stored, the queue is emptied, and the caller's next Queue or Finish throws it. Finish must
 * come last: it joins the worker and only then builds the cross-reference table from the recorded
 * offsets.
 */
#include "export/pdf_objects.h"

#include "export/export_file.h"
#include "platform/errors.h"

#include <QString>
#include <charconv>
#include <cmath>
#include <libdeflate.h>
#include <memory>

namespace {
// Fast compression: most of a report's PDF is page content, written once.
constexpr int DeflateLevel = 1;
// Objects the caller may be ahead of the writing thread: a few pages.
constexpr size_t QueuedJobs = 4;

// Deleter for the unique_ptr in Work, so the compressor is freed on every way out of the worker,
// including the catch path.
struct FreeCompressor
{
    void operator()(libdeflate_compressor *c) const { libdeflate_free_compressor(c); }
};
} // namespace

PdfObjectWriter::PdfObjectWriter(ExportFile &out) : m_out(out)
{
    // Written before the worker exists, so it needs no lock, and every object's recorded offset
    // already counts these bytes.
    Put("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n");
    m_worker = std::thread([this] { Work(); });
}

PdfObjectWriter::~PdfObjectWriter()
{
    {
        const std::lock_guard lock(m_mutex);
        // Dropping queued jobs means a writer destroyed without Finish, for example while an
        // exception unwinds, stops after the job in hand instead of writing the rest.
        m_closing = true;
        m_jobs.clear();
    }
    m_changed.notify_all();
    // Finish has already joined the worker when it ran, so the thread may no longer be joinable
    // here.
    if (m_worker.joinable())
        m_worker.join();
}

int PdfObjectWriter::Reserve()
{
    // Numbers start at 1 because entry 0 of the cross-reference table is the free-list head;
    // m_reserved is not guarded by the mutex.
    return ++m_reserved;
}

void PdfObjectWriter::Object(int number, std::string body)
{
    Queue({number, false, std::move(body), {}});
}

void PdfObjectWriter::Stream(int number, std::string data, std::string extra)
{
    Queue({number, true, std::move(data), std::move(extra)});
}

void PdfObjectWriter::RethrowFailure()
{
    if (m_failure)
        std::rethrow_exception(m_failure);
}

void PdfObjectWriter::Queue(Job job)
{
    std::unique_lock lock(m_mutex);
    // The job being written counts against the bound. With three jobs queued and one busy, 3 + 1
    // is not below 4, so the caller waits for the worker; a stored failure also ends the wait, so
    // the caller cannot wait forever.
    m_changed.wait(lock, [&] { return m_jobs.size() + m_busy < QueuedJobs || m_failure; });
    RethrowFailure();
    m_jobs.push_back(std::move(job));
    lock.unlock();
    m_changed.notify_all();
}

void PdfObjectWriter::Work()
{
    const std::unique_ptr<libdeflate_compressor, FreeCompressor> compressor(
        libdeflate_alloc_compressor(DeflateLevel));
    for (;;) {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return !m_jobs.empty() || m_closing; });
        // Returns only on an empty queue, so after Finish sets m_closing the jobs still queued are
        // written first.
        if (m_jobs.empty())
            return;
        Job job = std::move(m_jobs.front());
        m_jobs.pop_front();
        // The popped job still counts in Queue's bound while it is written outside the lock.
        m_busy = 1;
        lock.unlock();
        try {
            if (job.stream) {
                // A failed allocation matters only when a stream needs it, so plain objects are
                // written even then.
                if (compressor == nullptr)
                    throw FscError(QStringLiteral("Out of memory."));
                // The buffer is sized to the library's worst case, so compression cannot run out
                // of room; m_deflated is reused from stream to stream.
                const size_t bound =
                    libdeflate_zlib_compress_bound(compressor.get(), job.data.size());
                m_deflated.resize(bound);
                const size_t size = libdeflate_zlib_compress(
                    compressor.get(), job.data.data(), job.data.size(), m_deflated.data(), bound);
                m_deflated.resize(size);
            }
            Write(job);
        } catch (...) {
            lock.lock();
            // Storing the failure, emptying the queue and waking everyone under the lock lets a
            // waiting Queue call throw at once; the worker then ends.
            m_failure = std::current_exception();
            m_jobs.clear();
            m_changed.notify_all();
            return;
        }
        lock.lock();
        m_busy = 0;
        lock.unlock();
        m_changed.notify_all();
    }
}

void PdfObjectWriter::Put(std::string_view bytes)
{
    m_out.Write(bytes.data(), static_cast<qint64>(bytes.size()));
    // Offsets are counted only here, so bytes written to m_out any other way would shift every
    // later offset.
    m_offset += static_cast<qint64>(bytes.size());
}

void PdfObjectWriter::Write(const Job &job)
{
    // Objects may arrive in any order. Writing object 5 first grows the table to five entries and
    // sets index 4; entries 0 to 3 stay -1 until their objects come.
    if (m_offsets.size() < static_cast<size_t>(job.number))
        m_offsets.resize(static_cast<size_t>(job.number), -1);
    m_offsets[static_cast<size_t>(job.number - 1)] = m_offset;
    std::string head;
    AppendNumber(head, job.number);
    head += " 0 obj\n";
    if (!job.stream) {
        Put(head);
        Put(job.data);
        Put("\nendobj\n");
        return;
    }
    head += "<< /Filter /FlateDecode /Length ";
    // The Length is the deflated size, which is why Work compresses before Write builds the head.
    AppendNumber(head, static_cast<int>(m_deflated.size()));
    head += ' ';
    head += job.extra;
    head += " >>\nstream\n";
    Put(head);
    Put(m_deflated);
    Put("\nendstream\nendobj\n");
}

void PdfObjectWriter::Finish(int root, int info)
{
    {
        std::unique_lock lock(m_mutex);
        m_closing = true;
    }
    m_changed.notify_all();
    m_worker.join();
    RethrowFailure();
    // Pads the table to the reserved count, so a number reserved but never written shows as -1 and
    // is refused below.
    m_offsets.resize(static_cast<size_t>(m_reserved), -1);
    const qint64 xrefAt = m_offset;
    std::string xref = "xref\n0 ";
    AppendNumber(xref, m_reserved + 1);
    // Size is the reserved count plus one, counting this free entry 0.
    xref += "\n0000000000 65535 f \n";
    char entry[32];
    for (const qint64 offset : m_offsets) {
        if (offset < 0)
            throw FscError(QStringLiteral("The PDF writer left an object out."));
        // Each entry is 20 bytes: offset 1234 gives "0000001234 00000 n " and a newline.
        std::snprintf(entry, sizeof entry, "%010lld 00000 n \n", static_cast<long long>(offset));
        xref += entry;
    }
    xref += "trailer\n<< /Size ";
    AppendNumber(xref, m_reserved + 1);
    xref += " /Root ";
    AppendNumber(xref, root);
    xref += " 0 R /Info ";
    AppendNumber(xref, info);
    // startxref holds the offset of the "xref" keyword, taken before Put advanced m_offset.
    xref += " 0 R >>\nstartxref\n" + std::to_string(xrefAt) + "\n%%EOF\n";
    Put(xref);
}

void AppendNumber(std::string &out, int value)
{
    char buffer[16];
    // Sixteen characters hold any int, sign included.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, static_cast<size_t>(result.ptr - buffer));
}

void AppendNumber(std::string &out, double value)
{
    // 12.3456 rounds to 12.346 and prints as such; 2.5004 rounds to 2.5, prints "2.500" and is
    // trimmed to "2.5"; 3.0004 rounds to 3 and takes the integer path.
    const double rounded = std::round(value * 1000.0) / 1000.0;
    // The magnitude limit keeps the int cast in range.
    if (rounded == std::floor(rounded) && std::abs(rounded) < 1e9) {
        AppendNumber(out, static_cast<int>(rounded));
        return;
    }
    char buffer[32];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, rounded, std::chars_format::fixed, 3);
    const char *end = result.ptr;
    // Whole values already left through the integer path, so trimming stops at a nonzero decimal:
    // 0.1 prints "0.100" and becomes "0.1".
    while (end > buffer && end[-1] == '0')
        --end;
    out.append(buffer, static_cast<size_t>(end - buffer));
}
