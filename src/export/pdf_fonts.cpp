/*
 * Builds the embedded TrueType fonts of a PDF. PdfFonts maps each QFont to a sized face, caches
 * faces by the family, style and weight Qt resolved, and turns text into two-byte glyph ids from
 * Qt's character-to-glyph lookup and the hmtx advances. It refuses any character that needs
 * shaping or that the face lacks. AppendGlyphs marks each drawn glyph with its character. After
 * drawing, WriteFonts emits for each used face a Type0 font, its CIDFontType2 descendant with
 * widths, a descriptor, a subset font file from SubsetTrueType and a ToUnicode map. Subsetting
 * keeps glyph ids and empties unused glyphs, so content streams written earlier stay valid.
 */
#include "export/pdf_fonts.h"

#include "export/pdf_objects.h"
#include "platform/errors.h"

#include <QtEndian>
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <map>

namespace {

// Characters below this are looked up in a table per face.
constexpr char16_t GlyphTableSize = 0x2400;

// Characters that are drawn glyph by glyph with plain advances, as Qt lays
// them out without kerning: Latin, Greek, Cyrillic, punctuation, currency,
// letterlike symbols, arrows, mathematical and technical signs. Everything
// else (marks, joining and right-to-left scripts, invisible format
// characters, surrogates) needs shaping.
bool DrawnWithoutShaping(char16_t c)
{
    // The ranges are half-open. U+00AD is left out, and everything from U+2100 up to the table
    // size counts, so any unit accepted here also fits the per-face glyph table.
    return (c >= 0x20 && c < 0x7F) || (c >= 0xA0 && c < 0x300 && c != 0xAD) ||
           (c >= 0x370 && c < 0x483) || (c >= 0x48A && c < 0x530) || (c >= 0x1E00 && c < 0x200B) ||
           (c >= 0x2010 && c < 0x2028) || (c >= 0x2030 && c < 0x2060) ||
           (c >= 0x20A0 && c < 0x20C0) || (c >= 0x2100 && c < GlyphTableSize);
}

[[noreturn]] void Malformed()
{
    throw FscError(QStringLiteral("A font cannot be embedded in the PDF file."));
}

// Big-endian 16-bit read with a bounds check: an offset past the table throws through Malformed,
// and U32 and S16 get the same check.
quint16 U16(const QByteArray &table, qsizetype at)
{
    const QByteArrayView bytes(table);
    if (at < 0 || at + 2 > bytes.size())
        Malformed();
    return static_cast<quint16>(quint8(bytes.at(at)) << 8 | quint8(bytes.at(at + 1)));
}

qint16 S16(const QByteArray &table, qsizetype at)
{
    return static_cast<qint16>(U16(table, at));
}

quint32 U32(const QByteArray &table, qsizetype at)
{
    return quint32(U16(table, at)) << 16 | U16(table, at + 2);
}

void PutU16(QByteArray &out, quint16 v)
{
    out.append(char(v >> 8)).append(char(v & 0xFF));
}

void PutU32(QByteArray &out, quint32 v)
{
    PutU16(out, quint16(v >> 16));
    PutU16(out, quint16(v & 0xFFFF));
}

// TrueType table checksum: the sum of big-endian 32-bit words modulo 2^32, with the data
// zero-padded to a multiple of four, so 5 bytes get 3 zero bytes.
quint32 Checksum(const QByteArray &data)
{
    quint32 sum = 0;
    QByteArray padded = data;
    while (padded.size() % 4 != 0)
        padded.append('\0');
    for (qsizetype at = 0; at < padded.size(); at += 4)
        sum += qFromBigEndian<quint32>(padded.constData() + at);
    return sum;
}

// Offsets of the glyphs in glyf, numGlyphs + 1 of them.
std::vector<quint32> GlyphOffsets(const QByteArray &head, const QByteArray &loca, int numGlyphs)
{
    // head's indexToLocFormat at offset 50: nonzero means 32-bit loca entries, zero means 16-bit
    // entries that hold half the offset, hence the doubling.
    const bool longOffsets = S16(head, 50) != 0;
    std::vector<quint32> offsets(static_cast<size_t>(numGlyphs) + 1);
    for (int i = 0; i <= numGlyphs; ++i)
        offsets[i] = longOffsets ? U32(loca, i * 4) : U16(loca, i * 2) * 2u;
    return offsets;
}

// Adds the parts of composite glyphs to the used set.
void AddComponents(const QByteArray &glyf, const std::vector<quint32> &offsets,
                   std::vector<bool> &used)
{
    // Composite glyph flags: arguments as words, one scale, separate x and y scales, a 2x2 matrix,
    // and more components following.
    constexpr quint16 WordArgs = 0x1, Scale = 0x8, More = 0x20, XYScale = 0x40, TwoByTwo = 0x80;
    std::vector<int> pending;
    for (size_t g = 0; g < used.size(); ++g)
        if (used[g])
            pending.push_back(static_cast<int>(g));
    // Works through a stack, so parts of parts are added too. A glyph is pushed only when it first
    // becomes used, so the loop ends even on cycles.
    while (!pending.empty()) {
        const int g = pending.back();
        pending.pop_back();
        const quint32 start = offsets[g];
        // Empty glyphs and simple glyphs (contour count not negative) have no parts. A composite
        // starts with a negative count, and its components follow the 10-byte glyph header.
        if (offsets[g + 1] <= start || S16(glyf, start) >= 0)
            continue;
        qsizetype at = start + 10;
        quint16 flags = More;
        while (flags & More) {
            flags = U16(glyf, at);
            const quint16 part = U16(glyf, at + 2);
            // Skips the flags and index (4 bytes), then the two arguments as words (4) or bytes
            // (2), then the transform: 2 bytes for one scale, 4 for x and y, 8 for a 2x2 matrix.
            at += 4 + ((flags & WordArgs) ? 4 : 2);
            at += (flags & Scale) ? 2 : (flags & XYScale) ? 4 : (flags & TwoByTwo) ? 8 : 0;
            // Part indexes beyond the glyph count are ignored.
            if (part < used.size() && !used[part]) {
                used[part] = true;
                pending.push_back(part);
            }
        }
    }
}

QByteArray WithChecksumAdjustment(QByteArray font, qsizetype headAt)
{
    // Sets head's checkSumAdjustment at offset 8 so that the whole file sums to the standard
    // TrueType constant. The field must be zero when the sum is taken, which SubsetTrueType
    // ensures.
    const quint32 adjustment = 0xB1B0AFBAu - Checksum(font);
    qToBigEndian<quint32>(adjustment, font.data() + headAt + 8);
    return font;
}

QByteArray FontFile(const std::map<QByteArray, QByteArray> &tables)
{
    // Table directory fields: searchRange is 16 times the largest power of two not above the
    // count, entrySelector is its log2, and rangeShift is the rest. 6 tables give 64, 2 and 32; 9
    // tables give 128, 3 and 16.
    const auto count = static_cast<quint16>(tables.size());
    quint16 power = 1, log2 = 0;
    while (power * 2 <= count) {
        power *= 2;
        ++log2;
    }
    QByteArray out;
    PutU32(out, 0x00010000);
    PutU16(out, count);
    PutU16(out, quint16(power * 16));
    PutU16(out, log2);
    PutU16(out, quint16(count * 16 - power * 16));
    // Data starts after the 12-byte header and 16 bytes per directory entry. Each table's start is
    // rounded up to four bytes, which matches the padding appended below.
    quint32 offset = 12 + 16u * count;
    qsizetype headAt = -1;
    // std::map iterates in tag order, which sorts the table directory; both loops walk the same
    // order, so the offsets match the data.
    for (const auto &[tag, data] : tables) {
        out.append(tag);
        PutU32(out, Checksum(data));
        PutU32(out, offset);
        PutU32(out, static_cast<quint32>(data.size()));
        if (tag == "head")
            headAt = offset;
        offset += (static_cast<quint32>(data.size()) + 3) & ~3u;
    }
    for (const auto &entry : tables) {
        out.append(entry.second);
        while (out.size() % 4 != 0)
            out.append('\0');
    }
    return WithChecksumAdjustment(out, headAt);
}

// Four uppercase hex digits of the low 16 bits: 300 gives "012C".
std::string Hex4(unsigned value)
{
    static const char digits[] = "0123456789ABCDEF";
    return {digits[(value >> 12) & 15], digits[(value >> 8) & 15], digits[(value >> 4) & 15],
            digits[value & 15]};
}

} // namespace

