#include "data/ansi_text.h"

#include "templates/kzparser.h"

QString DecodeAnsiText(const QByteArray &bytes)
{
    return FromAnsi(bytes.constData(), bytes.size());
}

QString DecodeTextFile(const QByteArray &bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.constData() + 3, bytes.size() - 3);
    return DecodeAnsiText(bytes);
}
