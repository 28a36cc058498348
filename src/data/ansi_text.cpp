/*
 * Forwards both decoders unchanged to the platform code page functions.
 */
#include "data/ansi_text.h"

#include "platform/codepage.h"

QString DecodeAnsiText(const QByteArray &bytes)
{
    return DecodeAnsi(bytes);
}

QString DecodeTextFile(const QByteArray &bytes)
{
    return DecodeTextWithBom(bytes);
}
