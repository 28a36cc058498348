/*
 * Reads a binary report template into the owner's report. Load reads a header made of a version
 * number and two ANSI strings, then asks the owner whether the host accepts that version. It then
 * takes one of two paths. In the component-stream form, the report, the page-level object list and
 * each band are framed by end offsets, so a record that fails is logged and skipped. The fixed
 * layout is read field by field in a set order with no framing. Both paths use the owner's object
 * creation, band clearing and error list, and the load context's band index tells each new object
 * where it belongs.
 */
#include "templates/binarytemplatereader.h"

#include "model/class_registry.h"
#include "model/engine_state.h"
#include "model/printables.h"
#include "model/trozedazi.h"
#include "platform/errors.h"
#include "templates/ansicodec.h"
#include "templates/objectbinding.h"
#include "templates/templatereader.h"

#include <cstring>

namespace {

// Structural checks end the whole load through this exception; only component-stream records catch
// EngineError and carry on.
[[noreturn]] void Corrupt()
{
    throw EngineError(KzrText::InvalidFileStructure);
}

// Every object in either form takes at least this many bytes, which bounds
// the counts a file can claim.
constexpr qsizetype MinimumObjectSize = 4;

constexpr int FixedLayoutBandCount = 9;

enum FixedKind : int32_t
{
    fkEmbeddedImage = 1,
    fkFieldImage = 2,
    fkShape = 3,
    fkFirstAlignable = 4,
    fkDBText = 5,
    fkExpression = 6,
};

QString ReadAnsiString(ByteReader &in)
{
    return TemplateAnsi::Decode(in.readLongView());
}

bool ReadFlag(ByteReader &in)
{
    return in.readInt16() != 0;
}

int32_t ReadCount(ByteReader &in)
{
    const int32_t count = in.readInt32();
    // A count is refused when it is negative or when the bytes left could not hold that many
    // objects: with 100 bytes left, at most 25 are allowed.
    if (count < 0 || count > in.remaining() / MinimumObjectSize)
        Corrupt();
    return count;
}

// A Windows bitmap as stored in a .bmp file: its header names its size.
QImage ReadBitmapFile(ByteReader &in)
{
    const qsizetype start = in.pos();
    const QByteArray header = in.readBytes(6);
    uint32_t size = 0;
    std::memcpy(&size, header.constData() + 2, sizeof size);
    // The stored size covers the whole bitmap file, including the 6 header bytes already read. It
    // must be at least 14, and the rest must fit in what remains: a size of 70 needs 64 bytes
    // left.
    if (!header.startsWith("BM") || size < 14 || size - 6 > static_cast<uint64_t>(in.remaining()))
        Corrupt();
    // The reader goes back to the header so that the decoder receives the complete file.
    in.seek(start);
    return QImage::fromData(in.readBytes(size), "BMP");
}

template <class T> T *Create(TemplateReader &reader, const char *className, TKZComponent *owner)
{
    TKZPrintable *object = reader.NewObject(QString::fromLatin1(className), owner);
    // The owner creates the object by class name; an object that is not a T is treated as a
    // corrupt file.
    auto *typed = dynamic_cast<T *>(object);
    if (!typed)
        Corrupt();
    return typed;
}

} // namespace

BinaryTemplateReader::BinaryTemplateReader(TemplateReader &owner) : m_owner(owner)
{
}

void BinaryTemplateReader::Load(const QByteArray &bytes)
{
    ByteReader in(bytes);
    m_versionText = TemplateVersion::FromNumber(in.readInt32());
    m_version = TemplateVersion::Parse(m_versionText);
    // A refused version returns before the report has been touched.
    if (!m_owner.HostAllowsLoad(m_versionText))
        return;
    m_headerDBName = ReadAnsiString(in);
    m_headerDSName = ReadAnsiString(in);

    TROZedazi &report = m_owner.Report();
    // The context starts at band index -1, the same index that the page-level object list uses.
    LoadContextScope context(&report, -1);
    if (TemplateVersion::UsesComponentStream(m_version))
        LoadComponentStreams(in);
    else
        LoadFixedLayout(in);
    // Colours are converted only after every object has been read, and only for reports of major
    // version 2 or below.
    if (report.MajorVersion() <= 2)
        m_owner.ConvertLegacyColours();
    // Loading sets properties through setters, so the report is marked unmodified afterwards.
    report.SetModified(false);
}

qsizetype BinaryTemplateReader::ReadEndOffset(ByteReader &in)
{
    const int32_t offset = in.readInt32();
    // The offset is counted from the start of the bytes and may not lie behind the reader, so the
    // later seek never goes backward.
    if (offset < in.pos() || offset > in.size())
        Corrupt();
    return offset;
}

