/*
 * Reads and writes the two-block header at the front of a static report file and handles its
 * stored password. Write lays down block 1 (creation time, producer, printer, unit) and block 2
 * (density, page settings, scrambled password), each starting with an int32 patched afterwards
 * with the block's byte length. Read checks both lengths against the file, then fills the header
 * in stages, recording in ReadUpTo the last stage whose values passed their checks.
 * StaticPasswordVerifier turns a password into a salted PBKDF2-SHA256 verifier that
 * StaticPasswordMatches checks.
 */
#include "layout/staticheader.h"

#include "platform/codepage.h"
#include "platform/errors.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QDateTime>
#include <QIODevice>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>

namespace {
// Plausibility limits for a header read: block 2 must start at or below MaxBlock2Offset, and
// texts, counts or densities outside these bounds end the read early.
constexpr int32_t MaxBlock2Offset = 9999;
constexpr int32_t MaxTextLength = 10000;
constexpr int32_t MaxCount = 10000;
constexpr int32_t MinDensity = 10;
constexpr int32_t MaxDensity = 5000;

bool DensityPlausible(int32_t ppi)
{
    return ppi >= MinDensity && ppi <= MaxDensity;
}

// A string of the header whose length must not exceed MaxTextLength; the
// read stops (returns false) before the characters when it does.
bool ReadBoundedString(StoreReader &r, QString &out)
{
    const int64_t start = r.Pos();
    const int32_t count = r.ReadInt32();
    if (count > MaxTextLength)
        return false;
    // The count is only peeked; rewinding lets ReadString read the count and the characters
    // itself.
    r.Seek(start);
    out = r.ReadString();
    return true;
}

QString ReadPassword(StoreReader &r, bool &ok)
{
    const int64_t start = r.Pos();
    const int32_t count = r.ReadInt32();
    ok = count <= MaxTextLength;
    if (!ok)
        return {};
    // A wide password is read as a string. A narrow one is read as count bytes, unscrambled as
    // Latin-1 so each byte stays one character, then decoded through DecodeAnsi.
    if (r.Variant().WideStrings) {
        r.Seek(start);
        return ScrambleStaticPassword(r.ReadString());
    }
    QByteArray bytes = r.ReadBytes(count);
    const QString scrambled = ScrambleStaticPassword(QString::fromLatin1(bytes));
    return DecodeAnsi(scrambled.toLatin1());
}

// Reads the producer string as UTF-16 and switches the reader to 8-bit
// strings when the text holds a NUL or cannot be UTF-16 within block 1.
QString ReadProducer(StoreReader &r, int64_t block2)
{
    const int64_t start = r.Pos();
    const int32_t count = r.ReadInt32();
    if (count < 0)
        ThrowInvalidFileStructure();
    // The wide attempt is made only when count UTF-16 units fit before block 2; for example, a
    // count of 10 needs 20 bytes left. Falling back changes the reader's variant, so every later
    // string of the header, in both blocks, is read as 8-bit.
    if (int64_t(count) * 2 <= block2 - r.Pos()) {
        r.Seek(start);
        const QString wide = r.ReadString();
        if (!wide.contains(QChar(0)))
            return wide;
    }
    StoreVariant narrow = r.Variant();
    narrow.WideStrings = false;
    r.SetVariant(narrow);
    r.Seek(start);
    return r.ReadString();
}

int32_t Pbkdf2Iterations()
{
    return 100000;
}

// Computes the first 32-byte block of PBKDF2-HMAC-SHA256 with the password as key. The first U is
// the HMAC of the salt followed by the big-endian block index 1, each further U is the HMAC of the
// one before, and all of them are XORed together.
QByteArray Pbkdf2Sha256(const QByteArray &password, const QByteArray &salt, int iterations)
{
    QMessageAuthenticationCode mac(QCryptographicHash::Sha256, password);
    mac.addData(salt);
    mac.addData(QByteArray("\0\0\0\1", 4));
    QByteArray u = mac.result();
    QByteArray out = u;
    for (int i = 1; i < iterations; ++i) {
        mac.reset();
        mac.addData(u);
        u = mac.result();
        for (qsizetype k = 0; k < out.size(); ++k)
            out[k] = static_cast<char>(out[k] ^ u[k]);
    }
    return out;
}

const QString VerifierPrefix = QStringLiteral("$pbkdf2-sha256$");
} // namespace