QByteArray SubsetTrueType(const QRawFont &font, const std::vector<bool> &wanted)
{
    QByteArray head = font.fontTable("head");
    const QByteArray loca = font.fontTable("loca");
    const QByteArray glyf = font.fontTable("glyf");
    const QByteArray maxp = font.fontTable("maxp");
    // maxp's numGlyphs at offset 4.
    const int numGlyphs = U16(maxp, 4);
    const std::vector<quint32> offsets = GlyphOffsets(head, loca, numGlyphs);
    // The last loca entry bounds all glyph data, so this one check covers every copy from glyf
    // below.
    if (offsets.back() > static_cast<quint32>(glyf.size()))
        Malformed();
    std::vector<bool> used = wanted;
    // Sizes the set to the glyph count; glyphs beyond wanted count as unused.
    used.resize(static_cast<size_t>(numGlyphs), false);
    used[0] = true; // the missing-glyph shape
    AddComponents(glyf, offsets, used);

    QByteArray newGlyf;
    QByteArray newLoca;
    // Every glyph keeps a loca entry, and an unused or empty glyph gets two equal offsets, so
    // glyph ids do not change. Copied glyphs are padded to four bytes, so every offset is a
    // multiple of four.
    for (int g = 0; g < numGlyphs; ++g) {
        PutU32(newLoca, static_cast<quint32>(newGlyf.size()));
        if (used[g] && offsets[g + 1] > offsets[g]) {
            newGlyf.append(glyf.constData() + offsets[g], offsets[g + 1] - offsets[g]);
            while (newGlyf.size() % 4 != 0)
                newGlyf.append('\0');
        }
    }
    PutU32(newLoca, static_cast<quint32>(newGlyf.size()));
    qToBigEndian<quint16>(1, head.data() + 50); // long loca offsets
    qToBigEndian<quint32>(0, head.data() + 8);  // checksum adjustment, set at the end

    // Tables not listed here, such as cmap, are left out; the PDF addresses glyphs by id through
    // CIDToGIDMap /Identity.
    std::map<QByteArray, QByteArray> tables{{"head", head},
                                            {"hhea", font.fontTable("hhea")},
                                            {"hmtx", font.fontTable("hmtx")},
                                            {"maxp", maxp},
                                            {"loca", newLoca},
                                            {"glyf", newGlyf}};
    // The hinting programs keep glyphs as the font draws them at small sizes.
    for (const char *tag : {"cvt ", "fpgm", "prep"}) {
        const QByteArray table = font.fontTable(tag);
        if (!table.isEmpty())
            tables.emplace(tag, table);
    }
    return FontFile(tables);
}

