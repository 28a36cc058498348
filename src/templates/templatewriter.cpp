/*
 * Saves a report as a text or binary template. Text and Binary both walk the report block, the
 * page's own objects, then each band and its objects, refilling one ComponentNode for every object
 * and consuming it before the next fill. Save picks the form by the report's Format, writes the
 * whole byte array at once, and brackets the work with BeginUpdate and EndUpdate.
 */
#include "templates/templatewriter.h"

#include "model/trozedazi.h"
#include "platform/errors.h"
#include "templates/ansicodec.h"
#include "templates/componentstream.h"
#include "templates/componenttext.h"
#include "templates/objectbinding.h"
#include "templates/templateversion.h"

#include <QFile>

namespace {

bool IsBinaryFormat(const TROZedazi &report)
{
    return report.Format().compare(QLatin1String("Binary"), Qt::CaseInsensitive) == 0;
}

// Both forms refill one node for every object they write.
const ComponentNode &Stored(ComponentNode &node, const TKZComponent &object)
{
    // The returned reference is the shared node itself, so it is valid only until the next Stored
    // or StoredBand call.
    FillStoredNode(node, object, object.Name());
    return node;
}

const ComponentNode &StoredBand(ComponentNode &node, const TKZBand &band)
{
    // A band is stored under the name derived from its index, not under its object name.
    FillStoredNode(node, band, TKZBand::ComponentName(band.BandIndex()));
    return node;
}

// A component stream preceded by the offset just after it.
template <class Node> void WriteWithEndOffset(ByteWriter &out, const Node &node)
{
    // Four zero bytes hold the place until the stream's length is known; the patched value is the
    // absolute position after the stream, where the next block starts.
    const qsizetype placeholder = out.pos();
    out.writeInt32(0);
    ComponentStream::Write(out, node);
    out.patchInt32(placeholder, static_cast<int32_t>(out.pos()));
}

void WriteObjects(ByteWriter &out, ComponentNode &node, const TKZObjectList &objects)
{
    out.writeInt32(objects.Count());
    for (const auto &object : objects)
        WriteWithEndOffset(out, Stored(node, *object));
}

class UpdateLock
{
public:
    explicit UpdateLock(TROZedazi &report) : m_report(report) { m_report.BeginUpdate(); }
    // The destructor runs on every way out of Save, the throws included, so EndUpdate always
    // follows BeginUpdate.
    ~UpdateLock() { m_report.EndUpdate(); }
    UpdateLock(const UpdateLock &) = delete;
    UpdateLock &operator=(const UpdateLock &) = delete;

private:
    TROZedazi &m_report;
};

} // namespace

TemplateWriter::TemplateWriter(TROZedazi &report) : m_report(report)
{
}

QString TemplateWriter::Text() const
{
    ComponentNode node;
    QString text;
    ComponentText::Append(text, Stored(node, m_report));
    for (const auto &object : m_report.Objects())
        ComponentText::Append(text, Stored(node, *object));
    for (int i = 0; i < BandCount; ++i) {
        const TKZBand *band = m_report.Bands(i);
        ComponentText::Append(text, StoredBand(node, *band));
        for (const auto &object : band->Objects())
            ComponentText::Append(text, Stored(node, *object));
    }
    return text;
}

QByteArray TemplateWriter::Binary() const
{
    ComponentNode node;
    ByteWriter out;
    out.writeInt32(TemplateVersion::ToNumber({m_report.MajorVersion(), m_report.MiniVersion(),
                                              m_report.MicroVersion(), m_report.NanoVersion()}));
    // Two length-prefixed strings of a single space follow the version number.
    for (int i = 0; i < 2; ++i) {
        out.writeInt32(1);
        out.writeBytes(QByteArrayLiteral(" "));
    }
    WriteWithEndOffset(out, Stored(node, m_report));
    WriteObjects(out, node, m_report.Objects());
    for (int i = 0; i < BandCount; ++i) {
        const TKZBand *band = m_report.Bands(i);
        WriteWithEndOffset(out, StoredBand(node, *band));
        WriteObjects(out, node, band->Objects());
    }
    return out.data();
}

void TemplateWriter::Save(const QString &fileName)
{
    if (QFile::exists(fileName))
        QFile::remove(fileName);
    UpdateLock lock(m_report);
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw EngineError(
            QStringLiteral("Cannot create file \"%1\". %2").arg(fileName, file.errorString()));
    // Set before encoding, so both forms carry the engine's own version rather than the one the
    // report was loaded with.
    m_report.SetEngineVersion(EngineOwnVersion);
    const QByteArray bytes = IsBinaryFormat(m_report) ? Binary() : TemplateAnsi::Encode(Text());
    if (file.write(bytes) != bytes.size())
        throw EngineError(
            QStringLiteral("Cannot write file \"%1\". %2").arg(fileName, file.errorString()));
    // The file name and the cleared modified flag are set only after every byte has been written.
    m_report.TemplateFileName = fileName;
    m_report.SetModified(false);
}
