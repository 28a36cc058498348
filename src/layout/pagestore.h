#pragma once

#include "layout/pagerecords.h"
#include "layout/storeio.h"

#include <QFile>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

// A page as it went to the store's file, for a reader that must not touch
// the store (one on another thread): its record, shared and never changed
// afterwards.
struct FinishedPage
{
    int32_t Index = 0;  // 1-based, as in the page index
    int64_t Offset = 0; // where the record starts in the store
    int64_t Size = 0;   // the record: length field, page number, object records
    std::shared_ptr<const char> Bytes;
    // Positions in the record that will be written again before the store
    // is complete (the page count, known only at the end), ascending.
    std::vector<int64_t> LaterRewrites;
    // The whole left-edge list when it grew since the page before; empty otherwise.
    std::vector<int32_t> LeftEdges;
};

// The file of formatted pages: a header, one record per page, then the
// left-edge list and the page index. A formatting run creates and writes it;
// drawing, find, export and static saving read pages back from it. A static
// report file is opened as a read-only store of the same layout.
class PageStore
{
public:
    // A new store file for one formatting run (an existing file is replaced).
    static std::unique_ptr<PageStore> Create(const QString &path);
    // An existing complete store (a static report) for reading only. Its
    // tail is checked here; a broken one raises "KZR-00004: Invalid file structure.".
    static std::unique_ptr<PageStore> OpenReadOnly(const QString &path);
    // A store over a device someone else opened: for writing (a new, empty
    // store) or for reading a complete one, whose tail is checked here.
    static std::unique_ptr<PageStore> Adopt(std::shared_ptr<QIODevice> device, const QString &path,
                                            bool writable);
    ~PageStore();
    PageStore(const PageStore &) = delete;
    PageStore &operator=(const PageStore &) = delete;

    // The device with everything written so far handed to it.
    QIODevice &Stream();
    QString FileName() const { return m_path; }
    bool IsWritable() const { return m_writable; }
    // Closes the file and deletes it; failures are ignored.
    void Remove();

    // Layout of records and the density they were written at, from the header.
    void SetRecordVariant(StoreVariant variant) { m_variant = variant; }
    StoreVariant RecordVariant() const { return m_variant; }
    void SetRecordedDensity(int ppiX, int ppiY);
    // Scale from the recorded density to the given current one.
    DensityScale ScaleTo(int currentPpiX, int currentPpiY) const;

    // Writing, in this order: header (by the caller, on Stream()), pages,
    // tail. Records collect in memory and reach the device when a page ends,
    // so a reader of the growing store sees whole pages.
    StoreWriter Writer();
    // From now on ended pages reach the file on a thread of their own, until
    // the tail is written: for a formatting run that has another core to
    // spare. Every use of the device (Stream, the cursors, rewrites, Flush)
    // waits for what was written before, so readers see what they always
    // did; a failed write is raised at the latest at the next page end.
    void WriteInBackground();
    // Hands what was written to the device and the device's buffer to the system.
    void Flush();
    // Hands a page's records over early once they grow large.
    void FlushIfLarge();
    // Starts the record of a page: remembers its offset in the page index,
    // writes a length placeholder and the page number. A page still open is ended first.
    void BeginPage(int32_t pageNumber);
    // Writes the length of the page begun last; nothing when none is open.
    void EndPage();
    bool PageOpen() const { return m_openPageLengthPos >= 0; }
    // Remembers a left edge unless it is held already (the exporters' column grid).
    void AddLeftEdge(int32_t left);