// State of one face, shared by measuring, drawing and WriteFonts. glyphOf caches lookups, used and
// unicodeOf record what AppendGlyphs drew, and resource is the n of /Fn.
struct PdfFonts::Face
{
    QRawFont raw;
    double unitsPerEm = 1000;
    std::string baseName;
    bool italic = false;
    int resource = 0;
    std::vector<float> advances;     // per glyph, design units
    std::vector<unsigned> glyphOf;   // per character below GlyphTableSize
    std::vector<char16_t> unicodeOf; // per glyph
    std::vector<bool> used;
    bool anyUsed = false;
};

namespace {
// Marks a glyphOf entry that has not been looked up; 0 is a real cached answer that means refused.
constexpr unsigned Unknown = std::numeric_limits<unsigned>::max();

// Builds a PDF name from the family plus any style other than Regular. Family "Serif" with style
// "Bold Italic" gives "Serif-BoldItalic", because spaces, characters outside printable ASCII and
// PDF delimiters are dropped. An empty result becomes "Font".
std::string BaseNameOf(const QRawFont &raw)
{
    QString name = raw.familyName();
    const QString style = raw.styleName();
    if (!style.isEmpty() && style.compare(QStringLiteral("Regular"), Qt::CaseInsensitive) != 0)
        name += u'-' + style;
    std::string out;
    for (const QChar c : name)
        if (c.unicode() > 0x20 && c.unicode() < 0x7F && !QStringLiteral("()<>[]{}/%#").contains(c))
            out += static_cast<char>(c.unicode());
    return out.empty() ? std::string("Font") : out;
}

std::vector<float> AdvancesOf(const QRawFont &raw, int numGlyphs)
{
    const QByteArray hhea = raw.fontTable("hhea");
    const QByteArray hmtx = raw.fontTable("hmtx");
    // hhea's numberOfHMetrics at offset 34. hmtx holds that many 4-byte entries, and glyphs past
    // them reuse the last advance.
    const int metrics = U16(hhea, 34);
    if (metrics < 1)
        Malformed();
    std::vector<float> advances(static_cast<size_t>(numGlyphs));
    for (int g = 0; g < numGlyphs; ++g)
        advances[g] = U16(hmtx, std::min(g, metrics - 1) * 4);
    return advances;
}
} // namespace

