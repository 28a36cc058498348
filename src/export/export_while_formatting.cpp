#include "export/export_while_formatting.h"

#include "export/workbook_writer.h"
#include "layout/pagestore.h"
#include "layout/reportstore.h"
#include "layout/stored_texts.h"
#include "model/trozedazi.h"
#include "platform/errors.h"
#include "platform/output_file.h"

#include <condition_variable>
#include <deque>
#include <limits>
#include <mutex>
#include <optional>

// Pages on their way from the formatting thread to the export thread. The
// formatting waits while the export is this far behind, so memory stays
// flat however long the report. An idle export thread is woken for a few
// pages at once: a wake-up costs both threads more than a small page.
class FinishedPageQueue
{
public:
    static constexpr size_t MaxPages = 64;
    static constexpr int64_t MaxBytes = 16 << 20;
    static constexpr size_t WakeAfterPages = 16;

    // Waits while the queue is full and pages are still taken; a page that
    // nobody will take is dropped.
    void Push(FinishedPage &&page)
    {
        std::unique_lock lock(m_mutex);
        if (Full() && !m_abandoned && !m_closed) {
            m_giverWaits = true;
            m_roomMade.wait(lock, [&] { return m_abandoned || m_closed || !Full(); });
            m_giverWaits = false;
        }
        if (m_abandoned || m_closed)
            return;
        m_bytes += page.Size;
        m_pages.push_back(std::move(page));
        if (m_takerWaits && Worth())
            m_pageAdded.notify_one();
    }

    // The next page; none once the queue was closed and ran empty, or abandoned.
    std::optional<FinishedPage> Pop()
    {
        std::unique_lock lock(m_mutex);
        if (m_pages.empty() && !m_abandoned && !m_closed) {
            m_takerWaits = true;
            m_pageAdded.wait(lock, [&] { return m_abandoned || m_closed || Worth(); });
            m_takerWaits = false;
        }
        if (m_abandoned || m_pages.empty())
            return std::nullopt;
        FinishedPage page = std::move(m_pages.front());
        m_pages.pop_front();
        m_bytes -= page.Size;
        if (m_giverWaits)
            m_roomMade.notify_one();
        return page;
    }

    // No more pages will come; those held are still taken.
    void Close()
    {
        std::lock_guard lock(m_mutex);
        m_closed = true;
        m_pageAdded.notify_all();
        m_roomMade.notify_all();
    }

    // No more pages will be taken: those held are dropped, and nobody waits.
    void Abandon()
    {
        std::lock_guard lock(m_mutex);
        m_abandoned = true;
        m_pages.clear();
        m_bytes = 0;
        m_pageAdded.notify_all();
        m_roomMade.notify_all();
    }

private:
    bool Full() const { return m_pages.size() >= MaxPages || m_bytes >= MaxBytes; }
    // Whether the pages held are worth waking the taker for: a few, or all
    // the giver may hand over before it waits itself.
    bool Worth() const { return m_pages.size() >= WakeAfterPages || Full(); }

    std::mutex m_mutex;
    std::condition_variable m_pageAdded;
    std::condition_variable m_roomMade;
    std::deque<FinishedPage> m_pages;
    int64_t m_bytes = 0;
    bool m_takerWaits = false;
    bool m_giverWaits = false;
    bool m_closed = false;
    bool m_abandoned = false;
};

namespace {
// The writer is made before the page count is known: a workbook is then
// written as that of a long report, and one that turns out short is
// written again.
constexpr int ManyPages = std::numeric_limits<int>::max();
} // namespace

bool ExportWhileFormatting::Suits(int type)
{
    return type == ExportType::Text || type == ExportType::Spreadsheet ||
           type == ExportType::Workbook;
}

ExportWhileFormatting::ExportWhileFormatting(const QString &fileName, int type,
                                             const ExportOptions &options)
    : m_fileName(fileName), m_type(type), m_options(options)
{
}

ExportWhileFormatting::~ExportWhileFormatting()
{
    if (m_queue)
        m_queue->Abandon();
    Stop();
    Drop();
}

