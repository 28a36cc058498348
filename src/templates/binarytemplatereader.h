#pragma once

#include "templates/componentstream.h"
#include "templates/templateversion.h"

#include <QByteArray>
#include <QString>

class TemplateReader;
class TKZComponent;
class TKZPrintable;

// The two binary template forms behind a common header (version number and
// two old data source strings): the component-stream form of version 1.5 and
// later, and the fixed layout of 1.4 and earlier, which is only read.
class BinaryTemplateReader
{
public:
    explicit BinaryTemplateReader(TemplateReader &owner);

    void Load(const QByteArray &bytes);

private:
    void LoadComponentStreams(ByteReader &in);
    void ReadObjectList(ByteReader &in, int bandIndex);
    // Reads a 32-bit end offset; it must lie ahead of the reader.
    qsizetype ReadEndOffset(ByteReader &in);

    void LoadFixedLayout(ByteReader &in);
    void ReadFixedObjects(ByteReader &in, TKZComponent *owner);
    TKZPrintable *ReadFixedObject(ByteReader &in, TKZComponent *owner);
    void ReadFixedTextPart(ByteReader &in, TKZPrintable *object, int32_t kind);
    void ReadFixedCommonPart(ByteReader &in, TKZPrintable *object, int32_t kind);

    TemplateReader &m_owner;
    QString m_versionText;
    TemplateVersion::Numbers m_version{};
    QString m_headerDBName;
    QString m_headerDSName;
};