PdfFonts::PdfFonts(PdfObjectWriter &writer) : m_writer(writer)
{
}
PdfFonts::~PdfFonts() = default;

int PdfFonts::FaceFor(const QFont &font)
{
    QRawFont raw = QRawFont::fromFont(font);
    if (!raw.isValid())
        return -1;
    // Qt slants or emboldens a face that lacks the style; the embedded
    // outlines would not.
    if (font.bold() && raw.weight() < QFont::DemiBold)
        return -1;
    if (font.italic() && raw.style() == QFont::StyleNormal)
        return -1;
    // Faces are keyed by what Qt resolved rather than by the QFont asked for, so sizes and
    // requests that land on one face share one embedded font.
    const QString key = raw.familyName() + u'|' + raw.styleName() + u'|' +
                        QString::number(raw.weight()) + u'|' + QString::number(raw.style());
    const auto found = m_faceByName.constFind(key);
    if (found != m_faceByName.constEnd())
        return *found;
    // Without these tables, glyf and loca in particular, the font has no TrueType outlines and is
    // refused.
    for (const char *tag : {"glyf", "loca", "head", "hhea", "hmtx", "maxp"})
        if (raw.fontTable(tag).isEmpty())
            return -1;
    auto face = std::make_unique<Face>();
    const int numGlyphs = U16(raw.fontTable("maxp"), 4);
    face->unitsPerEm = raw.unitsPerEm();
    face->baseName = BaseNameOf(raw);
    face->italic = raw.style() != QFont::StyleNormal;
    face->advances = AdvancesOf(raw, numGlyphs);
    face->glyphOf.assign(GlyphTableSize, Unknown);
    face->unicodeOf.assign(static_cast<size_t>(numGlyphs), 0);
    face->used.assign(static_cast<size_t>(numGlyphs), false);
    face->raw = raw;
    // Resource numbers start at 1 and follow creation order, so the first face is /F1.
    face->resource = static_cast<int>(m_faces.size()) + 1;
    m_faces.push_back(std::move(face));
    const int index = static_cast<int>(m_faces.size()) - 1;
    m_faceByName.insert(key, index);
    return index;
}

int PdfFonts::SizedFaceOf(const QFont &font)
{
    // Results are cached per QFont key, failures included, so a refused font is resolved only
    // once.
    const QString key = font.key();
    const auto found = m_sizedByKey.constFind(key);
    if (found != m_sizedByKey.constEnd())
        return *found;
    int sized = -1;
    const int face = FaceFor(font);
    // Only pixel-sized fonts are accepted; pixelSize() is -1 for a font set in points.
    if (face >= 0 && font.pixelSize() > 0) {
        m_sized.push_back({face, static_cast<double>(font.pixelSize())});
        sized = static_cast<int>(m_sized.size()) - 1;
    }
    m_sizedByKey.insert(key, sized);
    return sized;
}

