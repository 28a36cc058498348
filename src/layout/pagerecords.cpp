/*
 * Converts page-store object records between the parts of ObjectRecord and their byte form. A
 * record is a kind, a visible byte, and then the parts that LayoutOfKind picks: either a shape
 * part alone, or a common part followed by an optional text, check-box or picture part. Writers
 * produce the variant with 32-bit colour values. Readers follow the reader's Variant() and turn
 * the indexed colours of legacy variants into colour values through LegacyIndexColorValue.
 * Pictures are stored as BMP streams, and each header is checked against its byte count before
 * decoding. DensityScale and RecordRect::Scaled rescale stored coordinates to the current pixel
 * density, clamped to plus or minus 2^24.
 */
#include "layout/pagerecords.h"

#include "platform/rounding.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>
#include <QtEndian>
#include <algorithm>
#include <array>

// Band kinds 0 to 12 map to a layout, and so does each object kind, with or without
// PageLevelOffset added. For example, 204 (Picture plus the offset) gives Picture, while 150 gives
// none.
std::optional<RecordLayout> LayoutOfKind(int32_t kind)
{
    if (kind >= RecordKind::FirstBand && kind <= RecordKind::LastBand)
        return RecordLayout::Common;
    switch (kind) {
    case RecordKind::Plain:
    case RecordKind::Plain + RecordKind::PageLevelOffset:
        return RecordLayout::Common;
    case RecordKind::Text:
    case RecordKind::Text + RecordKind::PageLevelOffset:
        return RecordLayout::Text;
    case RecordKind::Picture:
    case RecordKind::Picture + RecordKind::PageLevelOffset:
        return RecordLayout::Picture;
    case RecordKind::Shape:
    case RecordKind::Shape + RecordKind::PageLevelOffset:
        return RecordLayout::Shape;
    case RecordKind::CheckBox:
    case RecordKind::CheckBox + RecordKind::PageLevelOffset:
        return RecordLayout::CheckBox;
    default:
        return std::nullopt;
    }
}

