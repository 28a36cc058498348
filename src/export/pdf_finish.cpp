/*
 * Rewrites a PDF made by another writer into an export file. It finds the trailer and the one
 * cross-reference table near the end of the source, turns the table into per-object offsets, and
 * copies the objects in file order. Each object runs up to the next object's start or up to the
 * table. On the way, the document information object is replaced under its own number, and every
 * font dictionary gets a subset tag from SubsetNames, which learns tags from font descriptors as
 * it passes them. Edited objects change length, so offsets are recorded as each object is written,
 * and a new table and trailer end the file. Any departure from the expected layout throws through
 * Unreadable.
 */
#include "export/pdf_finish.h"

#include "export/export_file.h"
#include "platform/errors.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QHash>
#include <QIODevice>
#include <QRegularExpression>
#include <algorithm>
#include <vector>

namespace {

// The trailer and startxref are looked for only in this many bytes at the end of the source; a
// smaller file is read whole.
constexpr qint64 TrailerSearch = 1024;
// Each classic cross-reference entry is exactly 20 bytes: a ten-digit offset, a space, a
// five-digit generation, a space, the type letter at index 17, then a two-byte end of line, as in
// "0000001234 00000 n \n".
constexpr int XrefEntrySize = 20;

[[noreturn]] void Unreadable()
{
    throw FscError(QStringLiteral("The PDF writer made a file that cannot be finished."));
}

// Reads exactly size bytes at offset or throws, so a short read counts as a malformed file and
// callers never get partial data.
QByteArray ReadAt(QIODevice &source, qint64 offset, qint64 size)
{
    if (!source.seek(offset))
        Unreadable();
    QByteArray bytes = source.read(size);
    if (bytes.size() != size)
        Unreadable();
    return bytes;
}

struct Trailer
{
    qint64 XrefAt = 0;
    int Size = 0;
    int Root = 0;
    int Info = 0;
};

// Returns the first capture group as an int and throws when the pattern is absent, so a trailer
// without /Size, /Root or /Info stops the export.
int Captured(const QByteArray &text, const char *pattern)
{
    const auto match = QRegularExpression(QLatin1String(pattern)).match(QString::fromLatin1(text));
    if (!match.hasMatch())
        Unreadable();
    return match.captured(1).toInt();
}

Trailer ReadTrailer(QIODevice &source)
{
    const qint64 size = source.size();
    const qint64 from = std::max<qint64>(0, size - TrailerSearch);
    const QByteArray tail = ReadAt(source, from, size - from);
    // The last occurrences are taken, and startxref must come after trailer so that the text
    // between them is the trailer dictionary.
    const qsizetype trailerAt = tail.lastIndexOf("trailer");
    const qsizetype startAt = tail.lastIndexOf("startxref");
    if (trailerAt < 0 || startAt < trailerAt)
        Unreadable();
    const QByteArray dictionary = tail.mid(trailerAt, startAt - trailerAt);
    Trailer t;
    t.Size = Captured(dictionary, "/Size\\s+(\\d+)");
    t.Root = Captured(dictionary, "/Root\\s+(\\d+)\\s+0\\s+R");
    t.Info = Captured(dictionary, "/Info\\s+(\\d+)\\s+0\\s+R");
    const auto xref = QRegularExpression(QStringLiteral("startxref\\s+(\\d+)"))
                          .match(QString::fromLatin1(tail.mid(startAt)));
    if (!xref.hasMatch())
        Unreadable();
    t.XrefAt = xref.captured(1).toLongLong();
    return t;
}

// Offsets of objects 1 .. size-1 from a table of one subsection "0 size".
std::vector<qint64> ReadOffsets(QIODevice &source, const Trailer &t)
{
    // At most 64 bytes are read, which is enough for the "xref" line and the "0 N" subsection
    // header; near the end of the file fewer are read so that ReadAt does not throw. The count N
    // must equal the trailer's /Size.
    const QByteArray head =
        ReadAt(source, t.XrefAt, std::min<qint64>(64, source.size() - t.XrefAt));
    const auto match = QRegularExpression(QStringLiteral("^xref\\s+0\\s+(\\d+)\\s*\\n"))
                           .match(QString::fromLatin1(head));
    if (!match.hasMatch() || match.captured(1).toInt() != t.Size)
        Unreadable();
    // The entries start right after the matched header, and all Size of them, free entry 0
    // included, are read in one block.
    const QByteArray table =
        ReadAt(source, t.XrefAt + match.capturedLength(0), qint64(t.Size) * XrefEntrySize);
    std::vector<qint64> offsets(static_cast<size_t>(t.Size), -1);
    // Only entries typed 'n' are in use and carry a ten-digit offset; the others stay -1, so
    // FinishPdf skips them.
    for (int n = 1; n < t.Size; ++n)
        if (table.at(n * XrefEntrySize + 17) == 'n')
            offsets[n] = table.mid(n * XrefEntrySize, 10).toLongLong();
    return offsets;
}

// Encodes text as a UTF-16BE hex string with a byte-order mark: "Aé" becomes <FEFF004100E9>.
QByteArray PdfText(const QString &text)
{
    QByteArray hex("<FEFF");
    for (const QChar c : text)
        hex += QByteArray::number(c.unicode(), 16).rightJustified(4, '0').toUpper();
    return hex + '>';
}

} // namespace