unsigned PdfFonts::GlyphOf(Face &face, char16_t unit)
{
    // Units at or above the table size get 0, so they are refused.
    if (unit >= GlyphTableSize)
        return 0;
    unsigned &glyph = face.glyphOf[unit];
    if (glyph == Unknown) {
        glyph = 0;
        // Glyph index 0 from the lookup also leaves the unit refused, since 0 is the missing
        // glyph.
        if (DrawnWithoutShaping(unit)) {
            const QChar c(unit);
            quint32 index = 0;
            int count = 1;
            if (face.raw.glyphIndexesForChars(&c, 1, &index, &count) && count == 1 &&
                index < face.advances.size())
                glyph = index;
        }
    }
    return glyph;
}

double PdfFonts::Advance(int sizedFace, QStringView text)
{
    // Sums design-unit advances and scales them by pixel size over units per em: 1000 units at 16
    // px with 2048 units per em give 7.8125. Any refused character makes the whole text -1, and no
    // kerning is added.
    const SizedFace &sized = m_sized[static_cast<size_t>(sizedFace)];
    Face &face = *m_faces[static_cast<size_t>(sized.face)];
    double units = 0;
    for (const QChar c : text) {
        const unsigned glyph = GlyphOf(face, c.unicode());
        if (glyph == 0)
            return -1;
        units += face.advances[glyph];
    }
    return units * sized.pixelSize / face.unitsPerEm;
}

void PdfFonts::AppendFontSelection(std::string &content, int sizedFace)
{
    const SizedFace &sized = m_sized[static_cast<size_t>(sizedFace)];
    // Writes "/F2 12 Tf " for face resource 2 at 12 pixels, with the numbers formatted by
    // AppendNumber.
    content += "/F";
    AppendNumber(content, m_faces[static_cast<size_t>(sized.face)]->resource);
    content += ' ';
    AppendNumber(content, sized.pixelSize);
    content += " Tf ";
}

bool PdfFonts::AppendGlyphs(std::string &content, int sizedFace, QStringView text)
{
    Face &face = *m_faces[static_cast<size_t>(m_sized[static_cast<size_t>(sizedFace)].face)];
    // On refusal, content is cut back to this size, so a refused text leaves nothing half-written.
    const size_t start = content.size();
    content += '<';
    for (const QChar c : text) {
        const unsigned glyph = GlyphOf(face, c.unicode());
        if (glyph == 0) {
            content.resize(start);
            return false;
        }
        // The first character drawn with a glyph becomes that glyph's ToUnicode entry.
        if (!face.used[glyph]) {
            face.used[glyph] = true;
            face.unicodeOf[glyph] = c.unicode();
            face.anyUsed = true;
        }
        // Identity-H takes two-byte codes equal to the glyph ids.
        content += Hex4(glyph);
    }
    content += '>';
    return true;
}

namespace {
std::string SubsetTag(const std::string &name, const std::vector<bool> &used)
{
    // FNV-1a over the base name and the used glyph ids, so the same subset always gets the same
    // tag.
    quint32 hash = 2166136261u;
    auto mix = [&](unsigned value) { hash = (hash ^ value) * 16777619u; };
    for (const char c : name)
        mix(static_cast<unsigned char>(c));
    for (size_t g = 0; g < used.size(); ++g)
        if (used[g])
            mix(static_cast<unsigned>(g));
    std::string tag;
    // Six letters from repeated division by 26.
    for (int i = 0; i < 6; ++i) {
        tag += static_cast<char>('A' + hash % 26);
        hash /= 26;
        hash ^= hash << 13; // spread the few bits left
    }
    return tag;
}

std::string ToUnicodeMap(const std::vector<bool> &used, const std::vector<char16_t> &unicodeOf)
{
    // Glyphs with character 0 have nothing to map and are left out.
    std::vector<std::string> entries;
    for (size_t g = 0; g < used.size(); ++g)
        if (used[g] && unicodeOf[g] != 0)
            entries.push_back('<' + Hex4(static_cast<unsigned>(g)) + "> <" + Hex4(unicodeOf[g]) +
                              ">\n");
    std::string map = "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
                      "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
                      "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
                      "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
    // At most 100 entries in one section.
    for (size_t i = 0; i < entries.size(); i += 100) {
        // 250 entries give sections of 100, 100 and 50.
        const size_t n = std::min<size_t>(100, entries.size() - i);
        map += std::to_string(n) + " beginbfchar\n";
        for (size_t k = i; k < i + n; ++k)
            map += entries[k];
        map += "endbfchar\n";
    }
    map += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
    return map;
}
} // namespace

