/*
 * Manages the page file, which holds a header, then page records, then a tail of left edges and
 * page offsets. While writing, BeginPage and EndPage frame each page with a patched length.
 * EndPage also sends or flushes the pending bytes and hands the finished page to m_pageSink, and
 * WriteTail closes the file. Opening a store read-only runs CheckTail, which validates the tail
 * and keeps its lists in memory for page lookups. PageCursor reads one page's object records
 * within that page's bounds, restoring the device position for stores still being written.
 * RewriteString patches strings in place and tracks which of them were announced through
 * ExpectRewrite.
 */
#include "layout/pagestore.h"

#include "platform/errors.h"

#include <algorithm>

namespace {
// Block 2 of a header starts within the first 10000 bytes.
constexpr int32_t MaxBlock2Offset = 9999;
} // namespace

int64_t HeaderEnd(StoreReader &r)
{
    r.Seek(0);
    // Offset 0 holds where block 2 begins, and block 2 starts with its own length. So block 2 at
    // 200 with length 50 puts the end of the header at 250, where the reader is left.
    const int32_t block2 = r.ReadInt32();
    if (block2 < 4 || block2 > MaxBlock2Offset)
        ThrowInvalidFileStructure();
    r.Seek(block2);
    const int32_t length = r.ReadInt32();
    if (length < 4)
        ThrowInvalidFileStructure();
    const int64_t end = int64_t(block2) + length;
    r.Seek(end);
    return end;
}

PageStore::PageStore(std::shared_ptr<QIODevice> device, const QString &path, bool writable)
    : m_device(std::move(device)), m_path(path), m_writable(writable)
{
}

PageStore::~PageStore() = default;

std::unique_ptr<PageStore> PageStore::Create(const QString &path)
{
    auto file = std::make_shared<QFile>(path);
    // Truncate empties any file already at the path.
    if (!file->open(QIODevice::ReadWrite | QIODevice::Truncate))
        throw EngineError(
            QStringLiteral("Cannot create file \"%1\". %2").arg(path, file->errorString()));
    return Adopt(std::move(file), path, true);
}

std::unique_ptr<PageStore> PageStore::OpenReadOnly(const QString &path)
{
    auto file = std::make_shared<QFile>(path);
    if (!file->open(QIODevice::ReadOnly))
        throw EngineError(
            QStringLiteral("Cannot open file \"%1\". %2").arg(path, file->errorString()));
    return Adopt(std::move(file), path, false);
}

std::unique_ptr<PageStore> PageStore::Adopt(std::shared_ptr<QIODevice> device, const QString &path,
                                            bool writable)
{
    std::unique_ptr<PageStore> store(new PageStore(std::move(device), path, writable));
    // A read-only store counts as finished, so its tail is checked and loaded at once. A writable
    // store starts empty and incomplete.
    if (!writable) {
        store->m_complete = true;
        store->CheckTail();
    }
    return store;
}

void PageStore::Remove()
{
    const QString path = m_path;
    try {
        // Pending bytes are written before the device closes. A write failure is ignored, because
        // the file is deleted next.
        m_pending.WriteInForeground();
    } catch (const FscError &) {
        // The file goes anyway.
    }
    m_device->close();
    if (!path.isEmpty())
        QFile::remove(path);
    m_complete = false;
}

QIODevice &PageStore::Stream()
{
    // The pending buffer's HandTo runs before the device is given out; Flush and ReadBack take the
    // same step.
    m_pending.HandTo(*m_device);
    return *m_device;
}

void PageStore::WriteInBackground()
{
    // Only a writable store that is still being written has pending bytes to write.
    if (m_writable && !m_complete)
        m_pending.WriteInBackground(*m_device);
}

StoreWriter PageStore::Writer()
{
    if (!m_writerStarted) {
        // The first writer's positions start at the device's current size, which is recorded as
        // the pending buffer's base.
        m_pending.Base = Stream().size();
        m_writerStarted = true;
    }
    return StoreWriter(*m_device, m_pending);
}

void PageStore::Flush()
{
    m_pending.HandTo(*m_device);
    if (!FlushWhole(*m_device))
        throw EngineError(PageFileWriteError(*m_device));
}

void PageStore::FlushIfLarge()
{
    constexpr qsizetype LargePending = 1 << 20;
    // More than 1 MiB of pending bytes is sent without waiting for the page to end.
    if (static_cast<qsizetype>(m_pending.Size()) > LargePending)
        m_pending.Send(*m_device);
}