    // Called with every page as it ends, on the writing thread, once its
    // record went to the file (in the background, maybe not there yet). A
    // sink may keep the page as long as it likes.
    using PageSink = std::function<void(FinishedPage &&page)>;
    void SetPageSink(PageSink sink) { m_pageSink = std::move(sink); }
    // Tells that the string of length characters starting at position in the
    // open page will be written again by RewriteString before the store is
    // complete.
    void ExpectRewrite(int64_t position, qsizetype length);
    // Writes text over the string at position, which must be as long: the
    // way to change a page after its end. A rewrite that was not expected, or
    // that changes the length, is remembered by the page it falls in. The
    // device is left where the string ends.
    void RewriteString(int64_t position, const QString &text);
    // The first ended page that RewriteString changed without its being
    // expected; 0 when there is none.
    int32_t FirstUnexpectedlyRewrittenPage() const { return m_firstUnexpectedRewrite; }
    // Appends the left-edge list and the page index; the store is complete afterwards.
    void WriteTail();
    bool IsComplete() const { return m_complete; }
    int32_t PagesWritten() const { return static_cast<int32_t>(m_pageOffsets.size()); }
    const std::vector<int32_t> &LeftEdges() const { return m_leftEdges; }

    // Pages of a complete store, from its page index.
    int32_t IndexedPageCount();
    // The left-edge list of a complete store.
    std::vector<int32_t> ReadLeftEdges();
    // Where the record of a page starts, and where the records after it
    // start (the next page's, or the tail's once the store is complete).
    int64_t PageStart(int32_t pageNumber) const;
    int64_t PageSpanEnd(int32_t pageNumber) const;
    // The size of a complete store, as written or as checked on opening.
    int64_t CompleteSize() const { return m_completeSize; }

private:
    PageStore(std::shared_ptr<QIODevice> device, const QString &path, bool writable);
    void CheckTail();
    void HandOverPage(int64_t start, int64_t end, bool inOneWrite);
    std::shared_ptr<const char> ReadBack(int64_t start, int64_t end);
    // The page (1-based) whose record holds position; 0 before the first.
    int32_t PageHolding(int64_t position) const;

    std::shared_ptr<QIODevice> m_device;
    QString m_path;
    bool m_writable;
    bool m_complete = false;
    StoreVariant m_variant;
    int m_recordedPpiX = 96;
    int m_recordedPpiY = 96;
    // The page index and left-edge list: kept while writing, read once
    // (and checked) when a complete store is opened.
    std::vector<int32_t> m_pageOffsets;
    std::vector<int32_t> m_leftEdges;
    int64_t m_pagesEnd = 0;
    int64_t m_completeSize = 0;
    int64_t m_openPageLengthPos = -1;
    PendingWrites m_pending;
    bool m_writerStarted = false;
    PageSink m_pageSink;
    struct ExpectedRewrite
    {
        int64_t Position;
        qsizetype Length;
        bool operator<(int64_t position) const { return Position < position; }
    };
    std::vector<ExpectedRewrite> m_expectedRewrites; // by position
    size_t m_edgesHandedOver = 0;
    int32_t m_firstUnexpectedRewrite = 0;
};

// Reads the object records of one page. While the store is still being
// written the page is found by walking from the header and the stream
// position is restored afterwards; a complete store is read through its
// page index.
class PageCursor
{
public:
    PageCursor(PageStore &store, int32_t pageNumber);
    ~PageCursor();
    PageCursor(const PageCursor &) = delete;
    PageCursor &operator=(const PageCursor &) = delete;

    int32_t StoredPageNumber() const { return m_storedPageNumber; }
    bool AtEnd() const;
    // The next record, coordinates as stored.
    ObjectRecord Next();
    // For objects that read their own record: the reader bounded by the page end.
    StoreReader &Reader() { return m_reader; }
    int64_t PageEnd() const { return m_pageEnd; }

private:
    void OpenWrittenPage(int32_t pageNumber);
    void OpenCompletePage(int32_t pageNumber);

    PageStore &m_store;
    StoreReader m_reader;
    int64_t m_savedPos;
    bool m_restore;
    int64_t m_pageEnd = 0;
    int32_t m_storedPageNumber = 0;
};

// Offset of the end of a store's header, read from its block 2 offset and length.
int64_t HeaderEnd(StoreReader &r);