// Counts days, including the fraction of a day, from the epoch in the code. The time is rebuilt
// from its date and time alone, so both sides are local wall-clock values. The epoch itself gives
// 0, and noon of the following day gives 1.5.
double DaysSince1899(const QDateTime &time)
{
    static const QDateTime epoch(QDate(1899, 12, 30), QTime(0, 0));
    const QDateTime local(time.date(), time.time());
    return double(epoch.msecsTo(local)) / 86400000.0;
}

// XORs the low byte of each character with a mask that depends on its index and on the text's
// length, so applying it twice gives back those low bytes. For a two-character text the masks are
// 0x74 and 0x91.
QString ScrambleStaticPassword(const QString &text)
{
    const qsizetype n = text.size();
    QString out(n, Qt::Uninitialized);
    for (qsizetype i = 0; i < n; ++i) {
        const int mask = (0x5A + 29 * int(i) + 13 * int(n)) & 0xFF;
        out[i] = QChar(ushort((text.at(i).unicode() & 0xFF) ^ mask));
    }
    return out;
}

bool IsStaticPasswordVerifier(const QString &stored)
{
    return stored.startsWith(VerifierPrefix);
}

QString StaticPasswordVerifier(const QString &password)
{
    // Empty passwords and ones already in verifier form come back unchanged, so saving a report
    // that already holds a verifier does not hash it again.
    if (password.isEmpty() || IsStaticPasswordVerifier(password))
        return password;
    QByteArray salt(16, Qt::Uninitialized);
    QRandomGenerator::system()->generate(salt.begin(), salt.end());
    const int iterations = Pbkdf2Iterations();
    const QByteArray hash = Pbkdf2Sha256(password.toUtf8(), salt, iterations);
    // The result is the prefix, then the iteration count, the base64 salt and the base64 hash
    // separated by '$'; StaticPasswordMatches splits it the same way.
    return VerifierPrefix + QString::number(iterations) + QLatin1Char('$') +
           QString::fromLatin1(salt.toBase64()) + QLatin1Char('$') +
           QString::fromLatin1(hash.toBase64());
}

bool StaticPasswordMatches(const QString &stored, const QString &typed)
{
    if (!IsStaticPasswordVerifier(stored))
        return stored == typed;
    const QStringList parts = stored.mid(VerifierPrefix.size()).split(QLatin1Char('$'));
    if (parts.size() != 3)
        return false;
    bool ok = false;
    const int iterations = parts[0].toInt(&ok);
    if (!ok || iterations < 1 || iterations > 10'000'000)
        return false;
    const QByteArray salt = QByteArray::fromBase64(parts[1].toLatin1());
    const QByteArray expected = QByteArray::fromBase64(parts[2].toLatin1());
    const QByteArray actual = Pbkdf2Sha256(typed.toUtf8(), salt, iterations);
    if (actual.size() != expected.size())
        return false;
    // Every byte is visited whatever the first difference, so the time taken does not depend on
    // where the hashes differ.
    char diff = 0;
    for (qsizetype i = 0; i < actual.size(); ++i)
        diff |= static_cast<char>(actual[i] ^ expected[i]);
    return diff == 0;
}