void PageStore::SetRecordedDensity(int ppiX, int ppiY)
{
    m_recordedPpiX = ppiX;
    m_recordedPpiY = ppiY;
}

DensityScale PageStore::ScaleTo(int currentPpiX, int currentPpiY) const
{
    return DensityScale::Between(m_recordedPpiX, m_recordedPpiY, currentPpiX, currentPpiY);
}

void PageStore::BeginPage(int32_t pageNumber)
{
    EndPage();
    StoreWriter w = Writer();
    const int64_t start = w.Pos();
    // Page offsets are stored as 32-bit values, and each page begins with 8 bytes, so the start
    // must leave that room below INT32_MAX.
    if (start > INT32_MAX - 8)
        throw EngineError(QStringLiteral("The page file is too large."));
    m_pageOffsets.push_back(static_cast<int32_t>(start));
    m_openPageLengthPos = start;
    // A zero length placeholder, which EndPage patches, followed by the page number.
    w.WriteInt32(0);
    w.WriteInt32(pageNumber);
}

void PageStore::EndPage()
{
    if (m_openPageLengthPos < 0)
        return;
    StoreWriter w = Writer();
    const int64_t start = m_openPageLengthPos;
    const int64_t end = w.Pos();
    // The length counts everything after itself: a page running from 1000 to 1100 stores 96.
    w.PatchInt32(start, static_cast<int32_t>(end - start - 4));
    m_openPageLengthPos = -1;
    // The page reached the file in one piece only if the pending buffer began at or before the
    // page's start.
    const bool inOneWrite = m_pending.Base <= start;
    if (m_pending.WritesInBackground())
        m_pending.Send(*m_device);
    else
        Flush();
    if (m_pageSink)
        HandOverPage(start, end, inOneWrite);
}

// The page's bytes usually went to the file in one write and are at hand; a
// page that went there in parts (a reader asked for the device meanwhile, or
// it was rewritten) is read back.
void PageStore::HandOverPage(int64_t start, int64_t end, bool inOneWrite)
{
    FinishedPage page;
    page.Index = PagesWritten();
    page.Offset = start;
    page.Size = end - start;
    if (inOneWrite)
        page.Bytes = m_pending.HandedOver(start);
    if (!page.Bytes)
        page.Bytes = ReadBack(start, end);
    // m_expectedRewrites is sorted by position, so every announced rewrite at or after this page's
    // start is listed for the sink.
    const auto first =
        std::lower_bound(m_expectedRewrites.begin(), m_expectedRewrites.end(), start);
    for (auto expected = first; expected != m_expectedRewrites.end(); ++expected)
        page.LaterRewrites.push_back(expected->Position);
    // The left-edge list only grows, so a change in size means new edges. The whole list is handed
    // over then, and nothing is handed over otherwise.
    if (m_leftEdges.size() != m_edgesHandedOver) {
        page.LeftEdges = m_leftEdges;
        m_edgesHandedOver = m_leftEdges.size();
    }
    m_pageSink(std::move(page));
}

std::shared_ptr<const char> PageStore::ReadBack(int64_t start, int64_t end)
{
    std::shared_ptr<char[]> bytes = std::make_unique_for_overwrite<char[]>(end - start);
    QIODevice &device = Stream();
    const int64_t back = device.pos();
    // Any failed seek or short read counts as a broken file. The device position is put back for
    // the writer.
    if (!device.seek(start) || device.read(bytes.get(), end - start) != end - start ||
        !device.seek(back))
        ThrowInvalidFileStructure();
    // The aliasing constructor shares ownership of the array while exposing it as const char.
    return std::shared_ptr<const char>(bytes, bytes.get());
}

void PageStore::ExpectRewrite(int64_t position, qsizetype length)
{
    // Only positions in the open page are tracked. A position that is already listed gets its
    // length replaced, so the list keeps one entry per position, in sorted order.
    if (m_openPageLengthPos < 0 || position < m_openPageLengthPos)
        return;
    const auto at =
        std::lower_bound(m_expectedRewrites.begin(), m_expectedRewrites.end(), position);
    if (at != m_expectedRewrites.end() && at->Position == position)
        at->Length = length;
    else
        m_expectedRewrites.insert(at, {position, length});
}

