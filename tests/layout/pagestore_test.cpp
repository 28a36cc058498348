// Page store layout: object records, page records, the tail, and reading
// pages back while the store is written and once it is complete.
#include "layout/pagestore.h"
#include "layout/reportstore.h"
#include "layout/staticheader.h"
#include "layout/stored_texts.h"
#include "model/colors.h"
#include "platform/errors.h"

#include <QBuffer>
#include <QTemporaryDir>
#include <QtEndian>
#include <cstring>
#include <gtest/gtest.h>

namespace {

// Builds a record of the given kind with every common field set. The text part is filled in full
// only when text is given, so an empty text leaves that part at its defaults.
ObjectRecord TextRecord(int32_t kind, const QString &text)
{
    ObjectRecord r;
    r.Kind = kind;
    // The eight-character link here is what the offset worked out in
    // TextCursorRefusesATextLengthThePageCannotHold counts on.
    r.Common = {{10, 110, 20, 40}, 15, 0, 2, 1, QStringLiteral("http://x"), 0x00FFEE, 0x0000FF};
    r.Text.Text = text;
    if (!text.isEmpty())
        r.Text = {text, 10, 1 | 8, 1, QStringLiteral("Arial"), 90, 2, 1, 2, true, 0x123456};
    return r;
}

// A 5 by 3 image alternating red and blue, so a round trip that swapped rows, columns or colour
// channels would change it.
QImage Checkerboard()
{
    QImage image(5, 3, QImage::Format_RGB32);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            image.setPixel(x, y, (x + y) % 2 ? qRgb(255, 0, 0) : qRgb(0, 0, 255));
    return image;
}

// Gathers one record of each layout the reader must handle, so a single page round trip covers
// them all.
std::vector<ObjectRecord> SampleRecords()
{
    std::vector<ObjectRecord> records;
    ObjectRecord band;
    band.Kind = 4;
    band.Common.Rect = {53, 741, 53, 70};
    records.push_back(band);
    records.push_back(TextRecord(RecordKind::Text, QStringLiteral("Grüße\tand tab")));
    records.push_back(TextRecord(201, QString()));
    // Texts and links longer than the room a record part is collected in.
    ObjectRecord longText = TextRecord(RecordKind::Text, QString(300, u'x') + u'\u00e9');
    longText.Common.HyperLink = QString(200, u'l');
    records.push_back(longText);
    ObjectRecord shape;
    shape.Kind = 206;
    // One shape colour is NoColorValue, so the no-colour value must survive the round trip too.
    shape.Shape = {{1, 2, 3, 4}, 1, 3, 14, 5, 7, 2, QStringLiteral("a"), NoColorValue, 0xFF};
    records.push_back(shape);
    ObjectRecord box;
    box.Kind = RecordKind::CheckBox;
    box.CheckBox = {true, false, 0xABCDEF};
    records.push_back(box);
    ObjectRecord picture;
    picture.Kind = RecordKind::Picture;
    picture.Picture = {true, false, true, false, Checkerboard()};
    records.push_back(picture);
    ObjectRecord emptyPicture;
    emptyPicture.Kind = 204;
    emptyPicture.Picture.Center = true;
    records.push_back(emptyPicture);
    ObjectRecord hidden;
    hidden.Kind = 100;
    // An invisible record; SmallestRecordsAndTailHaveTheirFixedSizes shows it is stored as its
    // kind and the visible byte alone.
    hidden.Visible = false;
    records.push_back(hidden);
    return records;
}

// Every store gets a header first; offsets in the tests are measured from where it ends.
void WriteHeader(PageStore &store)
{
    StaticHeader header;
    header.EngineVersion = QStringLiteral("3.0.0.6");
    header.Write(store.Stream());
}

// Reads records with a PageCursor until AtEnd, giving the page as the full reader sees it.
std::vector<ObjectRecord> ReadPage(PageStore &store, int page)
{
    PageCursor cursor(store, page);
    std::vector<ObjectRecord> records;
    while (!cursor.AtEnd())
        records.push_back(cursor.Next());
    return records;
}

class PageStoreTest : public ::testing::Test
{
protected:
    // The temporary folder is deleted along with the fixture, taking every store file with it.
    QTemporaryDir dir;
    QString Path(const char *name) const { return dir.filePath(QString::fromLatin1(name)); }
};

TEST_F(PageStoreTest, RecordsOfEveryKindReadBackIdentical)
{
    auto store = PageStore::Create(Path("s.tmp"));
    WriteHeader(*store);
    const auto records = SampleRecords();
    store->BeginPage(1);
    StoreWriter w = store->Writer();
    for (const auto &r : records)
        WriteObjectRecord(w, r);
    // Page 1 is not ended by hand: beginning page 2 ends it, and WriteTail then ends page 2 empty,
    // which the last check relies on.
    store->BeginPage(2);
    store->WriteTail();

    const auto back = ReadPage(*store, 1);
    ASSERT_EQ(back.size(), records.size());
    for (size_t i = 0; i < records.size(); ++i)
        EXPECT_EQ(back[i], records[i]) << "record " << i << " kind " << records[i].Kind;
    EXPECT_TRUE(ReadPage(*store, 2).empty());
}

// The text exports read pages through the light cursor: it must agree with
// the full reader on every kind, and pass over what it does not keep.
TEST_F(PageStoreTest, TextCursorAgreesWithTheFullReader)
{
    auto store = PageStore::Create(Path("s.tmp"));
    WriteHeader(*store);
    auto records = SampleRecords();
    records.push_back(TextRecord(RecordKind::Text, QStringLiteral("last")));
    ObjectRecord checked;
    checked.Kind = 207;
    checked.CheckBox.Checked = true;
    records.push_back(checked);
    store->BeginPage(1);
    StoreWriter w = store->Writer();
    for (const auto &r : records)
        WriteObjectRecord(w, r);
    store->WriteTail();

    // The light cursor gives rectangles scaled to the current screen, while the full records hold
    // stored values, so expected rectangles are scaled the same way.
    const DensityScale scale = ScaleForReading(*store);
    StoredTextCursor cursor(*store, 1);
    StoredTextItem item;
    // The string handed in shares its buffer with another: decoding into it
    // must leave the other alone.
    QString text = QStringLiteral("before");
    const QString shared = text;
    for (const ObjectRecord &r : records) {
        ASSERT_TRUE(cursor.Next(item, text)) << "kind " << r.Kind;
        EXPECT_EQ(item.Kind, r.Kind);
        EXPECT_EQ(item.Visible, r.Visible) << "kind " << r.Kind;
        // An invisible record carries no rectangle or text to compare.
        if (!r.Visible)
            continue;
        EXPECT_EQ(item.Rect, r.Rect().Scaled(scale).ToTRect()) << "kind " << r.Kind;
        if (r.Layout() == RecordLayout::Text) {
            EXPECT_EQ(text, r.Text.Text);
        }
        // Checked must be true only for a check box layout whose box is ticked; every other kind
        // reports false.
        EXPECT_EQ(item.Checked, r.Layout() == RecordLayout::CheckBox && r.CheckBox.Checked);
    }
    // Past the last record Next returns false.
    EXPECT_FALSE(cursor.Next(item, text));
    EXPECT_EQ(shared, QStringLiteral("before"));
}

// A text whose length runs past its page, or is negative, is a broken file
// for the light cursor as for every other reader.
TEST_F(PageStoreTest, TextCursorRefusesATextLengthThePageCannotHold)
{
    // -1 is negative, 1000 runs past the page's end, and INT32_MAX would overflow any position it
    // is added to.
    for (const int32_t length : {-1, 1000, INT32_MAX}) {
        auto store = PageStore::Create(Path("s.tmp"));
        WriteHeader(*store);
        const int64_t pageStart = store->Stream().size();
        store->BeginPage(1);
        StoreWriter w = store->Writer();
        WriteObjectRecord(w, TextRecord(RecordKind::Text, QStringLiteral("text")));
        store->WriteTail();
        // Page length and number, kind, visible byte, the common part with
        // its eight-character link: then the text's length.
        const int64_t textLength = pageStart + 8 + 4 + 1 + 32 + 4 + 16 + 8;
        StoreWriter(store->Stream()).PatchInt32(textLength, length);
        // The store is closed so that the reopened copy reads the patched bytes from the file.
        store.reset();

        auto reopened = PageStore::OpenReadOnly(Path("s.tmp"));
        StoredTextCursor cursor(*reopened, 1);
        StoredTextItem item;
        QString text;
        // The store opens without complaint; the fault is raised by the first Next that reaches
        // the text.
        EXPECT_THROW(cursor.Next(item, text), EngineError) << length;
    }
}

TEST_F(PageStoreTest, SmallestRecordsAndTailHaveTheirFixedSizes)
{
    auto store = PageStore::Create(Path("s.tmp"));
    WriteHeader(*store);
    const int64_t headerEnd = store->Stream().size();
    store->BeginPage(1);
    ObjectRecord hidden;
    hidden.Visible = false;
    StoreWriter w = store->Writer();
    WriteObjectRecord(w, hidden);
    // 8 bytes are the page length and number written when the page begins; the record is the int32
    // kind plus the visible byte.
    EXPECT_EQ(store->Stream().size() - headerEnd, 8 + 5) << "an invisible object costs five bytes";
    store->EndPage();
    store->WriteTail();

    QIODevice &s = store->Stream();
    s.seek(headerEnd);
    const QByteArray all = s.readAll();
    // page record: length 9 (number + 5 bytes), page 1; left edges: none; index: offset, 4
    ASSERT_EQ(all.size(), 8 + 5 + 4 + 8);
    // The length does not count itself: a 4-byte page number plus the 5-byte record gives 9.
    EXPECT_EQ(qFromLittleEndian<int32_t>(all.constData()), 4 + 5);
    // Offset 13, right after the page record, holds the left edge count, which is zero here.
    EXPECT_EQ(qFromLittleEndian<int32_t>(all.constData() + 13), 0);
    EXPECT_EQ(qFromLittleEndian<int32_t>(all.constData() + 17), headerEnd);
    // The index size is in bytes: one page offset takes 4.
    EXPECT_EQ(qFromLittleEndian<int32_t>(all.constData() + 21), 4);
}

TEST_F(PageStoreTest, EmptyPageHasLengthFour)
{
    auto store = PageStore::Create(Path("s.tmp"));
    WriteHeader(*store);
    const int64_t headerEnd = store->Stream().size();
    store->BeginPage(1);
    store->EndPage();
    store->Stream().seek(headerEnd);
    // With no records, the length covers only the page number.
    EXPECT_EQ(qFromLittleEndian<int32_t>(store->Stream().read(4).constData()), 4);
}

TEST_F(PageStoreTest, PagesAreFoundWhileWritingAndKeepTheWritePosition)
{
    auto store = PageStore::Create(Path("s.tmp"));
    WriteHeader(*store);
    StoreWriter w = store->Writer();
    for (int page = 1; page <= 3; ++page) {
        store->BeginPage(page);
        WriteObjectRecord(w, TextRecord(RecordKind::Text, QString::number(page)));
        store->EndPage();
    }
    // Reading earlier pages while writing moves the device, so the store must put the write
    // position back before the next write.
    const int64_t writePos = store->Stream().pos();
    for (int page = 1; page <= 3; ++page) {
        PageCursor cursor(*store, page);
        EXPECT_EQ(cursor.StoredPageNumber(), page);
        EXPECT_EQ(cursor.Next().Text.Text, QString::number(page));
        EXPECT_TRUE(cursor.AtEnd());
    }
    EXPECT_EQ(store->Stream().pos(), writePos);
    store->WriteTail();
    // The page table is built by WriteTail; three pages were written.
    EXPECT_EQ(store->IndexedPageCount(), 3);
    EXPECT_EQ(ReadPage(*store, 3).at(0).Text.Text, QStringLiteral("3"));
}

// Records are held back while a page is written; a reader with its own
// handle on the file must still find every ended page complete.
TEST_F(PageStoreTest, EndedPagesReachTheFileWhileTheNextIsWritten)
{
    auto store = PageStore::Create(Path("s.tmp"));
    WriteHeader(*store);
    const int64_t headerEnd = store->Stream().size();
    StoreWriter w = store->Writer();
    store->BeginPage(1);
    WriteObjectRecord(w, TextRecord(RecordKind::Text, QStringLiteral("one")));
    store->EndPage();
    const int64_t pageEnd = w.Pos();
    store->BeginPage(2);
    WriteObjectRecord(w, TextRecord(RecordKind::Text, QStringLiteral("two")));

    QFile other(Path("s.tmp"));
    ASSERT_TRUE(other.open(QIODevice::ReadOnly));
    // The second handle sees the file up to the end of page 1 only: page 2's record is still held
    // back.
    EXPECT_EQ(other.size(), pageEnd);
    other.seek(headerEnd);
    const QByteArray head = other.read(8);
    // The length field leaves out its own 4 bytes, so it is the page record's size less 4.
    EXPECT_EQ(qFromLittleEndian<int32_t>(head.constData()), pageEnd - headerEnd - 4);
    EXPECT_EQ(qFromLittleEndian<int32_t>(head.constData() + 4), 1);
}

// A reader on another thread gets each page as the file holds it, also a
// page that reached the file in parts, and reads it as from the store.
TEST_F(PageStoreTest, EndedPagesAreHandedOverAsTheFileHoldsThem)
{
    auto store = PageStore::Create(Path("s.tmp"));
    WriteHeader(*store);
    std::vector<FinishedPage> handed;
    // The sink receives each page as it ends, carrying its bytes, file offset and left edges.
    store->SetPageSink([&](FinishedPage &&page) { handed.push_back(std::move(page)); });
    store->BeginPage(1);
    StoreWriter first = store->Writer();
    for (const ObjectRecord &r : SampleRecords())
        WriteObjectRecord(first, r);
    // Left edges are collected while page 1 is open and handed over with it when it ends.
    store->AddLeftEdge(10);
    store->AddLeftEdge(53);
    store->BeginPage(2);
    // 10 is already known, so page 2 adds nothing new; page 3 adds 200, and the list it hands over
    // is the whole list so far.
    store->AddLeftEdge(10);
    StoreWriter w = store->Writer();
    WriteObjectRecord(w, TextRecord(RecordKind::Text, QStringLiteral("before")));
    store->Stream(); // a reader of the growing store takes what was written so far
    WriteObjectRecord(w, TextRecord(RecordKind::Text, QStringLiteral("after")));
    store->BeginPage(3);
    store->AddLeftEdge(200);
    store->WriteTail();

    ASSERT_EQ(handed.size(), 3u);
    const std::vector<std::vector<int32_t>> edges = {{10, 53}, {}, {10, 53, 200}};
    QFile file(Path("s.tmp"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    for (int page = 1; page <= 3; ++page) {
        SCOPED_TRACE(page);
        const FinishedPage &h = handed[page - 1];
        EXPECT_EQ(h.Index, page);
        // The handed bytes must equal the file's bytes at the page's offset and end at
        // PageSpanEnd, including the page written in two parts.
        EXPECT_EQ(h.Offset, store->PageStart(page));
        EXPECT_EQ(QByteArray(h.Bytes.get(), h.Size), bytes.mid(h.Offset, h.Size));
        EXPECT_EQ(h.Offset + h.Size, store->PageSpanEnd(page));
        EXPECT_EQ(h.LeftEdges, edges[page - 1]) << "only a list that grew is handed over";

        StoredTextCursor fromStore(*store, page);
        // A cursor over the handed bytes alone must give the same items, texts and positions as
        // the cursor over the store.
        StoredTextCursor fromBytes(h, store->RecordVariant(), ScaleForReading(*store));
        StoredTextItem a, b;
        QString textA, textB;
        while (fromStore.Next(a, textA)) {
            ASSERT_TRUE(fromBytes.Next(b, textB));
            EXPECT_EQ(b.Kind, a.Kind);
            EXPECT_EQ(b.Visible, a.Visible);
            EXPECT_EQ(b.Rect, a.Rect);
            EXPECT_EQ(textB, textA);
            EXPECT_EQ(fromBytes.Pos(), fromStore.Pos());
        }
        EXPECT_FALSE(fromBytes.Next(b, textB));
    }
}

// Strings rewritten after their page ended: the expected ones are named with
// the page, any other rewrite of an ended page is remembered by its page.
TEST_F(PageStoreTest, RewritesOfEndedPagesAreToldApart)
{
    auto store = PageStore::Create(Path("s.tmp"));
    WriteHeader(*store);
    std::vector<FinishedPage> handed;
    store->SetPageSink([&](FinishedPage &&page) { handed.push_back(std::move(page)); });
    // Writes a string at the current position, registering an expected rewrite of its length when
    // asked, and returns where the string starts.
    auto text = [&](const char *value, bool expected) {
        StoreWriter w = store->Writer();
        const int64_t at = w.Pos();
        if (expected)
            store->ExpectRewrite(at, qsizetype(std::strlen(value)));
        w.WriteString(QString::fromLatin1(value));
        return at;
    };
    store->BeginPage(1);
    const int64_t expected1 = text("one", true);
    store->BeginPage(2);
    const int64_t unexpected2 = text("two", false);
    const int64_t expected2 = text("TWO", true);
    store->BeginPage(3);
    const int64_t expected3 = text("six", true);
    // The rewrite happens while page 3 is open, so the handed bytes already hold the new
    // characters and list no later rewrite.
    store->RewriteString(expected3, QStringLiteral("333")); // while its page is open
    store->BeginPage(4);
    // Ending page 4 hands over page 3, so four pages reach the sink.
    text("four", false);
    store->EndPage();

    ASSERT_EQ(handed.size(), 4u);
    EXPECT_EQ(handed[0].LaterRewrites, std::vector<int64_t>{expected1});
    EXPECT_EQ(handed[1].LaterRewrites, std::vector<int64_t>{expected2});
    EXPECT_TRUE(handed[2].LaterRewrites.empty()) << "final before it was handed over";
    EXPECT_TRUE(QByteArray(handed[2].Bytes.get(), handed[2].Size)
                    .contains(QByteArrayView("3\0003\0003", 5)));

    struct Step
    {
        int64_t Position;
        const char *Text;
        int32_t FirstUnexpected;
    };
    // Trace: rewriting expected1 is allowed, so the result stays 0. "twice" is longer than the
    // three characters registered for expected2, so page 2 becomes the first unexpected one. Later
    // rewrites on pages 1 and 2 leave 2 in place.
    const Step steps[] = {
        {expected1, "ONE", 0},
        {expected2, "twice", 2}, // longer than the string it replaces
        {unexpected2, "owt", 2},
        {expected1, "111", 2},
    };
    for (const Step &step : steps) {
        store->RewriteString(step.Position, QString::fromLatin1(step.Text));
        EXPECT_EQ(store->FirstUnexpectedlyRewrittenPage(), step.FirstUnexpected) << step.Text;
    }
    store->WriteTail();
    StoreReader r(store->Stream(), store->RecordVariant());
    r.Seek(expected1);
    // The last rewrite at a position wins, and the unexpected rewrite also reaches the file.
    EXPECT_EQ(r.ReadString(), QStringLiteral("111"));
    r.Seek(unexpected2);
    EXPECT_EQ(r.ReadString(), QStringLiteral("owt"));
}

TEST_F(PageStoreTest, LeftEdgesKeepFirstMetOrderWithoutRepeats)
{
    auto store = PageStore::Create(Path("s.tmp"));
    WriteHeader(*store);
    store->BeginPage(1);
    // Repeats are dropped and first-met order kept: 30, 10, 30, 20, 10 becomes 30, 10, 20.
    for (int left : {30, 10, 30, 20, 10})
        store->AddLeftEdge(left);
    store->WriteTail();
    auto reopened = PageStore::OpenReadOnly(Path("s.tmp"));
    // The edges are read from the reopened file's tail, not from memory.
    EXPECT_EQ(reopened->ReadLeftEdges(), (std::vector<int32_t>{30, 10, 20}));
    EXPECT_EQ(reopened->IndexedPageCount(), 1);
}

TEST_F(PageStoreTest, RemoveDeletesTheFile)
{
    auto store = PageStore::Create(Path("s.tmp"));
    store->Remove();
    EXPECT_FALSE(QFile::exists(Path("s.tmp")));
}

TEST(DensityScale, RescalesStoredCoordinatesToTheCurrentScreen)
{
    // Worked: stored at 120 dpi, read at 96, 150 becomes 150 × 96 / 120 = 120, and -150 becomes
    // -120.
    const DensityScale scale = DensityScale::Between(120, 120, 96, 96);
    EXPECT_EQ(scale.X(150), 120);
    EXPECT_EQ(scale.Y(-150), -120);
    // X density is unchanged while Y goes from 72 to 96: the first two fields stay, and the last
    // two are scaled by 96 / 72, so 15 becomes 20 and 25 (33.3) becomes 33.
    const RecordRect r = RecordRect{150, 300, 15, 25}.Scaled(DensityScale::Between(96, 72, 96, 96));
    EXPECT_EQ(r, (RecordRect{150, 300, 20, 33}));
    // Read at the density it was written at, coordinates stay as they are
    // unless they leave the range every reader keeps them in.
    EXPECT_EQ((RecordRect{1 << 25, -(1 << 25), 7, -7}.Scaled(DensityScale{})),
              (RecordRect{1 << 24, -(1 << 24), 7, -7}));
}

// A page held in memory must read exactly as the device: positions, seeks
// out of it and reads running past its end.
TEST(StoreReaderSpan, ReadsAsTheDeviceWould)
{
    // Eight little-endian int32 values 0, 10, … 70 at offsets 0, 4, … 28.
    QByteArray bytes;
    for (int32_t i = 0; i < 8; ++i) {
        char b[4];
        qToLittleEndian(i * 10, b);
        bytes.append(b, 4);
    }
    struct Case
    {
        const char *Name;
        int64_t SeekTo; // -1: stay
        std::vector<int32_t> Expected;
        int64_t PosAfter;
    };
    const Case cases[] = {
        {"within the span", -1, {10, 20}, 12}, {"back to the span start", 4, {10}, 8},
        {"before the span", 0, {0, 10}, 8},    {"running past its end", 8, {20, 30, 40}, 20},
        {"after it", 24, {60, 70}, 32},
    };
    for (const Case &c : cases) {
        QBuffer device(&bytes);
        device.open(QIODevice::ReadOnly);
        StoreReader r(device, StoreVariant::Current());
        // The span holds offsets 4 to 16, the values 10, 20 and 30, and leaves the position at 4.
        // Every read outside it, before or after or running past its end, must come from the
        // device.
        r.LoadSpan(4, 12);
        if (c.SeekTo >= 0)
            r.Seek(c.SeekTo);
        std::vector<int32_t> read;
        for (size_t i = 0; i < c.Expected.size(); ++i)
            read.push_back(r.ReadInt32());
        EXPECT_EQ(read, c.Expected) << c.Name;
        EXPECT_EQ(r.Pos(), c.PosAfter) << c.Name;
    }
}

// Records carry colours as values; reading them back must give the very
// strings the model's own conversions give, whatever the written form.
TEST(RecordColours, AgreeWithTheModelConversions)
{
    // Valid, mixed-case, blank, malformed and named colours. Blank strings must give NoColorValue,
    // and every other string whatever ColorToRgbValue returns for it.
    const char *strings[] = {"#102030", "#abcdef",    "#AbCdEf", "#FFFFFF", "#000000",  "",   "   ",
                             "FF8000",  "# 10 20 30", "#GG0000", "#12345",  "#1020304", "red"};
    // Twice: the second time the colours met last are remembered ones.
    for (int pass = 0; pass < 2; ++pass) {
        for (const char *s : strings) {
            const QString color = QString::fromLatin1(s);
            const uint32_t expected =
                color.trimmed().isEmpty() ? NoColorValue : ColorToRgbValue(color);
            EXPECT_EQ(ColorValueOf(color), expected) << '"' << s << "\" pass " << pass;
        }
    }
    const uint32_t values[] = {0x000000, 0x302010, 0xABCDEF, 0xFFFFFF, 0x0A0B0C};
    for (uint32_t value : values)
        EXPECT_EQ(ColorStringOf(value), ColorFromRgbValue(value)) << std::hex << value;
    // No colour turns back into an empty string.
    EXPECT_EQ(ColorStringOf(NoColorValue), QString());
}

TEST(RecordVariants, OlderStoresCarryColourIndicesAndNarrowStrings)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadWrite);
    StoreWriter w(buffer);
    w.WriteInt32(101); // text kind, no visible byte before 2.1.2.0
    for (int v : {1, 2, 3, 4})
        w.WriteInt32(v);
    w.WriteInt32(10); // brush index: entry 9, red
    w.WriteInt32(15); // frame
    w.WriteInt32(4);  // pen index: navy
    w.WriteInt32(0);
    w.WriteInt32(1);
    w.WriteInt32(0);
    w.WriteInt32(3);
    w.WriteBytes("\xE9t\xE9", 3); // hyperlink, 8-bit
    w.WriteInt32(2);
    w.WriteBytes("ok", 2); // text
    w.WriteInt32(12);      // font colour index: blue
    for (int v : {8, 0, 1})
        w.WriteInt32(v);
    w.WriteInt32(5);
    w.WriteBytes("Arial", 5);
    for (int v : {0, 2, 0, 0})
        w.WriteInt32(v);
    w.WriteByte(false);

    // A variant for a store older than the visible byte, with colour indices and 8-bit strings.
    StoreReader r(buffer, StoreVariant::ForEngineVersion(2, 1, 1, 9));
    r.Seek(0);
    const ObjectRecord rec = ReadObjectRecord(r);
    // Without a visible byte the record reads as visible.
    EXPECT_TRUE(rec.Visible);
    EXPECT_EQ(rec.Common.Rect, (RecordRect{1, 2, 3, 4}));
    EXPECT_EQ(rec.Common.BackgroundColor, 0x0000FFu);
    EXPECT_EQ(rec.Common.LineColor, 0x800000u);
    EXPECT_EQ(rec.Common.HyperLink, QStringLiteral("été"));
    EXPECT_EQ(rec.Text.Text, QStringLiteral("ok"));
    EXPECT_EQ(rec.Text.ForegroundColor, 0xFF0000u);
    EXPECT_EQ(rec.Text.FontName, QStringLiteral("Arial"));
    // The reader must consume exactly the bytes written, neither more nor fewer.
    EXPECT_EQ(r.Pos(), bytes.size());

    // Offset 4 skips the kind; the partial readers must end at the same place as the full one.
    r.Seek(4);
    EXPECT_EQ(ReadCommonPartRect(r), (RecordRect{1, 2, 3, 4}));
    EXPECT_EQ(ReadTextPartText(r), QStringLiteral("ok"));
    EXPECT_EQ(r.Pos(), bytes.size());
}

// Readers that keep only the rectangle or the text pass over exactly the
// bytes the full readers take, with or without the optional strings.
TEST(RecordVariants, PartialReadersPassOverWholeParts)
{
    struct Case
    {
        QString hyperLink;
        QString text;
        QString fontName;
    };
    // Cases cover an empty link, an empty font name and an empty text, the optional strings the
    // partial readers must still pass over.
    const Case cases[] = {
        {"", "Total", "Arial"},
        {"https://example.org/x", "été", ""},
        {"", "", "Unused"},
    };
    for (const Case &c : cases) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadWrite);
        StoreWriter w(buffer);
        CommonPart common;
        common.Rect = RecordRect{5, 6, 7, 8};
        common.HyperLink = c.hyperLink;
        WriteCommonPart(w, common);
        TextPart text;
        text.Text = c.text;
        text.FontName = c.fontName;
        WriteTextPart(w, text);
        // A sentinel after both parts: reading 77 proves the partial readers stopped exactly at
        // the parts' end.
        w.WriteInt32(77);

