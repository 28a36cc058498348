// Header of page stores and static report files, and saving a store as a
// static file.
#include "layout/pagestore.h"
#include "layout/staticfile.h"
#include "layout/staticheader.h"
#include "platform/errors.h"

#include <QBuffer>
#include <QDateTime>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

namespace {

// Every field is set away from its default, with non-ASCII text in the description and password,
// so the round trip can prove each one is kept.
StaticHeader SampleHeader()
{
    StaticHeader h;
    // Compared as a float after reading, since block 1 holds it as a 4-byte float.
    h.CreationTime = 46000.5;
    h.Producer = QStringLiteral("Folioscope 1.0");
    h.PixelsPerInchX = 120;
    h.PixelsPerInchY = 100;
    h.Description = QStringLiteral("Monthly ✓ sales");
    h.SelectPrinter = true;
    h.Landscape = true;
    h.ClearMargins = false;
    h.RecordsPerPage = 12;
    h.Columns = 3;
    h.LeftMarginMM = 10.5f;
    h.RightMarginMM = 11;
    h.TopMarginMM = 12;
    h.BottomMarginMM = 13;
    h.ColumnSpaceMM = 2.25f;
    h.PrinterName = QStringLiteral("Office");
    h.DocTitle = QStringLiteral("Sales");
    h.PrintIfBlank = true;
    h.Author = QStringLiteral("Nino");
    h.ChangedBy = QStringLiteral("Levan");
    h.EngineVersion = QStringLiteral("3.0.0.6");
    h.PaperSizeName = QStringLiteral("A4");
    h.PaperSourceName = QStringLiteral("Tray 2");
    h.DuplexMode = 2;
    h.StaticPassword = QStringLiteral("sécret");
    return h;
}

QByteArray Bytes(const StaticHeader &h)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    h.Write(buffer);
    return bytes;
}

// Taken by value because QBuffer needs a QByteArray it can point at and read.
StaticHeader ReadBytes(QByteArray bytes)
{
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    return StaticHeader::Read(buffer);
}

TEST(StaticHeader, WrittenAndReadBackGivesTheSameSettings)
{
    const StaticHeader h = SampleHeader();
    const StaticHeader back = ReadBytes(Bytes(h));
    EXPECT_EQ(back.ReadUpTo, StaticHeader::Complete);
    EXPECT_EQ(back.Producer, h.Producer);
    // Unit was never set, yet "pix" is written and read back.
    EXPECT_EQ(back.Unit, QStringLiteral("pix"));
    EXPECT_FLOAT_EQ(float(back.CreationTime), float(h.CreationTime));
    EXPECT_EQ(back.PixelsPerInchX, 120);
    EXPECT_EQ(back.PixelsPerInchY, 100);
    EXPECT_EQ(back.Description, h.Description);
    EXPECT_TRUE(back.SelectPrinter && back.Landscape && !back.ClearMargins && back.PrintIfBlank);
    EXPECT_EQ(back.RecordsPerPage, 12);
    EXPECT_EQ(back.Columns, 3);
    EXPECT_EQ(back.LeftMarginMM, 10.5f);
    EXPECT_EQ(back.BottomMarginMM, 13.0f);
    EXPECT_EQ(back.ColumnSpaceMM, 2.25f);
    EXPECT_EQ(back.PrinterName, h.PrinterName);
    EXPECT_EQ(back.DocTitle, h.DocTitle);
    EXPECT_EQ(back.Author, h.Author);
    EXPECT_EQ(back.ChangedBy, h.ChangedBy);
    EXPECT_EQ(back.EngineVersion, h.EngineVersion);
    EXPECT_EQ(back.PaperSizeName, h.PaperSizeName);
    EXPECT_EQ(back.PaperSourceName, h.PaperSourceName);
    EXPECT_EQ(back.DuplexMode, 2);
    EXPECT_EQ(back.StaticPassword, h.StaticPassword);
}

TEST(StaticHeader, PasswordIsNotStoredAsItsOwnCharacters)
{
    const QByteArray bytes = Bytes(SampleHeader());
    // The header must not contain the password's UTF-16 code units in a row.
    const QString password = QStringLiteral("sécret");
    EXPECT_EQ(bytes.indexOf(QByteArray(reinterpret_cast<const char *>(password.utf16()),
                                       password.size() * 2)),
              -1);
}

