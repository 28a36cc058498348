#pragma once

#include <QByteArray>
#include <QString>

// Text of the system ANSI code page (Windows-1252 unless FOLIOSCOPE_CODEPAGE
// names another), and of files that may carry a UTF-8 byte order mark.
QString DecodeAnsiText(const QByteArray &bytes);

// Decoded by the byte order mark at the start (the mark dropped), otherwise
// in the ANSI code page.
QString DecodeTextFile(const QByteArray &bytes);