uint32_t LegacyIndexColorValue(int32_t index)
{
    // The 24-colour table of older engines as red, green, blue.
    static constexpr std::array<uint32_t, 24> table = {
        0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0x808080,
        0xC0C0C0, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF,
        0xFFFFDD, 0xCCCCBB, 0xF0FFF0, 0xFFDDFF, 0xBBFFFF, 0xFFFFC0, 0xC0DCC0, 0xC0DCFF};
    // An out-of-range index, negative ones included, gives 0.
    if (index < 0 || index >= static_cast<int32_t>(table.size()))
        return 0;
    const uint32_t rgb = table[index];
    // Swaps the outer bytes so that red lands in the low byte, as the record colour values expect:
    // an entry 0x112233 comes back as 0x332211.
    return ((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16);
}

DensityScale DensityScale::Between(int recordedX, int recordedY, int currentX, int currentY)
{
    // A factor stays 1 when either density on its axis is zero or negative, so missing density
    // data leaves coordinates unchanged. For example, recorded 96 and current 120 give a factor of
    // 0.8.
    DensityScale s;
    if (recordedX > 0 && currentX > 0)
        s.FactorX = static_cast<float>(recordedX) / static_cast<float>(currentX);
    if (recordedY > 0 && currentY > 0)
        s.FactorY = static_cast<float>(recordedY) / static_cast<float>(currentY);
    return s;
}

namespace {
// Coordinates read back stay far inside the 32-bit range, so that widths and
// offsets computed from a broken record cannot overflow.
constexpr int32_t MaxCoordinate = 1 << 24;

// Divides by the factor, rounds through RoundHalfEven, then clamps. With factor 0.8, a stored 100
// becomes 125. Between only ever yields positive factors, so the division never meets zero.
int32_t Rescaled(int32_t stored, float factor)
{
    return std::clamp(RoundHalfEven(static_cast<float>(stored) / factor), -MaxCoordinate,
                      MaxCoordinate);
}
} // namespace

int32_t DensityScale::X(int32_t stored) const
{
    return Rescaled(stored, FactorX);
}

int32_t DensityScale::Y(int32_t stored) const
{
    return Rescaled(stored, FactorY);
}

RecordRect RecordRect::Scaled(const DensityScale &scale) const
{
    // The usual store, read at the density it was written at: dividing by 1
    // changes no coordinate inside the range, and one outside it meets the clamp.
    if (scale.FactorX == 1.0f && scale.FactorY == 1.0f) {
        auto clamped = [](int32_t v) { return std::clamp(v, -MaxCoordinate, MaxCoordinate); };
        return {clamped(Left), clamped(Right), clamped(Top), clamped(Bottom)};
    }
    // Left and right follow the X factor; top and bottom follow the Y factor.
    return {scale.X(Left), scale.X(Right), scale.Y(Top), scale.Y(Bottom)};
}

bool PicturePart::operator==(const PicturePart &other) const
{
    // The flags compare directly. Bitmaps count as equal when both are null, or when both convert
    // to the same RGB32 pixels, so two images in different formats with the same colours are
    // equal.
    return Transparent == other.Transparent && Center == other.Center && Stretch == other.Stretch &&
           Autosize == other.Autosize && Bitmap.isNull() == other.Bitmap.isNull() &&
           (Bitmap.isNull() || Bitmap.convertToFormat(QImage::Format_RGB32) ==
                                   other.Bitmap.convertToFormat(QImage::Format_RGB32));
}

RecordLayout ObjectRecord::Layout() const
{
    // A kind without a layout falls back to Common here.
    return LayoutOfKind(Kind).value_or(RecordLayout::Common);
}

const RecordRect &ObjectRecord::Rect() const
{
    // Shape records keep their rectangle in the shape part, and their common part is unused.
    return Layout() == RecordLayout::Shape ? Shape.Rect : Common.Rect;
}

namespace {
// The order left, right, top, bottom matches ReadRect.
void WriteRect(FieldRun &run, const RecordRect &r)
{
    run.Int32(r.Left);
    run.Int32(r.Right);
    run.Int32(r.Top);
    run.Int32(r.Bottom);
}

// The hyperlink and the two colours that end the common and the shape part.
void WriteLinkAndColors(FieldRun &run, int32_t linkType, const QString &link, uint32_t fill,
                        uint32_t line)
{
    run.Int32(linkType);
    run.String(link);
    run.Int32(static_cast<int32_t>(fill));
    run.Int32(static_cast<int32_t>(line));
}

RecordRect ReadRect(StoreReader &r)
{
    RecordRect rect;
    rect.Left = r.ReadInt32();
    rect.Right = r.ReadInt32();
    rect.Top = r.ReadInt32();
    rect.Bottom = r.ReadInt32();
    return rect;
}

uint32_t LegacyBackground(int32_t brushIndex)
{
    // Legacy brush indices are 1-based, with 0 meaning no fill: index 0 gives NoColorValue, and
    // index 3 gives table entry 2.
    return brushIndex > 0 ? LegacyIndexColorValue(brushIndex - 1) : NoColorValue;
}
} // namespace

void WriteCommonPart(StoreWriter &w, const CommonPart &part)
{
    // All fields go through one FieldRun that ends with Done(). The byte order must match the
    // current-variant path of ReadCommonPart.
    FieldRun run(w);
    WriteRect(run, part.Rect);
    run.Int32(part.Frame);
    run.Int32(part.PenStyle);
    run.Int32(part.PenWidth);
    WriteLinkAndColors(run, part.HyperLinkType, part.HyperLink, part.BackgroundColor,
                       part.LineColor);
    run.Done();
}

CommonPart ReadCommonPart(StoreReader &r)
{
    // Legacy variants hold a brush index after the rectangle and a pen index after the frame,
    // instead of the two trailing colour values. The indices become BackgroundColor and LineColor
    // below.
    const bool legacy = !r.Variant().ColorValues;
    CommonPart part;
    part.Rect = ReadRect(r);
    const int32_t brushIndex = legacy ? r.ReadInt32() : 0;
    part.Frame = r.ReadInt32();
    const int32_t penIndex = legacy ? r.ReadInt32() : 0;
    part.PenStyle = r.ReadInt32();
    part.PenWidth = r.ReadInt32();
    part.HyperLinkType = r.ReadInt32();
    part.HyperLink = r.ReadString();
    if (legacy) {
        part.BackgroundColor = LegacyBackground(brushIndex);
        part.LineColor = LegacyIndexColorValue(penIndex);
    } else {
        part.BackgroundColor = r.ReadUInt32();
        part.LineColor = r.ReadUInt32();
    }
    return part;
}

RecordRect ReadCommonPartRect(StoreReader &r)
{
    const bool legacy = !r.Variant().ColorValues;
    const RecordRect rect = ReadRect(r);
    // These byte counts must stay in step with ReadCommonPart. Legacy records hold six 32-bit
    // fields between the rectangle and the hyperlink, and current ones hold four, followed by two
    // colour values after the link.
    r.Skip(legacy ? 6 * 4 : 4 * 4); // brush, frame, pen, pen style, pen width, link type
    r.SkipString();                 // hyperlink
    if (!legacy)
        r.Skip(2 * 4); // background and line colours
    return rect;
}

QString ReadTextPartText(StoreReader &r)
{
    // Fills a fresh string through the overload that reads into a caller's string.
    QString text(0, Qt::Uninitialized);
    ReadTextPartText(r, text);
    return text;
}

void ReadTextPartText(StoreReader &r, QString &text)
{
    const bool legacy = !r.Variant().ColorValues;
    r.ReadString(text);
    // An empty text is the whole text part, because the writer stores nothing after it.
    if (text.isEmpty())
        return;
    // The legacy colour index comes before the font fields, while the current foreground colour
    // comes last, so both variants skip the same total.
    r.Skip(legacy ? 4 * 4 : 3 * 4); // colour index, font size, style and charset
    r.SkipString();                 // font name
    r.Skip(4 * 4 + 1);              // angle, indent, alignments, word wrap
    if (!legacy)
        r.Skip(4); // foreground colour
}

void WriteTextPart(StoreWriter &w, const TextPart &part)
{
    FieldRun run(w);
    run.String(part.Text);
    // Font and layout fields follow only a non-empty text. This matches the early return in
    // ReadTextPart and ReadTextPartText.
    if (!part.Text.isEmpty()) {
        run.Int32(part.FontSize);
        run.Int32(part.FontStyle);
        run.Int32(part.FontCharset);
        run.String(part.FontName);
        run.Int32(part.Angle);
        run.Int32(part.TextIndent);
        run.Int32(part.Align);
        run.Int32(part.VertAlign);
        run.Byte(part.WordWrap);
        run.Int32(static_cast<int32_t>(part.ForegroundColor));
    }
    run.Done();
}

TextPart ReadTextPart(StoreReader &r)
{
    const bool legacy = !r.Variant().ColorValues;
    TextPart part;
    part.Text = r.ReadString();
    if (part.Text.isEmpty())
        return part;
    // Legacy variants put a foreground colour index before the font size. Current ones put a
    // 32-bit colour value after the word-wrap byte.
    if (legacy)
        part.ForegroundColor = LegacyIndexColorValue(r.ReadInt32());
    part.FontSize = r.ReadInt32();
    part.FontStyle = r.ReadInt32();
    part.FontCharset = r.ReadInt32();
    part.FontName = r.ReadString();
    part.Angle = r.ReadInt32();
    part.TextIndent = r.ReadInt32();
    part.Align = r.ReadInt32();
    part.VertAlign = r.ReadInt32();
    part.WordWrap = r.ReadByte();
    if (!legacy)
        part.ForegroundColor = r.ReadUInt32();
    return part;
}

void WriteShapePart(StoreWriter &w, const ShapePart &part)
{
    FieldRun run(w);
    WriteRect(run, part.Rect);
    run.Int32(part.PenStyle);
    run.Int32(part.PenWidth);
    run.Int32(part.PenMode);
    run.Int32(part.BrushStyle);
    run.Int32(part.Shape);
    WriteLinkAndColors(run, part.HyperLinkType, part.HyperLink, part.FillColor, part.LineColor);
    run.Done();
}

ShapePart ReadShapePart(StoreReader &r)
{
    const bool legacy = !r.Variant().ColorValues;
    ShapePart part;
    part.Rect = ReadRect(r);
    part.PenStyle = r.ReadInt32();
    // The legacy line colour index sits between the pen style and the pen width.
    if (legacy)
        part.LineColor = LegacyIndexColorValue(r.ReadInt32());
    part.PenWidth = r.ReadInt32();
    part.PenMode = r.ReadInt32();
    part.BrushStyle = r.ReadInt32();
    // Shapes of older engines count their brush index from 0.
    if (legacy)
        part.FillColor = LegacyIndexColorValue(r.ReadInt32());
    part.Shape = r.ReadInt32();
    part.HyperLinkType = r.ReadInt32();
    part.HyperLink = r.ReadString();
    // Current variants keep both colours after the hyperlink, in the order WriteLinkAndColors
    // writes them.
    if (!legacy) {
        part.FillColor = r.ReadUInt32();
        part.LineColor = r.ReadUInt32();
    }
    return part;
}

void WriteCheckBoxPart(StoreWriter &w, const CheckBoxPart &part)
{
    // Not wrapped in a FieldRun: two bytes and the colour value go straight to the writer.
    w.WriteByte(part.Transparent);
    w.WriteByte(part.Checked);
    w.WriteInt32(static_cast<int32_t>(part.BoxColor));
}

CheckBoxPart ReadCheckBoxPart(StoreReader &r)
{
    CheckBoxPart part;
    part.Transparent = r.ReadByte();
    part.Checked = r.ReadByte();
    const int32_t color = r.ReadInt32();
    // Legacy check boxes store a 1-based brush index, so 0 reads as NoColorValue.
    part.BoxColor =
        r.Variant().ColorValues ? static_cast<uint32_t>(color) : LegacyBackground(color);
    return part;
}

void WritePicturePart(StoreWriter &w, const PicturePart &part)
{
    w.WriteByte(part.Transparent);
    w.WriteByte(part.Center);
    w.WriteByte(part.Stretch);
    w.WriteByte(part.Autosize);
    // A null bitmap is written as a presence value of 0 with nothing after it. Otherwise the
    // writer stores presence 1, format 0 and the BMP stream.
    if (part.Bitmap.isNull()) {
        w.WriteInt32(0);
        return;
    }
    w.WriteInt32(1);
    w.WriteInt32(0);
    w.WriteBytes(BmpStreamBytes(part.Bitmap));
}

PicturePart ReadPicturePart(StoreReader &r)
{
    PicturePart part;
    part.Transparent = r.ReadByte();
    part.Center = r.ReadByte();
    part.Stretch = r.ReadByte();
    // Legacy variants lack the Autosize byte, so it keeps its default of false.
    if (r.Variant().ColorValues)
        part.Autosize = r.ReadByte();
    if (r.ReadInt32() != 0) {
        r.ReadInt32(); // picture format, always 0 (bitmap)
        part.Bitmap = ReadBmpStream(r);
    }
    return part;
}

void WriteObjectRecord(StoreWriter &w, const ObjectRecord &record)
{
    // A hidden record is written as its kind and visible byte only. Its parts are dropped, so a
    // reader gets default parts back.
    w.WriteInt32(record.Kind);
    w.WriteByte(record.Visible);
    if (!record.Visible)
        return;
    // Shape records carry no common part; every other layout writes the common part first.
    switch (record.Layout()) {
    case RecordLayout::Shape:
        WriteShapePart(w, record.Shape);
        return;
    case RecordLayout::Common:
        WriteCommonPart(w, record.Common);
        return;
    case RecordLayout::Text:
        WriteCommonPart(w, record.Common);
        WriteTextPart(w, record.Text);
        return;
    case RecordLayout::CheckBox:
        WriteCommonPart(w, record.Common);
        WriteCheckBoxPart(w, record.CheckBox);
        return;
    case RecordLayout::Picture:
        WriteCommonPart(w, record.Common);
        WritePicturePart(w, record.Picture);
        return;
    }
}

void ReadRecordBody(StoreReader &r, ObjectRecord &record)
{
    const auto layout = LayoutOfKind(record.Kind);
    // A kind with no layout counts as a broken file here, whereas ObjectRecord::Layout falls back
    // to Common.
    if (!layout)
        ThrowInvalidFileStructure();
    // In variants without a visible byte, every record is visible.
    record.Visible = r.Variant().HasVisibleByte ? r.ReadByte() : true;
    if (!record.Visible)
        return;
    if (*layout == RecordLayout::Shape) {
        record.Shape = ReadShapePart(r);
        return;
    }
    // Every layout except Shape starts with the common part.
    record.Common = ReadCommonPart(r);
    switch (*layout) {
    case RecordLayout::Text:
        record.Text = ReadTextPart(r);
        break;
    case RecordLayout::CheckBox:
        record.CheckBox = ReadCheckBoxPart(r);
        break;
    case RecordLayout::Picture:
        record.Picture = ReadPicturePart(r);
        break;
    default:
        break;
    }
}

ObjectRecord ReadObjectRecord(StoreReader &r)
{
    ObjectRecord record;
    record.Kind = r.ReadInt32();
    ReadRecordBody(r, record);
    return record;
}

namespace {
constexpr int64_t BmpFileHeaderSize = 14;
// Pictures larger than this many pixels are not believed, whatever the bytes say.
constexpr int64_t MaxBmpPixels = int64_t(1) << 28;

// True when the DIB header's pixels fit in the bytes the stream holds, so
// decoding allocates no more than a small multiple of the file.
bool BmpPixelsPlausible(const QByteArray &bmp)
{
    // 26 bytes cover the file header and the smallest (12-byte) DIB header.
    if (bmp.size() < BmpFileHeaderSize + 12)
        return false;
    const char *d = bmp.constData();
    // The DIB header size at offset 14 tells the header form. A size of 12 is the core header,
    // with 16-bit width and height; 40 or more is the info header, with signed 32-bit width and
    // height.
    const uint32_t dibSize = qFromLittleEndian<uint32_t>(d + 14);
    int64_t width;
    int64_t height;
    int bits;
    uint32_t compression = 0;
    if (dibSize == 12) {
        width = qFromLittleEndian<uint16_t>(d + 18);
        height = qFromLittleEndian<uint16_t>(d + 20);
        bits = qFromLittleEndian<uint16_t>(d + 24);
    } else if (dibSize >= 40 && bmp.size() >= BmpFileHeaderSize + 40) {
        width = qFromLittleEndian<int32_t>(d + 18);
        // A negative height marks a top-down bitmap, so only its magnitude counts.
        height = std::abs(int64_t(qFromLittleEndian<int32_t>(d + 22)));
        bits = qFromLittleEndian<uint16_t>(d + 28);
        compression = qFromLittleEndian<uint32_t>(d + 30);
    } else {
        return false;
    }
    // Capping the pixel count at 2^28 also keeps the products below far inside int64.
    if (width <= 0 || height <= 0 || width * height > MaxBmpPixels)
        return false;
    const int64_t bytes = bmp.size();
    // Allows up to 256 pixels per byte of stream.
    if (compression == 1 || compression == 2) // run-length coded
        return width * height <= bytes * 256;
    // Rows are padded to whole 32-bit words. For example, width 10 at 24 bits gives (240 + 31) /
    // 32 = 8 words, a stride of 32 bytes.
    const int64_t stride = ((width * bits + 31) / 32) * 4;
    return stride * height <= bytes;
}
} // namespace

QImage ReadBmpStream(StoreReader &r)
{
    // The 14-byte file header starts with "BM" and holds the total stream size at offset 2.
    const QByteArray head = r.ReadBytes(BmpFileHeaderSize);
    if (head[0] != 'B' || head[1] != 'M')
        ThrowInvalidFileStructure();
    const uint32_t total = qFromLittleEndian<uint32_t>(head.constData() + 2);
    // The declared size must cover at least both minimal headers and may not run past what the
    // reader still holds.
    if (total < BmpFileHeaderSize + 12 || int64_t(total) - BmpFileHeaderSize > r.Remaining())
        ThrowInvalidFileStructure();
    const QByteArray bmp = head + r.ReadBytes(int64_t(total) - BmpFileHeaderSize);
    if (!BmpPixelsPlausible(bmp))
        ThrowInvalidFileStructure();
    QImage image;
    // A stream that QImage cannot decode leaves the image null, which the picture part reads as no
    // picture.
    image.loadFromData(bmp, "BMP");
    return image;
}

QByteArray BmpStreamBytes(const QImage &image)
{
    // An image with alpha, or with fewer than 24 bits per pixel, is converted to RGB888 before
    // encoding; other images go to the BMP writer as they are.
    const QImage rgb = image.hasAlphaChannel() || image.depth() < 24
                           ? image.convertToFormat(QImage::Format_RGB888)
                           : image;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "BMP");
    writer.write(rgb);
    return bytes;
}
