/*
 * Counts the live FontFallbackNotices scopes. While at least one exists, each requested family
 * that the font database lacks is reported once per run, together with the family the resolved
 * font really uses.
 */
#include "platform/font_notices.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QSet>
#include <cstdio>

namespace {
int &ActiveNotices()
{
    static int active = 0;
    return active;
}

// One notice per family for the whole run.
QSet<QString> &NotedFamilies()
{
    static QSet<QString> noted;
    return noted;
}
} // namespace

FontFallbackNotices::FontFallbackNotices()
{
    ++ActiveNotices();
}

FontFallbackNotices::~FontFallbackNotices()
{
    --ActiveNotices();
}

void NoteResolvedFont(const QString &requestedFamily, const QFont &font)
{
    // The family is marked as seen even when it is installed, so later fonts of that family skip
    // the database lookup.
    if (ActiveNotices() == 0 || requestedFamily.isEmpty() ||
        NotedFamilies().contains(requestedFamily))
        return;
    NotedFamilies().insert(requestedFamily);
    if (QFontDatabase::hasFamily(requestedFamily))
        return;
    const QString used = QFontInfo(font).family();
    std::fprintf(stderr, "Font \"%s\" is not installed; \"%s\" is used in its place.\n",
                 qPrintable(requestedFamily), qPrintable(used));
}
