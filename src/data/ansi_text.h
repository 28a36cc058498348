#pragma once

#include <QByteArray>
#include <QString>

// Text of the system ANSI code page (Windows-1252 unless FOLIOSCOPE_CODEPAGE
// names another), and of files that may carry a UTF-8 byte order mark.
QString DecodeAnsiText(const QByteArray &bytes);

// UTF-8 when the bytes start with its byte order mark (the mark dropped),
// otherwise the ANSI code page.
QString DecodeTextFile(const QByteArray &bytes);
