/*
 * Turns a paper name into its portrait size in millimetres by trying three lookups in order: Qt's
 * standard page-size table, then a size written into a PWG-style name, then the table again with
 * only the first word. Each lookup turns its result to portrait, so sizes compare the same in
 * either orientation.
 */
#include "platform/standard_papers.h"

#include <QPageSize>
#include <QRegularExpression>

namespace {

QSizeF Portrait(QSizeF size)
{
    // Swaps the sides when the size is wider than tall, so 297 x 210 becomes 210 x 297. A square
    // or portrait size comes back unchanged.
    return size.width() > size.height() ? size.transposed() : size;
}

// A PWG self-describing name ends its size part with "_WxHmm" or "_WxHin".
std::optional<QSizeF> SizeInPwgName(const QString &name)
{
    static const QRegularExpression pattern(
        QStringLiteral("_(\\d+(?:\\.\\d+)?)x(\\d+(?:\\.\\d+)?)(mm|in)(?:_|$)"));
    const QRegularExpressionMatch match = pattern.match(name.toLower());
    if (!match.hasMatch())
        return std::nullopt;
    // The name was lowercased, so "IN" matches too. Inches become millimetres:
    // "na_letter_8.5x11in" gives 8.5*25.4 by 11*25.4, that is 215.9 x 279.4.
    const double factor = match.captured(3) == QLatin1String("in") ? 25.4 : 1.0;
    const QSizeF size(match.captured(1).toDouble() * factor, match.captured(2).toDouble() * factor);
    // A zero side, as in "_0x297mm", gives nothing rather than an empty size.
    if (size.isEmpty())
        return std::nullopt;
    return Portrait(size);
}

// Qt's table of standard sizes, by key ("Letter") or by any part of its
// display name ("Letter / ANSI A").
std::optional<QSizeF> SizeInTable(const QString &name)
{
    for (int i = 0; i <= int(QPageSize::LastPageSize); ++i) {
        const auto id = static_cast<QPageSize::PageSizeId>(i);
        // Custom has no standard size of its own, so it is skipped.
        if (id == QPageSize::Custom)
            continue;
        bool known = QPageSize::key(id).compare(name, Qt::CaseInsensitive) == 0;
        for (const QString &part : QPageSize::name(id).split(QStringLiteral(" / ")))
            known = known || part.trimmed().compare(name, Qt::CaseInsensitive) == 0;
        if (known)
            return Portrait(QPageSize::size(id, QPageSize::Millimeter));
    }
    return std::nullopt;
}

} // namespace

std::optional<QSizeF> StandardPaperSizeMM(const QString &name)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    if (auto size = SizeInTable(trimmed))
        return size;
    if (auto size = SizeInPwgName(trimmed))
        return size;
    // A driver's display name such as "A4 210 x 297 mm" fails both lookups, and its first word
    // "A4" is then tried in the table only. A one-word name is not tried twice.
    const QString firstWord = trimmed.section(QLatin1Char(' '), 0, 0);
    if (firstWord != trimmed)
        return SizeInTable(firstWord);
    return std::nullopt;
}
