#include "templates/ansicodec.h"

#include "platform/codepage.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace TemplateAnsi {

bool IsAscii(QByteArrayView bytes)
{
    for (const char c : bytes) {
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    }
    return true;
}

namespace {

// Whether the page reads the bytes below 0x80 as ASCII, as every Windows
// page does but EBCDIC or UTF-16 pages do not. Asked once per page.
bool KeepsAscii(const QString &codePage)
{
    thread_local QString askedPage;
    thread_local bool keeps = false;
    if (askedPage != codePage || askedPage.isNull()) {
        QByteArray ascii(0x80, Qt::Uninitialized);
        for (int b = 0; b < 0x80; ++b)
            ascii[b] = static_cast<char>(b);
        keeps = DecodeCodePage(ascii, codePage) == QString::fromLatin1(ascii);
        askedPage = codePage;
    }
    return keeps;
}

} // namespace

QString Decode(QByteArrayView bytes)
{
    // Nearly every string of a template is plain ASCII: no converter needed.
    const QString codePage = LegacyCodePage();
    if (IsAscii(bytes) && KeepsAscii(codePage))
        return QString::fromLatin1(bytes);
    return DecodeCodePage(bytes.toByteArray(), codePage);
}

QByteArray Encode(const QString &text, bool *lossless)
{
    QStringEncoder encoder(LegacyCodePage().toLatin1().constData());
    QByteArray bytes = encoder.encode(text);
    if (lossless)
        *lossless = !encoder.hasError();
    return bytes;
}

bool Representable(const QString &text)
{
    bool lossless = true;
    for (QChar c : text) {
        if (c.unicode() >= 0x80) {
            Encode(text, &lossless);
            return lossless;
        }
    }
    return lossless;
}

} // namespace TemplateAnsi
