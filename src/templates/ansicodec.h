#pragma once

#include <QByteArray>
#include <QString>

// Templates store text in the system ANSI code page: Windows-1252 unless the
// FOLIOSCOPE_CODEPAGE environment variable names another.
namespace TemplateAnsi {

QString Decode(const QByteArray &bytes);

// Returns false through `lossless` when a character has no byte in the code page.
QByteArray Encode(const QString &text, bool *lossless = nullptr);

bool Representable(const QString &text);

} // namespace TemplateAnsi