TEST(StaticHeader, BlockOffsetAndLengthAreSelfDescribing)
{
    StaticHeader h;
    h.Producer = QStringLiteral("P");
    const QByteArray bytes = Bytes(h);
    // block 1: offset, float, "P" (4+2), "" (4), "pix" (4+6)
    const int32_t block2 = qFromLittleEndian<int32_t>(bytes.constData());
    // 4 + 4 + 6 + 4 + 10 = 28, so block 2 starts at byte 28.
    EXPECT_EQ(block2, 4 + 4 + 6 + 4 + 10);
    // Block 2 begins with its own length, which runs to the end of the bytes.
    EXPECT_EQ(qFromLittleEndian<int32_t>(bytes.constData() + block2), bytes.size() - block2);
}

TEST(StaticHeader, ImpossibleHeadersRaiseInvalidStructure)
{
    QByteArray farOffset = Bytes(SampleHeader());
    qToLittleEndian<int32_t>(10000, farOffset.data());
    QByteArray negativeOffset = Bytes(SampleHeader());
    qToLittleEndian<int32_t>(-1, negativeOffset.data());
    // Nine zero bytes, an offset past the end, a negative offset and a header cut to 40 bytes must
    // all throw.
    const QByteArray cases[] = {QByteArray(9, '\0'), farOffset, negativeOffset,
                                Bytes(SampleHeader()).left(40)};
    for (const QByteArray &bytes : cases) {
        try {
            ReadBytes(bytes);
            ADD_FAILURE() << "accepted " << bytes.size() << " bytes";
        } catch (const EngineError &e) {
            EXPECT_EQ(e.message(), KzrText::InvalidFileStructure);
        }
    }
}

// Out-of-range values end the reading silently; what was read stays.
TEST(StaticHeader, OutOfRangeValuesStopTheReading)
{
    struct Case
    {
        const char *name;
        std::function<void(StaticHeader &)> spoil;
        StaticHeader::Stage expected;
    };
    // Each value lies just beyond its limit. The stage names how far reading got, and the fields
    // after it keep their defaults: a density of 96 and 1 column.
    const Case cases[] = {
        {"density 4", [](StaticHeader &h) { h.PixelsPerInchY = 4; }, StaticHeader::NothingRead},
        {"density 5001", [](StaticHeader &h) { h.PixelsPerInchX = 5001; },
         StaticHeader::NothingRead},
        {"long description", [](StaticHeader &h) { h.Description = QString(10001, 'd'); },
         StaticHeader::DensityRead},
        {"columns", [](StaticHeader &h) { h.Columns = 10001; }, StaticHeader::FlagsRead},
        {"records per page", [](StaticHeader &h) { h.RecordsPerPage = 10001; },
         StaticHeader::FlagsRead},
        {"long password", [](StaticHeader &h) { h.StaticPassword = QString(10001, 'p'); },
         StaticHeader::SettingsRead},
        {"nothing wrong", [](StaticHeader &) {}, StaticHeader::Complete},
    };
    for (const Case &c : cases) {
        StaticHeader h = SampleHeader();
        c.spoil(h);
        const StaticHeader back = ReadBytes(Bytes(h));
        EXPECT_EQ(back.ReadUpTo, c.expected) << c.name;
        if (c.expected == StaticHeader::NothingRead) {
            EXPECT_EQ(back.PixelsPerInchX, 96) << c.name;
        }
        if (c.expected == StaticHeader::FlagsRead) {
            EXPECT_EQ(back.Columns, 1) << c.name;
        }
    }
}

TEST(StaticHeader, EightBitStringsOfOlderFilesAreDetected)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    StoreWriter w(buffer);
    w.WriteInt32(0);
    w.WriteFloat(1);
    // Strings are written as a length and then one byte per character, the form of older files.
    w.WriteInt32(4), w.WriteBytes("KZ 2", 4);
    w.WriteInt32(0);
    w.WriteInt32(3), w.WriteBytes("pix", 3);
    const int64_t block2 = w.Pos();
    // The offset of block 2 is patched into the first int32 once it is known.
    w.PatchInt32(0, int32_t(block2));
    // A placeholder for block 2's length, patched once the block is written.
    w.WriteInt32(0);
    w.WriteInt32(4), w.WriteInt32(96); // stops the reading before any block 2 string
    w.PatchInt32(block2, int32_t(w.Pos() - block2));
    buffer.close();
    bool wide = true;
    buffer.open(QIODevice::ReadOnly);
    const StaticHeader h = StaticHeader::Read(buffer, &wide);
    // The reader reports through this flag that the strings were 8-bit.
    EXPECT_FALSE(wide);
    EXPECT_EQ(h.Producer, QStringLiteral("KZ 2"));
    EXPECT_EQ(h.Unit, QStringLiteral("pix"));
}