int32_t PageStore::PageHolding(int64_t position) const
{
    // Counts the page offsets at or below the position, giving its 1-based page. With offsets 100
    // and 500, position 300 gives 1, 600 gives 2, and 50 gives 0.
    const auto after = std::upper_bound(m_pageOffsets.begin(), m_pageOffsets.end(), position);
    return static_cast<int32_t>(after - m_pageOffsets.begin());
}

void PageStore::RewriteString(int64_t position, const QString &text)
{
    QIODevice &device = Stream();
    const auto expected =
        std::lower_bound(m_expectedRewrites.begin(), m_expectedRewrites.end(), position);
    const bool wasExpected = expected != m_expectedRewrites.end() &&
                             expected->Position == position && expected->Length == text.size();
    const bool inOpenPage = m_openPageLengthPos >= 0 && position >= m_openPageLengthPos;
    // An unannounced rewrite outside the open page marks the lowest such page in
    // m_firstUnexpectedRewrite, where 0 means none so far. An announced rewrite of a closed page
    // records nothing, because that page already listed it in LaterRewrites.
    if (inOpenPage && wasExpected) {
        // Final before anyone was handed the page.
        m_expectedRewrites.erase(expected);
    } else if (!inOpenPage && !wasExpected) {
        const int32_t page = PageHolding(position);
        if (page > 0 && (m_firstUnexpectedRewrite == 0 || page < m_firstUnexpectedRewrite))
            m_firstUnexpectedRewrite = page;
    }
    // The string is written through a plain StoreWriter at the position, not through the pending
    // buffer.
    StoreWriter w(device);
    w.Seek(position);
    w.WriteString(text);
}

void PageStore::AddLeftEdge(int32_t left)
{
    // Each distinct edge is kept once, in first-seen order.
    if (std::find(m_leftEdges.begin(), m_leftEdges.end(), left) == m_leftEdges.end())
        m_leftEdges.push_back(left);
}

void PageStore::WriteTail()
{
    EndPage();
    StoreWriter w = Writer();
    m_pagesEnd = w.Pos();
    // The tail holds the left edges, their byte count, the page offsets, and then their byte count
    // as the file's last 32-bit value. For example, a file with three pages ends with 12.
    for (int32_t left : m_leftEdges)
        w.WriteInt32(left);
    w.WriteInt32(static_cast<int32_t>(4 * m_leftEdges.size()));
    for (int32_t offset : m_pageOffsets)
        w.WriteInt32(offset);
    w.WriteInt32(static_cast<int32_t>(4 * m_pageOffsets.size()));
    m_completeSize = w.Pos();
    Flush();
    // Both steps run before the store counts as complete.
    m_pending.WriteInForeground();
    m_complete = true;
}

void PageStore::CheckTail()
{
    StoreReader r(*m_device, m_variant);
    const int64_t headerEnd = HeaderEnd(r);
    const int64_t size = r.Size();
    // A store needs at least the two 32-bit counts after its header.
    if (size < headerEnd + 8)
        ThrowInvalidFileStructure();
    r.Seek(size - 4);
    const int32_t indexSize = r.ReadInt32();
    if (indexSize < 0 || indexSize % 4 != 0 || indexSize > size - headerEnd - 8)
        ThrowInvalidFileStructure();
    // The counts are read from the end. With size 1000 and indexSize 8, the offsets start at 988
    // and the edge count sits at 984; an edge count of 4 then puts pagesEnd at 980.
    const int64_t edgesEnd = size - 4 - indexSize;
    r.Seek(edgesEnd - 4);
    const int32_t edgesSize = r.ReadInt32();
    if (edgesSize < 0 || edgesSize % 4 != 0 || edgesSize > edgesEnd - 4 - headerEnd)
        ThrowInvalidFileStructure();
    const int64_t pagesEnd = edgesEnd - 4 - edgesSize;
    // Every store has at least one page, and each page record lies between
    // the header and the left-edge list, after the record of the page before:
    // a table that lists one record many times would make every reader of the
    // file (export, find, print) go over it again and again.
    if (indexSize < 4)
        ThrowInvalidFileStructure();
    // The whole tail is loaded in one read before the lists are parsed.
    r.LoadSpan(pagesEnd, size);
    std::vector<int32_t> edges(edgesSize / 4);
    for (int32_t &edge : edges)
        edge = r.ReadInt32();
    // Skips the edge count, which was already read.
    r.Skip(4);
    std::vector<int32_t> offsets(indexSize / 4);
    for (int32_t &offset : offsets)
        offset = r.ReadInt32();
    int64_t previousEnd = headerEnd;
    for (const int32_t offset : offsets) {
        // Each page must begin at or after the end of the page before it, and must leave 8 bytes
        // before the edge list for its length and page number.
        if (offset < previousEnd || offset > pagesEnd - 8)
            ThrowInvalidFileStructure();
        r.Seek(offset);
        const int32_t length = r.ReadInt32();
        if (length < 4 || length > pagesEnd - offset - 4)
            ThrowInvalidFileStructure();
        previousEnd = int64_t{offset} + 4 + length;
    }
    // The members change only after the whole tail has passed its checks.
    m_leftEdges = std::move(edges);
    m_pageOffsets = std::move(offsets);
    m_pagesEnd = pagesEnd;
    m_completeSize = size;
}

