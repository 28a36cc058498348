#pragma once

#include <QByteArray>
#include <QString>
#include <QStringEncoder>
#include <QStringList>

// The character sets offered for an HTML export, the system's own (empty)
// first; any other code page name is taken as well.
QStringList HtmlEncodingNames();

// The character set an HTML export is written in, chosen from the export's
// encoding name: UTF-8 and UTF-16 with a byte-order mark, 7-bit ASCII, or
// a code page. A name that is empty or names no known code page means the
// system's code page. The document declares the name it was written in.
class HtmlCharset
{
public:
    explicit HtmlCharset(const QString &encodingName);

    const QString &Name() const { return m_name; }
    QByteArray ByteOrderMark() const;
    // Characters the set cannot hold become numeric character references,
    // which every browser shows as the character itself.
    QByteArray Encode(const QString &text);

private:
    enum class Kind
    {
        Utf8,
        Utf16LE,
        Utf16BE,
        Ascii,
        CodePage
    };
    void UseCodePage(const QString &codePage);
    QByteArray EncodeByCharacter(const QString &text);

    Kind m_kind = Kind::CodePage;
    QString m_name;
    bool m_byteOrderMark = false;
    QStringEncoder m_encoder;
    bool m_asciiAsIs = false;
};
