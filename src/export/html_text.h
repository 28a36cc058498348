#pragma once

#include <QString>
#include <vector>

// Pieces of an HTML export that come from templates and data: each is made
// safe for the place it goes, so no text, link, colour or font name can
// close an element or attribute or bring in script.

// Text for element content or a double-quoted attribute: &, <, > and the
// double quote as character references.
QString EscapeHtml(const QString &text);

// A colour for a bgColor attribute or a CSS colour: blanks and one leading
// "#" removed; empty when what is left is not one to six hexadecimal digits.
QString HtmlColor(const QString &color);

// A hyperlink for an HREF attribute, escaped; empty when its scheme could
// run script (javascript:, data:, vbscript: ...): only web, mail, news, file
// links and relative ones are kept.
QString SafeHyperLink(const QString &link);

// What a text object's look adds to its cell: a CSS class.
struct HtmlTextLook
{
    QString Color; // foreground colour string of the object
    int Size = 0;
    QString FontName;
    int StyleBits = 0; // 1 bold, 2 italic, 4 strike-out, 8 underline
};

// The document's style classes "style1", "style2" ... in order of first use.
class HtmlStyleList
{
public:
    // The class for a look, added on first use; empty when the look needs none.
    QString ClassFor(const HtmlTextLook &look);
    bool IsEmpty() const { return m_entries.empty(); }
    // The style element's lines, each ended by CR LF.
    QString StyleSheet() const;

    // The CSS font family a font name stands for.
    static QString FontFamily(const QString &fontName);

private:
    struct Entry
    {
        QString Color;
        QString Size;
        QString Family;
        QString Weight;
        QString Style;
        QString Decoration;
    };
    static bool SameLook(const Entry &a, const Entry &b);
    std::vector<Entry> m_entries;
};