void ExportWhileFormatting::Attach(TROZedazi &report)
{
    PageStore *store = StoreOf(report);
    if (m_queue || !store || !store->IsWritable() || store->PagesWritten() != 0)
        return;
    try {
        m_writer = DocumentWriterFor(report, m_fileName, m_type, m_options, ManyPages);
        if (m_writer->WantsGraphics()) {
            Drop();
            return;
        }
        if (!m_writer->WritesOwnFile()) {
            m_file = std::make_unique<OutputFile>(m_fileName);
            if (m_file->inPlace() || !m_file->open()) {
                Drop();
                return;
            }
        }
    } catch (const FscError &) {
        // The export after formatting meets the same problem and tells it.
        Drop();
        return;
    }
    m_variant = store->RecordVariant();
    m_scale = ScaleForReading(*store);
    m_queue = std::make_shared<FinishedPageQueue>();
    store->SetPageSink([queue = m_queue](FinishedPage &&page) { queue->Push(std::move(page)); });
    // This core formats, the other exports and writes the page file.
    store->WriteInBackground();
    m_thread = std::thread([this] { Consume(); });
}

bool ExportWhileFormatting::Matches(const QString &fileName, int type,
                                    const ExportOptions &options) const
{
    ExportOptions asked = options;
    asked.ExportPageStart = m_options.ExportPageStart;
    asked.ExportPageEnd = m_options.ExportPageEnd;
    return fileName == m_fileName && type == m_type && asked == m_options;
}

void ExportWhileFormatting::Consume()
{
    try {
        while (std::optional<FinishedPage> page = m_queue->Pop()) {
            if (!TakePage(*page))
                break;
        }
    } catch (...) {
        // The export after formatting runs again and meets the problem
        // itself: the user learns it as ever, and nothing the second thread
        // alone got wrong can fail the run.
        m_failed = true;
    }
    m_queue->Abandon();
}

// False when the page cannot be written now, and so no later one either.
bool ExportWhileFormatting::TakePage(const FinishedPage &page)
{
    const int cellDiff = m_options.ExportHorzCellDiff;
    if (!page.LeftEdges.empty())
        m_leftEdges = page.LeftEdges;
    if (!m_walk) {
        m_walk = std::make_unique<DocumentWalk>(*m_writer, m_options, m_file.get(),
                                                ExportColumns(m_leftEdges, cellDiff));
        m_walk->Start();
    } else if (!page.LeftEdges.empty() &&
               ExportColumns(m_leftEdges, cellDiff) != m_walk->Columns()) {
        m_gridChanged = true;
        return false;
    }
    if (page.Index != m_walk->PagesAdded() + 1)
        return false;
    StoredTextCursor cursor(page, m_variant, m_scale);
    // A page whose exported texts show the page count is final only at the end.
    if (m_walk->Entries().CollectTexts(cursor, m_walk->Columns(), page.LaterRewrites))
        return false;
    m_walk->AddCollectedPage();
    return true;
}

// Whether the pages written alongside are what the export after formatting
// would have written.
bool ExportWhileFormatting::Stands(TROZedazi &report)
{
    if (!m_walk || m_gridChanged || m_failed)
        return false;
    PageStore &store = RequireStore(report);
    if (ExportColumns(store.ReadLeftEdges(), m_options.ExportHorzCellDiff) != m_walk->Columns())
        return false;
    const int32_t rewritten = store.FirstUnexpectedlyRewrittenPage();
    if (rewritten != 0 && rewritten <= m_walk->PagesAdded())
        return false;
    if (WritesWorkbook(m_type, m_fileName) &&
        report.PageCount <= WorkbookDocumentWriter::SharedStringsUpToPages)
        return false;
    return true;
}

EncodingOutcome ExportWhileFormatting::Finish(TROZedazi &report)
{
    Stop();
    if (PageStore *store = StoreOf(report))
        store->SetPageSink(nullptr);
    m_outcome.PagesWritten = m_walk ? m_walk->PagesAdded() : 0;
    if (!Stands(report)) {
        Drop();
        return ExportDocument(report, m_fileName, m_type, m_options);
    }
    m_outcome.Kept = true;
    const int32_t pages = RequireStore(report).IndexedPageCount();
    while (m_walk->PagesAdded() < pages)
        m_walk->AddStoredPage(report);
    m_walk->Finish();
    const EncodingOutcome outcome = CommitDocument(*m_writer, m_file.get());
    m_committed = true;
    return outcome;
}

void ExportWhileFormatting::Stop()
{
    if (m_queue)
        m_queue->Close();
    if (m_thread.joinable())
        m_thread.join();
}

void ExportWhileFormatting::Drop()
{
    m_walk.reset();
    m_writer.reset();
    if (m_file && !m_committed)
        m_file->cancel();
    m_file.reset();
}