std::string PdfFonts::WriteFonts()
{
    std::string resources;
    for (const auto &facePtr : m_faces) {
        const Face &face = *facePtr;
        if (!face.anyUsed)
            continue;
        // PDF widths and metrics are in thousandths of an em: an advance of 1229 units at 2048 per
        // em becomes about 600.1.
        const double scale = 1000.0 / face.unitsPerEm;
        const std::string name = SubsetTag(face.baseName, face.used) + '+' + face.baseName;
        // Five object numbers are reserved first, so each object can refer to objects written
        // after it.
        const int number = m_writer.Reserve();
        const int cid = m_writer.Reserve();
        const int descriptor = m_writer.Reserve();
        const int file = m_writer.Reserve();
        const int toUnicode = m_writer.Reserve();

        std::string font = "<< /Type /Font /Subtype /Type0 /BaseFont /" + name +
                           " /Encoding /Identity-H /DescendantFonts [" + std::to_string(cid) +
                           " 0 R] /ToUnicode " + std::to_string(toUnicode) + " 0 R >>";
        m_writer.Object(number, font);

        // Widths are listed only for used glyphs, one "g [w]" group each.
        std::string widths;
        for (size_t g = 0; g < face.used.size(); ++g) {
            if (!face.used[g])
                continue;
            AppendNumber(widths, static_cast<int>(g));
            widths += " [";
            AppendNumber(widths, face.advances[g] * scale);
            widths += "] ";
        }
        m_writer.Object(cid, "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /" + name +
                                 " /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity)"
                                 " /Supplement 0 >> /FontDescriptor " +
                                 std::to_string(descriptor) + " 0 R /CIDToGIDMap /Identity /W [" +
                                 widths + "] >>");

        const QByteArray head = face.raw.fontTable("head");
        const QByteArray hhea = face.raw.fontTable("hhea");
        std::string box;
        // head's xMin, yMin, xMax and yMax, at offsets 36 to 42.
        for (const int at : {36, 38, 40, 42}) {
            AppendNumber(box, S16(head, at) * scale);
            box += ' ';
        }
        std::string d = "<< /Type /FontDescriptor /FontName /" + name + " /Flags ";
        // Descriptor flags: 4 for symbolic, plus 64 for italic.
        AppendNumber(d, face.italic ? 4 + 64 : 4);
        d += " /FontBBox [" + box + "] /ItalicAngle ";
        AppendNumber(d, face.italic ? -12 : 0);
        d += " /Ascent ";
        // hhea's ascender and descender, at offsets 4 and 6.
        AppendNumber(d, S16(hhea, 4) * scale);
        d += " /Descent ";
        AppendNumber(d, S16(hhea, 6) * scale);
        d += " /CapHeight ";
        AppendNumber(d, S16(hhea, 4) * scale);
        d += " /StemV 80 /FontFile2 " + std::to_string(file) + " 0 R >>";
        m_writer.Object(descriptor, d);

        // The subset is built only here, from the used set that AppendGlyphs filled; Length1 gives
        // the font file's length.
        const QByteArray subset = SubsetTrueType(face.raw, face.used);
        m_writer.Stream(file, std::string(subset.constData(), subset.size()),
                        "/Length1 " + std::to_string(subset.size()));
        m_writer.Stream(toUnicode, ToUnicodeMap(face.used, face.unicodeOf));

        // Resource entries for the pages, such as "/F1 12 0 R ".
        resources += "/F" + std::to_string(face.resource) + ' ' + std::to_string(number) + " 0 R ";
    }
    return resources;
}
