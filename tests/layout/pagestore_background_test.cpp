// A page store whose ended pages reach the file on a thread of their own:
// whatever a reader does while pages are still on their way, it sees what it
// sees with a store that writes them at once; a full disk still stops the
// run with the store's message; a store dropped midway takes its thread along.
#include "layout/pagestore.h"
#include "layout/staticfile.h"
#include "layout/staticheader.h"
#include "platform/errors.h"
#include "support/small_tmpfs.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

namespace {

ObjectRecord Text(const QString &text)
{
    ObjectRecord r;
    r.Kind = RecordKind::Text;
    r.Common.Rect = {10, 110, 20, 40};
    r.Text.Text = text;
    return r;
}

void WriteHeader(PageStore &store)
{
    StaticHeader header;
    header.EngineVersion = QStringLiteral("3.0.0.6");
    header.Write(store.Stream());
}

QByteArray FileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// What a reader saw of the store, as text.
QByteArray Seen(PageStore &store, int32_t page)
{
    QByteArray seen;
    PageCursor cursor(store, page);
    seen += QByteArray::number(cursor.StoredPageNumber());
    while (!cursor.AtEnd())
        seen += '|' + cursor.Next().Text.Text.toUtf8();
    return seen;
}

// Where the text of a text record written at from lies.
int64_t TextIn(const ObjectRecord &record, int64_t from)
{
    QBuffer written, text;
    written.open(QIODevice::WriteOnly);
    text.open(QIODevice::WriteOnly);
    StoreWriter w(written);
    WriteObjectRecord(w, record);
    StoreWriter(text).WriteString(record.Text.Text);
    return from + written.data().indexOf(text.data());
}

// Ends each page with an anchor, a text that is rewritten once the page
// count is known, after a text that is not; returns where the anchor lies.
int64_t WritePage(PageStore &store, int32_t page, const QString &text)
{
    store.BeginPage(page);
    StoreWriter w = store.Writer();
    WriteObjectRecord(w, Text(text));
    const ObjectRecord anchor = Text(QStringLiteral("??"));
    const int64_t at = TextIn(anchor, w.Pos());
    store.ExpectRewrite(at, 2);
    WriteObjectRecord(w, anchor);
    store.EndPage();
    return at;
}

struct Step
{
    const char *Name;
    // Acts on a store whose pages 1 to 3 ended and page 4 is open; returns what it saw.
    std::function<QByteArray(PageStore &store, const std::vector<int64_t> &anchors,
                             const QString &folder)>
        Act;
};

struct Outcome
{
    QByteArray Seen;
    QByteArray File;
    std::vector<FinishedPage> Handed;
    int32_t FirstUnexpectedRewrite = 0;
};

class BackgroundPageStore : public ::testing::Test
{
protected:
    Outcome Run(const Step &step, bool background)
    {
        const QString folder = dir.filePath(background ? "background" : "at-once");
        EXPECT_TRUE(QDir().mkpath(folder));
        const QString path = folder + "/s.tmp";
        Outcome outcome;
        auto store = PageStore::Create(path);
        WriteHeader(*store);
        const int64_t headerEnd = store->Stream().size();
        store->SetPageSink([&](FinishedPage &&page) { outcome.Handed.push_back(std::move(page)); });
        if (background)
            store->WriteInBackground();
        std::vector<int64_t> anchors;
        for (int32_t page = 1; page <= 3; ++page)
            anchors.push_back(WritePage(*store, page, QStringLiteral("page %1").arg(page)));
        store->BeginPage(4);
        StoreWriter w = store->Writer();
        WriteObjectRecord(w, Text(QStringLiteral("open")));
        if (background) {
            // Fewer pages than wake the writer: all three are still on their way.
            EXPECT_EQ(QFile(path).size(), headerEnd) << step.Name;
        }

        outcome.Seen = step.Act(*store, anchors, folder);
        if (!store->IsComplete())
            store->WriteTail();
        outcome.FirstUnexpectedRewrite = store->FirstUnexpectedlyRewrittenPage();
        outcome.File = FileBytes(path);
        return outcome;
    }

