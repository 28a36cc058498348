#pragma once

#include "layout/storeio.h"
#include "platform/geometry.h"

#include <QImage>
#include <QString>
#include <cstdint>
#include <optional>

// Object record kinds of the page store.
namespace RecordKind {
inline constexpr int32_t FirstBand = 0;
inline constexpr int32_t LastBand = 12;
inline constexpr int32_t Plain = 100;
inline constexpr int32_t Text = 101;
inline constexpr int32_t Picture = 104;
inline constexpr int32_t Shape = 106;
inline constexpr int32_t CheckBox = 107;
// Objects placed on the page itself carry the kind plus this offset.
inline constexpr int32_t PageLevelOffset = 100;
} // namespace RecordKind

// What follows the visible byte of a record, decided by its kind.
enum class RecordLayout
{
    Common,
    Text,
    Picture,
    Shape,
    CheckBox
};

// The layout of a kind; none for kinds no engine writes.
std::optional<RecordLayout> LayoutOfKind(int32_t kind);

// 32-bit colour values of page records: red in the low byte.
inline constexpr uint32_t NoColorValue = 0x1FFFFFFF;
uint32_t LegacyIndexColorValue(int32_t index);

// Pixels per inch the store was written at against those of the reader;
// stored coordinates are divided by recorded / current, as 32-bit floats.
struct DensityScale
{
    float FactorX = 1.0f;
    float FactorY = 1.0f;

    static DensityScale Between(int recordedX, int recordedY, int currentX, int currentY);
    int32_t X(int32_t stored) const;
    int32_t Y(int32_t stored) const;
};

// Rectangle as a record stores it: left, right, top, bottom.
struct RecordRect
{
    int32_t Left = 0;
    int32_t Right = 0;
    int32_t Top = 0;
    int32_t Bottom = 0;

    static RecordRect From(const TRect &r) { return {r.Left, r.Right, r.Top, r.Bottom}; }
    TRect ToTRect() const { return {Left, Top, Right, Bottom}; }
    RecordRect Scaled(const DensityScale &scale) const;
    bool operator==(const RecordRect &) const = default;
};

struct CommonPart
{
    RecordRect Rect;
    int32_t Frame = 0;
    int32_t PenStyle = 0;
    int32_t PenWidth = 0;
    int32_t HyperLinkType = 0;
    QString HyperLink;
    uint32_t BackgroundColor = NoColorValue;
    uint32_t LineColor = 0;

    bool operator==(const CommonPart &) const = default;
};

struct TextPart
{
    QString Text;
    int32_t FontSize = 0;
    int32_t FontStyle = 0;
    int32_t FontCharset = 0;
    QString FontName;
    int32_t Angle = 0;
    int32_t TextIndent = 0;
    int32_t Align = 0;
    int32_t VertAlign = 0;
    bool WordWrap = false;
    uint32_t ForegroundColor = 0;

    bool operator==(const TextPart &) const = default;
};

struct ShapePart
{
    RecordRect Rect;
    int32_t PenStyle = 0;
    int32_t PenWidth = 0;
    int32_t PenMode = 0;
    int32_t BrushStyle = 0;
    int32_t Shape = 0;
    int32_t HyperLinkType = 0;
    QString HyperLink;
    uint32_t FillColor = 0xFFFFFF;
    uint32_t LineColor = 0;

    bool operator==(const ShapePart &) const = default;
};

struct CheckBoxPart
{
    bool Transparent = false;
    bool Checked = false;
    uint32_t BoxColor = NoColorValue;

    bool operator==(const CheckBoxPart &) const = default;
};

struct PicturePart
{
    bool Transparent = false;
    bool Center = false;
    bool Stretch = false;
    bool Autosize = false;
    QImage Bitmap; // null: no picture

    bool operator==(const PicturePart &other) const;
};

// The parts of one object record; only those of its layout are meaningful.
struct ObjectRecord
{
    int32_t Kind = RecordKind::Plain;
    bool Visible = true;
    CommonPart Common;
    ShapePart Shape;
    TextPart Text;
    CheckBoxPart CheckBox;
    PicturePart Picture;

    RecordLayout Layout() const;
    // The object's rectangle from whichever part holds it.
    const RecordRect &Rect() const;
    bool operator==(const ObjectRecord &) const = default;
};

// Writers of the current store variant. The kind and visible byte are
// written by their callers.
void WriteCommonPart(StoreWriter &w, const CommonPart &part);
void WriteTextPart(StoreWriter &w, const TextPart &part);
void WriteShapePart(StoreWriter &w, const ShapePart &part);
void WriteCheckBoxPart(StoreWriter &w, const CheckBoxPart &part);
void WritePicturePart(StoreWriter &w, const PicturePart &part);
void WriteObjectRecord(StoreWriter &w, const ObjectRecord &record);

// Readers of any store variant (the reader's). Coordinates come back as stored.
CommonPart ReadCommonPart(StoreReader &r);
TextPart ReadTextPart(StoreReader &r);
// Read past the same bytes, keeping only the rectangle or the text.
RecordRect ReadCommonPartRect(StoreReader &r);
QString ReadTextPartText(StoreReader &r);
void ReadTextPartText(StoreReader &r, QString &text);
ShapePart ReadShapePart(StoreReader &r);
CheckBoxPart ReadCheckBoxPart(StoreReader &r);
PicturePart ReadPicturePart(StoreReader &r);
// Kind, visible byte (when the variant has one) and the parts of the kind.
// Unknown kinds are a broken file.
ObjectRecord ReadObjectRecord(StoreReader &r);
// The visible byte and the parts, the kind having been read.
void ReadRecordBody(StoreReader &r, ObjectRecord &record);

// The picture in the platform's BMP stream form, read within the reader's
// limit; a header that promises more pixels than bytes is a broken file.
QImage ReadBmpStream(StoreReader &r);
QByteArray BmpStreamBytes(const QImage &image);