int32_t PageStore::IndexedPageCount()
{
    return PagesWritten();
}

std::vector<int32_t> PageStore::ReadLeftEdges()
{
    return m_leftEdges;
}

int64_t PageStore::PageStart(int32_t pageNumber) const
{
    // Page numbers are 1-based.
    if (pageNumber < 1 || pageNumber > PagesWritten())
        ThrowInvalidFileStructure();
    return m_pageOffsets[pageNumber - 1];
}

int64_t PageStore::PageSpanEnd(int32_t pageNumber) const
{
    if (pageNumber < 1 || pageNumber > PagesWritten())
        ThrowInvalidFileStructure();
    // A page's span runs to the next page's offset, or for the last page to the start of the tail.
    return pageNumber < PagesWritten() ? m_pageOffsets[pageNumber] : m_pagesEnd;
}

// The reader's limit is the checked complete size, or the device's current size for a store still
// being written. Only the second case restores the device position afterwards, so the writer
// resumes where it was.
PageCursor::PageCursor(PageStore &store, int32_t pageNumber)
    : m_store(store), m_reader(store.Stream(), store.RecordVariant(),
                               store.IsComplete() ? store.CompleteSize() : store.Stream().size()),
      m_savedPos(store.Stream().pos()), m_restore(!store.IsComplete())
{
    if (store.IsComplete())
        OpenCompletePage(pageNumber);
    else
        OpenWrittenPage(pageNumber);
    // The page number stored after the length is read before the limit narrows reads to this page.
    m_storedPageNumber = m_reader.ReadInt32();
    m_reader.SetLimit(m_pageEnd);
}

PageCursor::~PageCursor()
{
    if (!m_restore)
        return;
    try {
        m_store.Stream().seek(m_savedPos);
    } catch (const FscError &) {
        // A failed write of the page file was raised where it happened.
    }
}

// A page of a store still being written: its length is read first, as the
// page after it may not have begun.
void PageCursor::OpenWrittenPage(int32_t pageNumber)
{
    m_reader.Seek(m_store.PageStart(pageNumber));
    const int32_t length = m_reader.ReadInt32();
    // The length must fit in what the device holds after it.
    if (length < 4 || length > m_reader.Size() - m_reader.Pos())
        ThrowInvalidFileStructure();
    m_pageEnd = m_reader.Pos() + length;
    m_reader.LoadSpan(m_reader.Pos(), m_pageEnd);
}

// A page of a complete store lies before the next page's record (or the
// tail), so the record and its length come in one read.
void PageCursor::OpenCompletePage(int32_t pageNumber)
{
    const int64_t start = m_store.PageStart(pageNumber);
    const int64_t spanEnd = m_store.PageSpanEnd(pageNumber);
    // A page needs at least 8 bytes for its length and page number.
    if (spanEnd - start < 8)
        ThrowInvalidFileStructure();
    m_reader.LoadSpan(start, spanEnd);
    const int32_t length = m_reader.ReadInt32();
    // The length must fit in the span between this page's start and the next page or the tail.
    if (length < 4 || length > spanEnd - start - 4)
        ThrowInvalidFileStructure();
    m_pageEnd = start + 4 + length;
}

bool PageCursor::AtEnd() const
{
    return m_reader.Pos() >= m_pageEnd;
}

ObjectRecord PageCursor::Next()
{
    // An unknown kind throws through ReadRecordBody as a broken file.
    return ReadObjectRecord(m_reader);
}