        StoreReader r(buffer, StoreVariant::Current());
        r.Seek(0);
        EXPECT_EQ(ReadCommonPartRect(r), common.Rect);
        EXPECT_EQ(ReadTextPartText(r), c.text);
        EXPECT_EQ(r.ReadInt32(), 77) << c.text.toStdString();
    }
}

// Hostile stores: every fault is "Invalid file structure" and nothing is
// allocated beyond what the file holds.
TEST(BrokenRecords, AreRejected)
{
    struct Case
    {
        const char *name;
        std::function<void(StoreWriter &)> write;
    };
    // Each case writes one malformed record that ReadObjectRecord must refuse.
    const Case cases[] = {
        {"unknown kind", [](StoreWriter &w) { w.WriteInt32(102), w.WriteByte(true); }},
        {"truncated common part",
         [](StoreWriter &w) { w.WriteInt32(4), w.WriteByte(true), w.WriteInt32(1); }},
        {"huge string length",
         [](StoreWriter &w) {
             w.WriteInt32(100), w.WriteByte(true);
             for (int i = 0; i < 8; ++i)
                 w.WriteInt32(0);
             // The length claims far more bytes than the buffer holds, so the reader must refuse
             // it rather than allocate that much.
             w.WriteInt32(0x7FFFFFFF);
         }},
        {"negative string length",
         [](StoreWriter &w) {
             w.WriteInt32(100), w.WriteByte(true);
             for (int i = 0; i < 8; ++i)
                 w.WriteInt32(0);
             w.WriteInt32(-5);
         }},
        {"bitmap larger than the record",
         [](StoreWriter &w) {
             w.WriteInt32(104), w.WriteByte(true);
             WriteCommonPart(w, {});
             for (int i = 0; i < 4; ++i)
                 w.WriteByte(false);
             w.WriteInt32(1), w.WriteInt32(0);
             // "BM" followed by a size field claiming far more bytes than follow.
             w.WriteBytes("BM\xFF\xFF\xFF\x7F", 6);
         }},
        {"bitmap header promising more pixels than bytes",
         [](StoreWriter &w) {
             w.WriteInt32(104), w.WriteByte(true);
             WriteCommonPart(w, {});
             for (int i = 0; i < 4; ++i)
                 w.WriteByte(false);
             w.WriteInt32(1), w.WriteInt32(0);
             // A 14-byte file header plus a 40-byte info header claiming 30000 by 30000 pixels at
             // 24 bits, about 2.7 GB of pixels with none present.
             QByteArray bmp(54, '\0');
             bmp[0] = 'B', bmp[1] = 'M';
             qToLittleEndian<uint32_t>(54, bmp.data() + 2);
             qToLittleEndian<uint32_t>(40, bmp.data() + 14);
             qToLittleEndian<int32_t>(30000, bmp.data() + 18);
             qToLittleEndian<int32_t>(30000, bmp.data() + 22);
             qToLittleEndian<uint16_t>(24, bmp.data() + 28);
             w.WriteBytes(bmp);
         }},
    };
    for (const Case &c : cases) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadWrite);
        StoreWriter w(buffer);
        c.write(w);
        StoreReader r(buffer, StoreVariant::Current());
        r.Seek(0);
        try {
            ReadObjectRecord(r);
            ADD_FAILURE() << c.name << " was accepted";
        } catch (const EngineError &e) {
            // Every kind of fault gives the same message.
            EXPECT_EQ(e.message(), KzrText::InvalidFileStructure) << c.name;
        }
    }
}

