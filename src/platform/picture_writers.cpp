#include "platform/bitmap.h"
#include "platform/errors.h"

QByteArray EncodeGif(const QImage &)
{
    throw FscError(QStringLiteral("GIF pictures cannot be written yet."));
}

QByteArray EncodeEmf(const QImage &)
{
    throw FscError(QStringLiteral("Metafiles cannot be written yet."));
}
