#pragma once

#include <QFont>
#include <QString>

// While one lives, a canvas that is asked for a font family the machine does
// not have says once on standard error which family fontconfig draws in its
// place. Exports whose files carry the fonts (PDF) use it.
class FontFallbackNotices
{
public:
    FontFallbackNotices();
    ~FontFallbackNotices();
    FontFallbackNotices(const FontFallbackNotices &) = delete;
    FontFallbackNotices &operator=(const FontFallbackNotices &) = delete;
};

// Called by the canvas for each font it resolves; the notice, if one is due.
void NoteResolvedFont(const QString &requestedFamily, const QFont &font);