TEST_F(PageStoreTest, BrokenTailsAndPageRecordsAreRejected)
{
    auto store = PageStore::Create(Path("good.stt"));
    WriteHeader(*store);
    store->BeginPage(1);
    StoreWriter w = store->Writer();
    WriteObjectRecord(w, TextRecord(101, QStringLiteral("x")));
    store->WriteTail();
    store->Stream().seek(0);
    const QByteArray good = store->Stream().readAll();
    store.reset();

    // Overwrites the int32 that starts fromEnd bytes before the end of the good file. In its tail,
    // 4 is the index size, 8 the one page offset and 12 the left edge count.
    auto patched = [&](int64_t fromEnd, int32_t value) {
        QByteArray b = good;
        qToLittleEndian(value, b.data() + b.size() - fromEnd);
        return b;
    };
    struct Case
    {
        const char *name;
        QByteArray bytes;
    };
    // Two pages: the page table may list them only in order and each once.
    auto twoPages = PageStore::Create(Path("two.stt"));
    WriteHeader(*twoPages);
    for (int page = 1; page <= 2; ++page) {
        twoPages->BeginPage(page);
        StoreWriter pw = twoPages->Writer();
        WriteObjectRecord(pw, TextRecord(101, QStringLiteral("x")));
    }
    twoPages->WriteTail();
    twoPages->Stream().seek(0);
    const QByteArray two = twoPages->Stream().readAll();
    twoPages.reset();
    // In the two-page file the last 12 bytes are page 1's offset, page 2's offset and the index
    // size.
    const int32_t first = qFromLittleEndian<int32_t>(two.constData() + two.size() - 12);
    const int32_t second = qFromLittleEndian<int32_t>(two.constData() + two.size() - 8);
    auto table = [&](int32_t a, int32_t b) {
        QByteArray bytes = two;
        qToLittleEndian(a, bytes.data() + bytes.size() - 12);
        qToLittleEndian(b, bytes.data() + bytes.size() - 8);
        return bytes;
    };
    // Page 1's offset, taken from the index, locates the page length to corrupt.
    const int32_t pageOffset = qFromLittleEndian<int32_t>(good.constData() + good.size() - 8);
    QByteArray badPageLength = good;
    qToLittleEndian<int32_t>(0x7FFFFFF0, badPageLength.data() + pageOffset);
    QByteArray negativePageLength = good;
    qToLittleEndian<int32_t>(-8, negativePageLength.data() + pageOffset);
    const Case cases[] = {
        {"truncated", good.left(good.size() - 3)},
        {"index size not a multiple of four", patched(4, 5)},
        {"negative index size", patched(4, -4)},
        {"index larger than the file", patched(4, 0x40000000)},
        {"page offset outside the file", patched(8, 0x7FFFFF00)},
        {"page offset inside the header", patched(8, 2)},
        {"negative left edge count", patched(12, -4)},
        {"page length beyond the file", badPageLength},
        {"negative page length", negativePageLength},
        {"empty", QByteArray()},
        {"page listed twice", table(first, first)},
        {"pages out of order", table(second, first)},
    };
    // Each case is written to its own file, opened and read page by page; a fault may surface
    // either at opening or while a page is read.
    for (const Case &c : cases) {
        QFile f(Path("bad.stt"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.bytes);
        f.close();
        try {
            auto s = PageStore::OpenReadOnly(Path("bad.stt"));
            // Reading every page reaches faults that opening alone does not check, such as a bad
            // page length.
            for (int page = 1; page <= s->IndexedPageCount(); ++page)
                ReadPage(*s, page);
            ADD_FAILURE() << c.name << " was accepted";
        } catch (const EngineError &e) {
            EXPECT_EQ(e.message(), KzrText::InvalidFileStructure) << c.name;
        }
    }
}

} // namespace
