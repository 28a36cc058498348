/*
 * Prepares text, colours, links and font looks for the HTML writer. EscapeHtml, HtmlColor and
 * SafeHyperLink each clean one value before it goes into markup. HtmlColor and SafeHyperLink
 * return an empty string for a value they refuse. HtmlStyleList collects the distinct text looks
 * met while writing. ClassFor hands out one class name per look and reuses the name of an earlier
 * look with the same properties. StyleSheet then emits one CSS rule per collected look, so it
 * covers every class only when it runs after the last ClassFor.
 */
#include "export/html_text.h"

#include <QUrl>

namespace {

const QString CrLf = QStringLiteral("\r\n");

// Accepts digits and the letters A to F in either case; an empty string passes, so callers check
// for emptiness themselves.
bool IsHexDigits(const QString &text)
{
    for (const QChar c : text) {
        if (!c.isDigit() && !(c.toUpper() >= QLatin1Char('A') && c.toUpper() <= QLatin1Char('F')))
            return false;
    }
    return true;
}

// Letters, digits, blanks and a few marks: what font names are made of,
// and nothing that could end a CSS string or declaration.
QString CssSafeFontName(const QString &name)
{
    QString safe;
    for (const QChar c : name) {
        if (c.isLetterOrNumber() || c == QLatin1Char(' ') || c == QLatin1Char('-') ||
            c == QLatin1Char('_') || c == QLatin1Char('.'))
            safe += c;
    }
    return safe.trimmed();
}

} // namespace