// Title is always written, even when empty; Author is left out when empty; Producer repeats
// Creator; CreationDate is the current UTC time in PDF date form, ending in Z.
QByteArray PdfInformationDictionary(const PdfInformation &information)
{
    QByteArray object = "<<\n/Title " + PdfText(information.Title) + "\n";
    if (!information.Author.isEmpty())
        object += "/Author " + PdfText(information.Author) + "\n";
    object +=
        "/Creator " + PdfText(information.Creator) + "\n/Producer " + PdfText(information.Creator) +
        "\n/CreationDate (D:" +
        QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddHHmmss")).toLatin1() +
        "Z)\n>>";
    return object;
}

namespace {

// Keeps the object's original number, so the trailer's /Info reference still points at it.
QByteArray InformationObject(int number, const PdfInformation &information)
{
    return QByteArray::number(number) + " 0 obj\n" + PdfInformationDictionary(information) +
           "\nendobj\n";
}

// Gives "/BaseFont /Name" the subset tag of Name's descriptor; descriptors
// come before the fonts that use them, and a font without one gets a tag
// made from its name.
class SubsetNames
{
public:
    // Records the six-letter tag of a descriptor's "/FontName /TAG+Name" under Name. Only the part
    // before any stream keyword is searched.
    void Note(const QByteArray &object)
    {
        static const QRegularExpression descriptor(
            QStringLiteral("/FontName\\s*/([A-Z]{6})\\+([^\\s/<>\\[\\]()]+)"));
        const auto match = descriptor.match(QString::fromLatin1(DictionaryPart(object)));
        if (match.hasMatch())
            m_tags.insert(match.captured(2).toLatin1(), match.captured(1).toLatin1());
    }

    // In a /Type /Font dictionary, inserts a tag after "/BaseFont /", so "/BaseFont /Name" becomes
    // "/BaseFont /TAGXYZ+Name". Names that already carry a tag ('+' at index 6) and all other
    // objects come back unchanged.
    QByteArray Tagged(const QByteArray &object) const
    {
        const QByteArray dictionary = DictionaryPart(object);
        const QByteArray key("/BaseFont /");
        const qsizetype at = dictionary.indexOf(key);
        if (at < 0 || !dictionary.contains("/Type /Font"))
            return object;
        const qsizetype nameAt = at + key.size();
        qsizetype end = nameAt;
        // The name ends at PDF whitespace or at a delimiter.
        while (end < dictionary.size() && !QByteArray(" \r\n\t/<>[]()").contains(dictionary[end]))
            ++end;
        const QByteArray name = dictionary.mid(nameAt, end - nameAt);
        if (name.size() > 7 && name[6] == '+')
            return object;
        QByteArray tagged = object;
        tagged.insert(nameAt, TagOf(name) + '+');
        return tagged;
    }

private:
    static QByteArray DictionaryPart(const QByteArray &object)
    {
        const qsizetype stream = object.indexOf("stream");
        return stream < 0 ? object : object.left(stream);
    }

