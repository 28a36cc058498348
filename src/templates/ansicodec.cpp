#include "templates/ansicodec.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace {

QByteArray CodePageName()
{
    const QByteArray fromEnvironment = qgetenv("FOLIOSCOPE_CODEPAGE").trimmed();
    if (!fromEnvironment.isEmpty() && QStringDecoder(fromEnvironment.constData()).isValid())
        return fromEnvironment;
    return QByteArrayLiteral("windows-1252");
}

} // namespace

namespace TemplateAnsi {

QString Decode(const QByteArray &bytes)
{
    QStringDecoder decoder(CodePageName().constData());
    if (!decoder.isValid())
        return QString::fromLatin1(bytes);
    return decoder.decode(bytes);
}

QByteArray Encode(const QString &text, bool *lossless)
{
    QStringEncoder encoder(CodePageName().constData());
    if (!encoder.isValid()) {
        if (lossless)
            *lossless = false;
        return text.toLatin1();
    }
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