QString EscapeHtml(const QString &text)
{
    QString escaped;
    escaped.reserve(text.size() + text.size() / 8);
    for (const QChar c : text) {
        // Only &, <, > and the double quote are replaced; every other character is copied as is.
        switch (c.unicode()) {
        case '&':
            escaped += QLatin1String("&amp;");
            break;
        case '<':
            escaped += QLatin1String("&lt;");
            break;
        case '>':
            escaped += QLatin1String("&gt;");
            break;
        case '"':
            escaped += QLatin1String("&quot;");
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

QString HtmlColor(const QString &color)
{
    // Example: " #ff 8800" loses its blanks and '#' to give "FF8800"; "abc" gives "ABC"; "red" or
    // seven hex digits give an empty string.
    QString normal = color;
    normal.remove(QLatin1Char(' '));
    if (normal.startsWith(QLatin1Char('#')))
        normal.remove(0, 1);
    if (normal.isEmpty() || normal.size() > 6 || !IsHexDigits(normal))
        return QString();
    return normal.toUpper();
}

QString SafeHyperLink(const QString &link)
{
    const QString trimmed = link.trimmed();
    const QUrl url(trimmed);
    const QString scheme = url.scheme().toLower();
    // An empty scheme, as in a relative path, passes. So does a one-letter scheme. Any other
    // scheme must be in the list, or the link becomes empty. A link that passes is escaped for use
    // inside a quoted attribute.
    static const QStringList allowed{"http", "https", "ftp", "mailto", "news", "file"};
    // A one-letter scheme is a Windows drive ("C:\...").
    if (!scheme.isEmpty() && scheme.size() > 1 && !allowed.contains(scheme))
        return QString();
    return EscapeHtml(trimmed);
}

QString HtmlStyleList::FontFamily(const QString &fontName)
{
    const QString name = CssSafeFontName(fontName);
    const QString lower = name.toLower();
    // The first matching rule wins. A name holding both "sans" and "serif" maps to the sans-serif
    // stack before the "times" test is reached.
    if ((lower.contains(QLatin1String("sans")) && lower.contains(QLatin1String("serif"))) ||
        lower.contains(QLatin1String("arial")) || lower.contains(QLatin1String("helvetica")))
        return QStringLiteral("Arial, Helvetica, sans-serif");
    if (lower.startsWith(QLatin1String("times")))
        return QStringLiteral("\"Times New Roman\", Times, serif");
    if (lower.contains(QLatin1String("courier")))
        return QStringLiteral("\"Courier New\", Courier, monospace");
    if (lower.startsWith(QLatin1String("georgia")))
        return QStringLiteral("Georgia, \"Times New Roman\", Times, serif");
    if (lower.startsWith(QLatin1String("verdana")))
        return QStringLiteral("Verdana, Arial, Helvetica, sans-serif");
    if (lower.startsWith(QLatin1String("geneva")))
        return QStringLiteral("Geneva, Arial, Helvetica, sans-serif");
    // Other names with a blank are quoted for CSS; CssSafeFontName has already removed any quote
    // character.
    if (name.contains(QLatin1Char(' ')))
        return QLatin1Char('"') + name + QLatin1Char('"');
    return name;
}

bool HtmlStyleList::SameLook(const Entry &a, const Entry &b)
{
    // Family is compared without regard to case, so two looks whose font names differ only in case
    // share one class.
    return a.Color == b.Color && a.Size == b.Size && a.Weight == b.Weight && a.Style == b.Style &&
           a.Decoration == b.Decoration && a.Family.compare(b.Family, Qt::CaseInsensitive) == 0;
}

QString HtmlStyleList::ClassFor(const HtmlTextLook &look)
{
    // Black is what the page shows without a colour.
    QString color = HtmlColor(look.Color);
    if (color == QLatin1String("000000"))
        color.clear();
    // Sizes 10 to 13 count as the usual size and get no font-size. A look with nothing else set
    // returns no class.
    const bool usualSize = look.Size >= 10 && look.Size <= 13;
    const QString fontName = look.FontName.trimmed();
    if (color.isEmpty() && usualSize && fontName.isEmpty() && look.StyleBits == 0)
        return QString();
    Entry entry;
    entry.Color = color;
    // A size written with more than three characters keeps only its first three.
    entry.Size = usualSize ? QString() : QString::number(look.Size).left(3);
    entry.Family = fontName.isEmpty() ? QString() : FontFamily(fontName).left(100);
    // StyleBits: 1 is bold, 2 is italic; 4 (line-through) wins over 8 (underline) when both are
    // set.
    if (look.StyleBits & 1)
        entry.Weight = QStringLiteral("bold");
    if (look.StyleBits & 2)
        entry.Style = QStringLiteral("italic");
    if (look.StyleBits & 4)
        entry.Decoration = QStringLiteral("line-through");
    else if (look.StyleBits & 8)
        entry.Decoration = QStringLiteral("underline");
    // Class numbers are 1-based positions in m_entries, so the third distinct look is "style3".
    for (size_t i = 0; i < m_entries.size(); ++i) {
        if (SameLook(m_entries[i], entry))
            return QStringLiteral("style%1").arg(i + 1);
    }
    m_entries.push_back(entry);
    return QStringLiteral("style%1").arg(m_entries.size());
}

QString HtmlStyleList::StyleSheet() const
{
    QString sheet =
        QStringLiteral("<style type=\"text/css\">") + CrLf + QStringLiteral("<!--") + CrLf;
    // An empty value emits no declaration, so a rule lists only the properties its look sets.
    auto line = [&](const char *property, const QString &value, const char *unit = "") {
        if (!value.isEmpty())
            sheet += QStringLiteral("  %1: %2%3;")
                         .arg(QLatin1String(property), value, QLatin1String(unit)) +
                     CrLf;
    };
    for (size_t i = 0; i < m_entries.size(); ++i) {
        const Entry &e = m_entries[i];
        sheet += QStringLiteral(".style%1 {").arg(i + 1) + CrLf;
        line("color", e.Color.isEmpty() ? QString() : QLatin1Char('#') + e.Color);
        line("font-family", e.Family);
        line("font-size", e.Size, "pt");
        line("font-weight", e.Weight);
        line("font-style", e.Style);
        line("text-decoration", e.Decoration);
        sheet += QStringLiteral("}") + CrLf;
    }
    // The rules sit inside an HTML comment within the style element.
    sheet += QStringLiteral("-->") + CrLf + QStringLiteral("</style>") + CrLf;
    return sheet;
}