    // Prefers the tag learned from the descriptor so that the font and its descriptor agree.
    // Otherwise it derives six letters from the name's SHA-1, each byte mod 26, so the same name
    // always gets the same tag.
    QByteArray TagOf(const QByteArray &name) const
    {
        const auto found = m_tags.constFind(name);
        if (found != m_tags.constEnd())
            return *found;
        const QByteArray digest = QCryptographicHash::hash(name, QCryptographicHash::Sha1);
        QByteArray tag;
        for (int i = 0; i < 6; ++i)
            tag += char('A' + static_cast<uchar>(digest[i]) % 26);
        return tag;
    }

    // Maps a base font name to its subset tag; only Note fills it.
    QHash<QByteArray, QByteArray> m_tags;
};

} // namespace

void FinishPdf(QIODevice &source, ExportFile &out, const PdfInformation &information)
{
    const Trailer trailer = ReadTrailer(source);
    const std::vector<qint64> offsets = ReadOffsets(source, trailer);
    std::vector<int> order;
    // Objects in use, sorted by their place in the file, because the copy walks the file from
    // front to back.
    for (int n = 1; n < trailer.Size; ++n)
        if (offsets[n] >= 0)
            order.push_back(n);
    std::sort(order.begin(), order.end(), [&](int a, int b) { return offsets[a] < offsets[b]; });
    // Every object must lie before the cross-reference table, because the last object is taken to
    // run up to it.
    if (order.empty() || offsets[order.back()] >= trailer.XrefAt)
        Unreadable();

    // Bytes before the first object (the header) are copied unchanged, so output offsets start
    // where the source's did.
    qint64 written = offsets[order.front()];
    out.Write(ReadAt(source, 0, written));
    std::vector<qint64> newOffsets(static_cast<size_t>(trailer.Size), -1);
    SubsetNames names;
    for (size_t i = 0; i < order.size(); ++i) {
        const int n = order[i];
        // An object's bytes run to the next object's start, so any whitespace between objects is
        // copied along with it.
        const qint64 end = i + 1 < order.size() ? offsets[order[i + 1]] : trailer.XrefAt;
        QByteArray object = ReadAt(source, offsets[n], end - offsets[n]);
        if (n == trailer.Info) {
            object = InformationObject(n, information);
        } else {
            // Note comes before Tagged, so a descriptor's tag is known when a later font uses it.
            names.Note(object);
            object = names.Tagged(object);
        }
        newOffsets[n] = written;
        out.Write(object);
        written += object.size();
    }

    // Entry 0 heads the free list; numbers that were not in use get free entries, so the source's
    // numbering is kept.
    QByteArray xref = "xref\n0 " + QByteArray::number(trailer.Size) + "\n0000000000 65535 f \n";
    for (int n = 1; n < trailer.Size; ++n)
        xref += newOffsets[n] < 0
                    ? QByteArray("0000000000 65535 f \n")
                    : QByteArray::number(newOffsets[n]).rightJustified(10, '0') + " 00000 n \n";
    // The new trailer keeps the source's /Size, /Root and /Info numbers; startxref is written, the
    // offset where this table begins.
    xref += "trailer\n<<\n/Size " + QByteArray::number(trailer.Size) + "\n/Info " +
            QByteArray::number(trailer.Info) + " 0 R\n/Root " + QByteArray::number(trailer.Root) +
            " 0 R\n>>\nstartxref\n" + QByteArray::number(written) + "\n%%EOF\n";
    out.Write(xref);
}