    QTemporaryDir dir;
};

TEST_F(BackgroundPageStore, ReadersSeeWhatTheyWouldSeeWithPagesWrittenAtOnce)
{
    const Step steps[] = {
        {"cursor on the page just ended",
         [](PageStore &store, auto &, auto &) { return Seen(store, 3); }},
        {"cursor on the first page, then the write position",
         [](PageStore &store, auto &, auto &) {
             return Seen(store, 1) + ' ' + QByteArray::number(store.Writer().Pos());
         }},
        {"the device's size and position",
         [](PageStore &store, auto &, auto &) {
             QIODevice &device = store.Stream();
             return QByteArray::number(device.size()) + ' ' + QByteArray::number(device.pos());
         }},
        {"rewrite of an anchor on an ended page, read back",
         [](PageStore &store, const std::vector<int64_t> &anchors, auto &) {
             store.RewriteString(anchors[1], QStringLiteral("22"));
             StoreReader r(store.Stream(), store.RecordVariant());
             r.Seek(anchors[1]);
             return r.ReadString().toUtf8() + ' ' + Seen(store, 2);
         }},
        {"rewrite that was not expected",
         [](PageStore &store, const std::vector<int64_t> &anchors, auto &) {
             store.RewriteString(anchors[0], QStringLiteral("1?"));
             store.RewriteString(TextIn(Text(QStringLiteral("page 2")), store.PageStart(2) + 8),
                                 QStringLiteral("PAGE 2"));
             return Seen(store, 1) + ' ' + Seen(store, 2);
         }},
        {"flush, then a reader with its own handle",
         [](PageStore &store, auto &, const QString &folder) {
             store.Flush();
             return FileBytes(folder + "/s.tmp");
         }},
        {"the device taken in the middle of a page, which then goes on",
         [](PageStore &store, auto &, auto &) {
             store.Stream();
             StoreWriter w = store.Writer();
             WriteObjectRecord(w, Text(QStringLiteral("after")));
             store.EndPage();
             return Seen(store, 4);
         }},
        {"a page sent early in parts as it grows large",
         [](PageStore &store, auto &, auto &) {
             StoreWriter w = store.Writer();
             for (int i = 0; i < 3; ++i) {
                 WriteObjectRecord(w, Text(QString(300000, QChar(u'a' + i))));
                 store.FlushIfLarge();
             }
             store.EndPage();
             return Seen(store, 4).right(20);
         }},
        {"tail, then a static save",
         [](PageStore &store, auto &, const QString &folder) {
             store.WriteTail();
             SaveStoreAsStaticFile(store, nullptr, folder + "/saved.stt");
             return FileBytes(folder + "/saved.stt");
         }},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.Name);
        const Outcome atOnce = Run(step, false);
        const Outcome background = Run(step, true);
        EXPECT_EQ(background.Seen, atOnce.Seen);
        EXPECT_EQ(background.File, atOnce.File);
        EXPECT_EQ(background.FirstUnexpectedRewrite, atOnce.FirstUnexpectedRewrite);
        ASSERT_EQ(background.Handed.size(), atOnce.Handed.size());
        for (size_t i = 0; i < atOnce.Handed.size(); ++i) {
            const FinishedPage &a = atOnce.Handed[i];
            const FinishedPage &b = background.Handed[i];
            EXPECT_EQ(b.Index, a.Index);
            EXPECT_EQ(b.Offset, a.Offset);
            EXPECT_EQ(QByteArray(b.Bytes.get(), b.Size), QByteArray(a.Bytes.get(), a.Size))
                << "page " << a.Index;
            EXPECT_EQ(b.LaterRewrites, a.LaterRewrites);
        }
    }
}

// Pages big enough to fill the small disk after a few; the error is the
// store's own, raised on the formatting side before the store is complete,
// and again by any later use of the device.
TEST_F(BackgroundPageStore, AFullDiskStopsTheRunWithTheStoresMessage)
{
    for (const bool background : {false, true}) {
        SCOPED_TRACE(background ? "in the background" : "at once");
        SmallTmpfs disk;
        if (!disk.Mounted())
            GTEST_SKIP() << "no right to mount a tmpfs here";
        auto store = PageStore::Create(disk.FilePath("s.tmp"));
        WriteHeader(*store);
        if (background)
            store->WriteInBackground();
        QString error;
        try {
            for (int32_t page = 1; page <= 200; ++page)
                WritePage(*store, page, QString(2000, u'x'));
            store->WriteTail();
        } catch (const EngineError &e) {
            error = e.message();
        }
        EXPECT_EQ(error.toStdString(), "Cannot write the page file: No space left on device");
        EXPECT_FALSE(store->IsComplete());
        EXPECT_THROW(store->Flush(), EngineError);
        store.reset(); // no thread left waiting
    }
}

// Dropped while pages are on their way: the store waits for them, its thread
// ends with it, and pages a reader still holds keep their bytes.
TEST_F(BackgroundPageStore, ADroppedStoreWritesWhatWasSentAndEndsItsThread)
{
    const QString path = dir.filePath("s.tmp");
    std::vector<FinishedPage> held;
    int64_t written = 0;
    {
        auto store = PageStore::Create(path);
        WriteHeader(*store);
        store->SetPageSink([&](FinishedPage &&page) { held.push_back(std::move(page)); });
        store->WriteInBackground();
        for (int32_t page = 1; page <= 3; ++page)
            WritePage(*store, page, QStringLiteral("page %1").arg(page));
        written = store->Writer().Pos();
        store->BeginPage(4); // never ended
    }
    const QByteArray file = FileBytes(path);
    EXPECT_EQ(file.size(), written);
    ASSERT_EQ(held.size(), 3u);
    for (const FinishedPage &page : held)
        EXPECT_EQ(QByteArray(page.Bytes.get(), page.Size), file.mid(page.Offset, page.Size));
}

} // namespace
