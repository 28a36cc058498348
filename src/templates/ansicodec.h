#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// The 8-bit strings of templates are in the legacy code page: Windows-1252
// unless FOLIOSCOPE_CODEPAGE or the settings name another 8-bit page.
namespace TemplateAnsi {

QString Decode(QByteArrayView bytes);

bool IsAscii(QByteArrayView bytes);

// Returns false through `lossless` when a character has no byte in the code page.
QByteArray Encode(const QString &text, bool *lossless = nullptr);

bool Representable(const QString &text);

} // namespace TemplateAnsi
