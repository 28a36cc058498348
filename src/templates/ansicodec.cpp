#include "templates/ansicodec.h"

#include "platform/codepage.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace TemplateAnsi {

QString Decode(const QByteArray &bytes)
{
    return DecodeCodePage(bytes, LegacyCodePage());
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