TEST(StaticPassword, TransformIsSelfInverseAndKeepsLength)
{
    // The empty string, one letter and non-ASCII text each keep their length and come back when
    // scrambled twice.
    for (const QString &p : {QString(), QStringLiteral("a"), QStringLiteral("Passwörd ÿ~")}) {
        const QString s = ScrambleStaticPassword(p);
        EXPECT_EQ(s.size(), p.size());
        EXPECT_EQ(ScrambleStaticPassword(s), p);
    }
    EXPECT_NE(ScrambleStaticPassword(QStringLiteral("abc")), QStringLiteral("abc"));
}

TEST(StaticPassword, VerifierChecksWithoutHoldingThePassword)
{
    const QString verifier = StaticPasswordVerifier(QStringLiteral("open sesame"));
    EXPECT_FALSE(verifier.contains(QStringLiteral("sesame")));
    EXPECT_TRUE(StaticPasswordMatches(verifier, QStringLiteral("open sesame")));
    EXPECT_FALSE(StaticPasswordMatches(verifier, QStringLiteral("Open sesame")));
    // A verifier given again is returned unchanged, and an empty password gives an empty verifier.
    EXPECT_EQ(StaticPasswordVerifier(verifier), verifier);
    EXPECT_EQ(StaticPasswordVerifier(QString()), QString());
    // plain passwords of older files compare as they are
    EXPECT_TRUE(StaticPasswordMatches(QStringLiteral("old"), QStringLiteral("old")));
    // A value in the verifier's form is never compared as plain text.
    EXPECT_FALSE(StaticPasswordMatches(QStringLiteral("$pbkdf2-sha256$x"), QStringLiteral("x")));
}

TEST(StaticFile, SavingWithALongerHeaderMovesEveryPageIndexEntry)
{
    QTemporaryDir dir;
    auto store = PageStore::Create(dir.filePath(QStringLiteral("p.tmp")));
    StaticHeader h;
    h.Producer = QStringLiteral("P");
    h.Write(store->Stream());
    StoreWriter w = store->Writer();
    for (int page = 1; page <= 2; ++page) {
        store->BeginPage(page);
        ObjectRecord r;
        r.Kind = 101;
        r.Text.Text = QStringLiteral("page %1").arg(page);
        r.Text.FontName = QStringLiteral("Arial");
        WriteObjectRecord(w, r);
        // The same left edge 7 is added on both pages, yet it reads back once.
        store->AddLeftEdge(7);
    }
    store->WriteTail();

    StaticHeader longer = h;
    // One more UTF-16 character grows the header by 2 bytes, since "PQRS" replaces "P".
    longer.Producer = QStringLiteral("PQRS"); // 3 characters, 6 bytes more
    const QString saved = dir.filePath(QStringLiteral("out.stt"));
    SaveStoreAsStaticFile(*store, &longer, saved);

    QFile oldFile(store->FileName()), newFile(saved);
    ASSERT_TRUE(oldFile.open(QIODevice::ReadOnly) && newFile.open(QIODevice::ReadOnly));
    const QByteArray before = oldFile.readAll(), after = newFile.readAll();
    ASSERT_EQ(after.size(), before.size() + 6);
    for (int k = 1; k <= 2; ++k) {
        // k = 1 reads the int32 at size - 12 and k = 2 at size - 8; each must be 6 more in the
        // saved file.
        const int64_t at = -8 - 8 + 4 * k;
        EXPECT_EQ(qFromLittleEndian<int32_t>(after.constData() + after.size() + at),
                  qFromLittleEndian<int32_t>(before.constData() + before.size() + at) + 6);
    }
    auto reopened = PageStore::OpenReadOnly(saved);
    EXPECT_EQ(reopened->ReadLeftEdges(), std::vector<int32_t>{7});
    PageCursor cursor(*reopened, 2);
    EXPECT_EQ(cursor.Next().Text.Text, QStringLiteral("page 2"));
}

TEST(StaticFile, FailedSaveLeavesNoFile)
{
    QTemporaryDir dir;
    auto store = PageStore::Create(dir.filePath(QStringLiteral("p.tmp")));
    // A header with no pages and no tail cannot be saved.
    StaticHeader().Write(store->Stream()); // no pages and no tail: not a store to save
    const QString saved = dir.filePath(QStringLiteral("out.stt"));
    StaticHeader h;
    EXPECT_THROW(SaveStoreAsStaticFile(*store, &h, saved), EngineError);
    // The failed save must not leave a partial file behind.
    EXPECT_FALSE(QFile::exists(saved));
    // A target in a directory that does not exist also throws.
    EXPECT_THROW(SaveStoreAsStaticFile(*store, &h, dir.filePath(QStringLiteral("gone/out.stt"))),
                 EngineError);
}

} // namespace