void StaticHeader::Write(QIODevice &device) const
{
    StoreWriter w(device);
    const int64_t start = w.Pos();
    w.WriteInt32(0);
    w.WriteFloat(static_cast<float>(CreationTime));
    w.WriteString(Producer);
    w.WriteString(Printer);
    w.WriteString(Unit);
    const int64_t block2 = w.Pos();
    // Block 1's length counts from its own length field, so when the header starts at offset 0 it
    // is also block 2's offset, which Read relies on.
    w.PatchInt32(start, static_cast<int32_t>(block2 - start));
    w.WriteInt32(0);
    w.WriteInt32(PixelsPerInchX);
    w.WriteInt32(PixelsPerInchY);
    w.WriteString(Description);
    w.WriteByte(SelectPrinter);
    w.WriteByte(Landscape);
    w.WriteByte(ClearMargins);
    w.WriteInt32(RecordsPerPage);
    w.WriteInt32(Columns);
    w.WriteFloat(LeftMarginMM);
    w.WriteFloat(RightMarginMM);
    w.WriteFloat(TopMarginMM);
    w.WriteFloat(BottomMarginMM);
    w.WriteFloat(ColumnSpaceMM);
    w.WriteString(PrinterName);
    w.WriteString(DocTitle);
    w.WriteByte(PrintIfBlank);
    w.WriteString(Author);
    w.WriteString(ChangedBy);
    w.WriteString(EngineVersion);
    w.WriteString(PaperSizeName);
    w.WriteString(PaperSourceName);
    w.WriteInt32(DuplexMode);
    w.WriteString(ScrambleStaticPassword(StaticPassword));
    w.PatchInt32(block2, static_cast<int32_t>(w.Pos() - block2));
}

StaticHeader StaticHeader::Read(QIODevice &device, bool *wide)
{
    StoreReader r(device, StoreVariant::Current());
    if (r.Size() < 10)
        ThrowInvalidFileStructure();
    r.Seek(0);
    const int32_t block2 = r.ReadInt32();
    // block2 must leave room for block 1's length and creation time (8 bytes), and for block 2's
    // length field before the end of the file.
    if (block2 < 8 || block2 > MaxBlock2Offset || block2 > r.Size() - 4)
        ThrowInvalidFileStructure();

    StaticHeader h;
    // The limit keeps block 1 reads from running into block 2; it is lifted again before seeking
    // there.
    r.SetLimit(block2);
    h.CreationTime = r.ReadFloat();
    h.Producer = ReadProducer(r, block2);
    h.Printer = r.ReadString();
    h.Unit = r.ReadString();
    r.SetLimit(r.Size());
    if (wide)
        *wide = r.Variant().WideStrings;

    r.Seek(block2);
    const int32_t length = r.ReadInt32();
    if (length < 4 || length > r.Size() - block2)
        ThrowInvalidFileStructure();
    r.SetLimit(block2 + int64_t(length));

    const int32_t ppiX = r.ReadInt32();
    const int32_t ppiY = r.ReadInt32();
    // Each stage returns early when its values fail their checks, leaving ReadUpTo at the last
    // stage that passed and later fields as the header was constructed.
    if (!DensityPlausible(ppiX) || !DensityPlausible(ppiY))
        return h;
    h.PixelsPerInchX = ppiX;
    h.PixelsPerInchY = ppiY;
    h.ReadUpTo = DensityRead;

    QString description;
    if (!ReadBoundedString(r, description))
        return h;
    h.Description = description;
    h.SelectPrinter = r.ReadByte();
    h.Landscape = r.ReadByte();
    h.ClearMargins = r.ReadByte();
    h.ReadUpTo = FlagsRead;

    const int32_t recordsPerPage = r.ReadInt32();
    const int32_t columns = r.ReadInt32();
    if (recordsPerPage > MaxCount || columns > MaxCount)
        return h;
    h.RecordsPerPage = recordsPerPage;
    h.Columns = columns;
    h.ReadUpTo = CountsRead;

    h.LeftMarginMM = r.ReadFloat();
    h.RightMarginMM = r.ReadFloat();
    h.TopMarginMM = r.ReadFloat();
    h.BottomMarginMM = r.ReadFloat();
    h.ColumnSpaceMM = r.ReadFloat();
    h.PrinterName = r.ReadString();
    h.DocTitle = r.ReadString();
    h.PrintIfBlank = r.ReadByte();
    h.Author = r.ReadString();
    h.ChangedBy = r.ReadString();
    h.EngineVersion = r.ReadString();
    h.PaperSizeName = r.ReadString();
    h.PaperSourceName = r.ReadString();
    h.DuplexMode = r.ReadInt32();
    h.ReadUpTo = SettingsRead;

    bool ok = false;
    const QString password = ReadPassword(r, ok);
    if (!ok)
        return h;
    h.StaticPassword = password;
    h.ReadUpTo = Complete;
    return h;
}