void BinaryTemplateReader::LoadComponentStreams(ByteReader &in)
{
    TROZedazi &report = m_owner.Report();
    // Defaults come first, so properties missing from the stream keep their default values.
    report.SetToDefaults();
    const qsizetype reportEnd = ReadEndOffset(in);
    try {
        m_owner.ReadReportNode(ComponentStream::Read(in));
    } catch (const EngineError &e) {
        m_owner.AddError(e.message());
    }
    // For 1.x files, these four values come from the header and replace whatever the stream set.
    if (m_versionText.startsWith(QLatin1String("1."))) {
        report.SetEngineVersion(m_versionText);
        report.SetFormat(QStringLiteral("Binary"));
        report.SetDBName(m_headerDBName);
        report.SetDSName(m_headerDSName);
    }
    // The reader continues at the recorded end, whether or not the record was read to its end.
    in.seek(reportEnd);
    report.TemplateFileName = m_owner.FileName();
    m_owner.DestroyPageLevelObjects();
    ReadObjectList(in, -1);
    for (int i = 0; i < BandCount; ++i) {
        // The index is set here for the band's own properties; ReadObjectList sets it again for
        // the band's objects.
        LoadContext().BandIndex = i;
        TKZBand *band = report.Bands(i);
        const qsizetype bandEnd = ReadEndOffset(in);
        band->SetToDefaults();
        try {
            ApplyProperties(ComponentStream::Read(in), *band, band->Name());
        } catch (const EngineError &e) {
            m_owner.AddError(e.message());
        }
        in.seek(bandEnd);
        // Old objects are cleared after the band's properties are applied and before its new
        // objects are read.
        m_owner.ClearBandObjects(*band);
        ReadObjectList(in, i);
    }
}

void BinaryTemplateReader::ReadObjectList(ByteReader &in, int bandIndex)
{
    LoadContext().BandIndex = bandIndex;
    const int32_t count = ReadCount(in);
    for (int32_t i = 0; i < count; ++i) {
        const qsizetype objectEnd = ReadEndOffset(in);
        try {
            // Each object record is framed by its end offset; a failure is logged and the reader
            // moves on to the next record.
            m_owner.ReadObjectNode(ComponentStream::Read(in), nullptr);
        } catch (const EngineError &e) {
            m_owner.AddError(e.message());
        }
        in.seek(objectEnd);
    }
}

void BinaryTemplateReader::LoadFixedLayout(ByteReader &in)
{
    TROZedazi &report = m_owner.Report();
    report.SetToDefaults();
    report.SetEngineVersion(m_versionText);
    report.SetFormat(QStringLiteral("Binary"));
    report.SetDBName(m_headerDBName);
    report.SetDSName(m_headerDSName);

    // These fields have no framing, so a wrong length anywhere shifts every field that follows.
    report.SetDrawBool(ReadFlag(in));
    report.SetSelectPrinter(ReadFlag(in));
    report.SetEnableColumns(ReadFlag(in));
    report.SetClearMargins(ReadFlag(in));
    report.SetLeftMarginMM(in.readSingle());
    report.SetRightMarginMM(in.readSingle());
    report.SetTopMarginMM(in.readSingle());
    report.SetBottomMarginMM(in.readSingle());
    report.SetLandscape(ReadFlag(in));
    report.SetRecordsPerPage(in.readInt32());
    report.SetColumns(in.readInt32());
    report.SetColumnSpaceMM(in.readSingle());
    report.SetGroupExpression(ReadAnsiString(in));
    report.SetPrinterName(ReadAnsiString(in));
    QString description = ReadAnsiString(in);
    // Trailing spaces are dropped from the description.
    while (description.endsWith(QLatin1Char(' ')))
        description.chop(1);
    report.SetDescription(description);

    report.TemplateFileName = m_owner.FileName();
    m_owner.DestroyPageLevelObjects();
    ReadFixedObjects(in, &report);

    // This layout has nine bands; each is cleared, gets its fields in this order, and then
    // receives its objects.
    for (int i = 0; i < FixedLayoutBandCount; ++i) {
        TKZBand *band = report.Bands(i);
        m_owner.ClearBandObjects(*band);
        band->SetVisible(ReadFlag(in));
        band->SetAutoStretch(ReadFlag(in));
        band->SetAdjustBottoms(ReadFlag(in));
        band->SetOnFirstPage(ReadFlag(in));
        band->SetBrushColor(in.readInt32());
        band->SetHeightMM(in.readSingle());
        band->SetFrame(in.readUInt16());
        band->SetPenMode(in.readInt32());
        band->SetPenStyle(in.readInt32());
        band->SetPenWidth(in.readInt32());
        band->SetPenColor(in.readInt32());
        ReadFixedObjects(in, band);
    }
    // Some fixed-layout files end after the bands. The ForceNewPage and OnLastPage pairs are read
    // only when bytes remain; otherwise they keep their defaults.
    if (in.atEnd())
        return;
    for (int i = 0; i < FixedLayoutBandCount; ++i) {
        TKZBand *band = report.Bands(i);
        band->SetForceNewPage(ReadFlag(in));
        band->SetOnLastPage(ReadFlag(in));
    }
}

void BinaryTemplateReader::ReadFixedObjects(ByteReader &in, TKZComponent *owner)
{
    const int32_t count = ReadCount(in);
    for (int32_t i = 0; i < count; ++i)
        ReadFixedObject(in, owner);
}

TKZPrintable *BinaryTemplateReader::ReadFixedObject(ByteReader &in, TKZComponent *owner)
{
    const int32_t kind = in.readInt32();
    TKZPrintable *object = nullptr;
    if (kind == fkEmbeddedImage || kind == fkFieldImage) {
        auto *image = Create<TKZImage>(m_owner, "TKZImage", owner);
        // Source type 1 marks a field image, 0 an embedded one.
        image->SetSourceType(kind == fkFieldImage ? 1 : 0);
        image->SetStretch(ReadFlag(in));
        image->SetCenter(ReadFlag(in));
        const QString source = ReadAnsiString(in);
        // Only an embedded image with a non-empty source carries a bitmap file, and it follows the
        // source string.
        if (kind == fkEmbeddedImage && !source.isEmpty())
            image->SetBitmap(ReadBitmapFile(in));
        image->SetSource(source);
        object = image;
    } else if (kind == fkShape) {
        auto *shape = Create<TKZShape>(m_owner, "TKZShape", owner);
        shape->SetShape(in.readInt32());
        object = shape;
    } else {
        // Kinds 5 and 6 become DBText and Expression; every other kind number, including 4 and
        // unknown ones, becomes a plain label.
        const char *className = kind == fkDBText       ? "TKZDBText"
                                : kind == fkExpression ? "TKZExpression"
                                                       : "TKZLabel";
        object = Create<TKZLabel>(m_owner, className, owner);
        ReadFixedTextPart(in, object, kind);
    }
    ReadFixedCommonPart(in, object, kind);
    return object;
}

void BinaryTemplateReader::ReadFixedTextPart(ByteReader &in, TKZPrintable *object, int32_t kind)
{
    auto *label = static_cast<TKZLabel *>(object);
    label->SetAutoSize(ReadFlag(in));
    label->SetAutoStretch(ReadFlag(in));
    label->SetWordWrap(ReadFlag(in));
    label->SetHideZeros(ReadFlag(in));
    label->SetFontCharset(in.readInt32());
    label->SetFontSize(in.readInt32());
    label->SetFontStyle(in.readInt32());
    label->SetFontColor(in.readInt32());
    label->SetAlign(in.readInt32());
    label->SetVertAlign(in.readInt32());
    label->SetTextAngle(in.readInt32());
    label->SetTextIndent(in.readInt32());
    // Only an expression stores a calc type, placed between the text indent and the text.
    if (kind == fkExpression)
        static_cast<TKZExpression *>(label)->SetCalcType(in.readInt32());
    label->SetText(ReadAnsiString(in));
    label->SetFontName(ReadAnsiString(in));
}

void BinaryTemplateReader::ReadFixedCommonPart(ByteReader &in, TKZPrintable *object, int32_t kind)
{
    object->SetVisible(ReadFlag(in));
    object->SetLeftMM(in.readSingle());
    object->SetTopMM(in.readSingle());
    object->SetWidthMM(in.readSingle());
    object->SetHeightMM(in.readSingle());
    object->SetBrushColor(in.readInt32());
    object->SetBrushStyle(in.readInt32());
    object->SetPenColor(in.readInt32());
    object->SetPenMode(in.readInt32());
    object->SetPenStyle(in.readInt32());
    object->SetPenWidth(in.readInt32());
    object->SetFrame(in.readUInt16());
    object->SetOnPrint(ReadAnsiString(in));
    // The AlignToParent flag is stored only for kinds 4 and up, so images, shapes and kinds below
    // 1 do not have it.
    if (kind >= fkFirstAlignable)
        object->SetAlignToParent(ReadFlag(in));
}
