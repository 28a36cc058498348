// The HTML writer on entries made by hand: character sets, escaping, style
// classes, the table on the cell grid, and the pictures beside the document.
#include "export/html_charset.h"
#include "export/html_text.h"
#include "export/html_writer.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Sets FOLIOSCOPE_CODEPAGE for the lifetime of one scope and puts back the earlier state on
// destruction, so each case sees the system code page it names and the next case or test starts
// from what was there before.
class CodePageScope
{
public:
    // qgetenv gives a null QByteArray when the variable is unset, and the destructor relies on
    // that null state to tell "unset" apart from "set to an empty value".
    explicit CodePageScope(const char *codePage) : m_saved(qgetenv("FOLIOSCOPE_CODEPAGE"))
    {
        qputenv("FOLIOSCOPE_CODEPAGE", codePage);
    }
    ~CodePageScope()
    {
        // A variable that was absent before is removed rather than set to an empty string, so the
        // environment is left as it was found.
        if (m_saved.isNull())
            qunsetenv("FOLIOSCOPE_CODEPAGE");
        else
            qputenv("FOLIOSCOPE_CODEPAGE", m_saved);
    }

private:
    // Value of the variable before the scope began; null when it was not set.
    QByteArray m_saved;
};

// Each case pairs a requested charset name with a system code page and checks three results: the
// name the document declares, the byte-order mark put before it, and the bytes of a text that
// mixes ASCII, two Latin-range characters and one character outside the Basic Multilingual Plane.
TEST(HtmlCharset, NamesMarksAndBytes)
{
    const QString text = QString::fromUtf8("A\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80"); // A é € 😀
    struct Case
    {
        const char *Given;
        const char *SystemCodePage;
        QString Name;
        QByteArray Mark;
        QByteArray Bytes;
    };
    // Spellings are normalised ("UTF8" to "UTF-8", "unicodelittle" to "UTF-16"). A mark appears
    // only when a Unicode set is named explicitly: UTF-8 taken from a UTF-8 system code page gets
    // none. In every single-byte set the emoji becomes the decimal reference &#128512;.
    const Case cases[] = {
        {"utf-8", "1252", "UTF-8", "\xEF\xBB\xBF", text.toUtf8()},
        {"UTF8", "1252", "UTF-8", "\xEF\xBB\xBF", text.toUtf8()},
        {"unicodelittle", "1252", "UTF-16", QByteArray("\xFF\xFE", 2),
         QByteArray("A\0\xE9\0\xAC\x20\x3D\xD8\x00\xDE", 10)},
        {"UTF-16BE", "1252", "UTF-16BE", QByteArray("\xFE\xFF", 2),
         QByteArray("\0A\0\xE9\x20\xAC\xD8\x3D\xDE\x00", 10)},
        // Seven bits: everything else as character references.
        {"ascii", "1252", "ASCII", "", "A&#233;&#8364;&#128512;"},
        // A known code page is used and declared; what it lacks is referenced.
        {"windows-1251", "1252", "windows-1251", "", "A&#233;\x88&#128512;"},
        {"1252", "UTF-8", "windows-1252", "", "A\xE9\x80&#128512;"},
        // Empty or unknown: the system's code page, declared by its name.
        {"", "1252", "windows-1252", "", "A\xE9\x80&#128512;"},
        {"no-such-set", "1252", "windows-1252", "", "A\xE9\x80&#128512;"},
        {"", "UTF-8", "UTF-8", "", text.toUtf8()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.Given) + " on " + c.SystemCodePage);
        // The scope lasts for the whole iteration, so every call on the charset below sees this
        // case's code page.
        CodePageScope scope(c.SystemCodePage);
        HtmlCharset charset{QString::fromLatin1(c.Given)};
        EXPECT_EQ(charset.Name(), c.Name);
        EXPECT_EQ(charset.ByteOrderMark(), c.Mark);
        EXPECT_EQ(charset.Encode(text), c.Bytes);
    }
}

// Each name offered by HtmlEncodingNames must round-trip: the charset declares the same name,
// ignoring case, and encodes plain markup to a non-empty result.
TEST(HtmlCharset, EveryOfferedSetIsUsedAndDeclaredAsOffered)
{
    CodePageScope scope("1252");
    for (const QString &name : HtmlEncodingNames()) {
        // The empty entry is skipped because, by the cases above, it falls back to the system code
        // page, so its declared name would differ from the offered one.
        if (name.isEmpty())
            continue;
        HtmlCharset charset(name);
        EXPECT_EQ(charset.Name().toUpper(), name.toUpper()) << name.toStdString();
        EXPECT_FALSE(charset.Encode("<p>").isEmpty()) << name.toStdString();
    }
}

// Escaping covers <, >, & and the double quote. Links are trimmed and escaped for an attribute,
// and script or data schemes in any letter case give an empty href. Colours come back as six
// upper-case hex digits or as the empty string.
TEST(HtmlText, TemplateTextsCannotBreakOutOfTheirPlace)
{
    EXPECT_EQ(EscapeHtml("<script>alert(\"x\")</script> & more"),
              "&lt;script&gt;alert(&quot;x&quot;)&lt;/script&gt; &amp; more");

    struct LinkCase
    {
        QString Link;
        QString Href;
    };
    // The quote case shows a link that would otherwise close the HREF attribute and open a new
    // one; escaped, it stays a single attribute value.
    const LinkCase links[] = {
        {"https://example.org/a?b=1&c=2", "https://example.org/a?b=1&amp;c=2"},
        {"mailto:ann@example.org", "mailto:ann@example.org"},
        {"  report2.htm#top ", "report2.htm#top"},
        {"C:\\Reports\\a.htm", "C:\\Reports\\a.htm"},
        {"x\" onclick=\"alert(1)", "x&quot; onclick=&quot;alert(1)"},
        {"javascript:alert(1)", ""},
        {"JavaScript:alert(1)", ""},
        {"data:text/html,<script>alert(1)</script>", ""},
        {"vbscript:msgbox", ""},
    };
    for (const LinkCase &c : links)
        EXPECT_EQ(SafeHyperLink(c.Link), c.Href) << c.Link.toStdString();

    struct ColorCase
    {
        QString Given;
        QString Html;
    };
    // " # 00 ff 00" becomes "00FF00", so spaces anywhere are dropped before the digits are
    // checked. Named colours, a non-hex digit and seven digits all give the empty string.
    const ColorCase colors[] = {
        {"#ff8000", "FF8000"}, {" # 00 ff 00", "00FF00"}, {"", ""},         {"#12345G", ""},
        {"red", ""},           {"\"><script>", ""},       {"#1234567", ""},
    };
    for (const ColorCase &c : colors)
        EXPECT_EQ(HtmlColor(c.Given), c.Html) << c.Given.toStdString();
}

// Known families get a fallback list that ends in a generic CSS family, and "DejaVu Sans Serif"
// shares Arial's list. Names containing spaces are quoted. Other names pass through unchanged,
// with quotes only when they contain a space.
TEST(HtmlStyles, FontFamilies)
{
    struct Case
    {
        QString Font;
        QString Family;
    };
    const Case cases[] = {
        {"Arial", "Arial, Helvetica, sans-serif"},
        {"DejaVu Sans Serif", "Arial, Helvetica, sans-serif"},
        {"Liberation Sans", "\"Liberation Sans\""},
        {"Times New Roman", "\"Times New Roman\", Times, serif"},
        {"Courier New", "\"Courier New\", Courier, monospace"},
        {"Georgia", "Georgia, \"Times New Roman\", Times, serif"},
        {"Verdana", "Verdana, Arial, Helvetica, sans-serif"},
        {"Geneva", "Geneva, Arial, Helvetica, sans-serif"},
        {"Tahoma", "Tahoma"},
        {"My Font", "\"My Font\""},
        // A name cannot end the CSS string or declaration it goes into.
        {"x\"; } </style><script>", "\"x  stylescript\""},
    };
    // In the last case the quote, semicolon, brace, angle brackets and slash are all removed: x,
    // then two spaces, then "style" and "script" run together, giving "x  stylescript" inside a
    // single quoted string.
    for (const Case &c : cases)
        EXPECT_EQ(HtmlStyleList::FontFamily(c.Font), c.Family) << c.Font.toStdString();
}

// ClassFor gives no class for a look that adds nothing, and such a look is not stored. Classes are
// numbered style1, style2 and so on in order of first use. A lower-case colour with "helvetica"
// lands on the same class as "#FF0000" with Arial. The last field's values 1, 2 and 12 appear in
// the sheet as bold, italic and line-through.
TEST(HtmlStyles, SameLookSharesAClassAndPlainTextHasNone)
{
    HtmlStyleList styles;
    EXPECT_EQ(styles.ClassFor({"", 12, "", 0}), "");
    EXPECT_EQ(styles.ClassFor({"#000000", 10, "", 0}), "") << "black is the page's own colour";
    EXPECT_TRUE(styles.IsEmpty());
    EXPECT_EQ(styles.ClassFor({"#FF0000", 12, "Arial", 1}), "style1");
    EXPECT_EQ(styles.ClassFor({"#ff0000", 12, "helvetica", 1}), "style1");
    EXPECT_EQ(styles.ClassFor({"", 16, "", 2}), "style2");
    EXPECT_EQ(styles.ClassFor({"", 8, "", 12}), "style3");
    // The sheet lists classes in creation order with CRLF line ends, wrapped in an HTML comment
    // inside the style element. Properties a look does not set are left out, so style1 has no
    // font-size.
    EXPECT_EQ(styles.StyleSheet(),
              "<style type=\"text/css\">\r\n<!--\r\n"
              ".style1 {\r\n  color: #FF0000;\r\n"
              "  font-family: Arial, Helvetica, sans-serif;\r\n"
              "  font-weight: bold;\r\n}\r\n"
              ".style2 {\r\n  font-size: 16pt;\r\n  font-style: italic;\r\n}\r\n"
              ".style3 {\r\n  font-size: 8pt;\r\n"
              "  text-decoration: line-through;\r\n}\r\n"
              "-->\r\n</style>\r\n");
}

// Builds a text entry whose left edge is grid column index `column` and whose right edge `right`
// is in the units of the positions passed to SetColumns. rowChange marks the start of a new table
// row.
ExportEntry Text(const QString &text, int column, int right, bool rowChange = false)
{
    ExportEntry e;
    e.Kind = 101;
    e.Text = text;
    e.Style.FontSize = 10;
    e.Column = column;
    e.Right = right;
    e.RowChange = rowChange;
    return e;
}

// Band entries carry only a kind, a background colour and a row flag: no text and no column.
ExportEntry Band(int index, const QString &color, bool rowChange = false)
{
    ExportEntry e;
    e.Kind = index;
    e.BackgroundColor = color;
    e.RowChange = rowChange;
    return e;
}

ExportEntry Picture(int kind, int column, int right, const QImage &image)
{
    ExportEntry e;
    e.Kind = kind;
    e.Column = column;
    e.Right = right;
    e.Picture = image;
    return e;
}

// The next entry on the same row is known to the cell before it.
void LinkRows(std::vector<ExportEntry> &page)
{
    // A value of -1 means the next entry starts a new row, so a cell's span is limited only by the
    // columns. The last entry keeps whatever ExportEntry defaults to.
    for (size_t i = 0; i + 1 < page.size(); ++i)
        page[i].NextColumnOnRow = page[i + 1].RowChange ? -1 : page[i + 1].Column;
}

// The table rows only: what comes between the table's start and end.
QString TableRows(const QString &fileName, std::vector<std::vector<ExportEntry>> pages,
                  const std::vector<int> &columns, const ExportOptions &options = {})
{
    // Drives the writer in this order: StartDocument; then for each page StartPage, its entries
    // and FinishPage, with PageBreak between pages; then FinishDocument. The full document is
    // `out` followed by the bytes that WriteHeldBack writes.
    HtmlDocumentWriter writer(fileName, "Title", options);
    writer.SetColumns(columns);
    QByteArray out;
    writer.StartDocument(out);
    for (size_t page = 0; page < pages.size(); ++page) {
        if (page > 0)
            writer.PageBreak(out);
        writer.StartPage(out);
        LinkRows(pages[page]);
        for (const ExportEntry &e : pages[page])
            writer.Entry(e, out);
        writer.FinishPage(out);
    }
    writer.FinishDocument(out);
    QBuffer rest;
    rest.open(QIODevice::WriteOnly);
    writer.WriteHeldBack(rest);
    // fromLatin1 maps each byte to one character, so the slice below works on the bytes of any
    // charset.
    const QString all = QString::fromLatin1(out + rest.data());
    // 25 is the length of the opening tag plus its CRLF (23 + 2). The slice starts just after that
    // tag and ends before the closing one, so several pages come back as one run of rows.
    const qsizetype start = all.indexOf("<TABLE BGCOLOR=#FFFFFF>\r\n") + 25;
    return all.mid(start, all.indexOf("</TABLE>") - start);
}

// With columns at 0, 48, 96 and 144, every row has four cells. "wide" from 0 with its right edge
// at 120 reaches the column at 96 (index 2), giving COLSPAN=3 plus one empty cell to complete the
// row. A right edge of 200 would cover all four columns, but the next entry starts at column 3, so
// the span still stops at 3.
TEST(HtmlWriter, RowsAndCellsOnTheGrid)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("grid.htm");
    const std::vector<int> columns{0, 48, 96, 144};
    struct Case
    {
        const char *Name;
        std::vector<std::vector<ExportEntry>> Pages;
        QString Rows;
    };
    const Case cases[] = {
        {"a single row is closed at the end",
         {{Text("A", 0, 40)}},
         "<tr><td>A</td><td></td><td></td><td></td></tr>\r\n"},
        {"a wide text spans to the column its right edge reaches",
         {{Text("wide", 0, 120)}},
         "<tr><td COLSPAN=3>wide</td><td></td></tr>\r\n"},
        {"a span stops before the next entry on the row",
         {{Text("wide", 0, 200), Text("x", 3, 180)}},
         "<tr><td COLSPAN=3>wide</td><td>x</td></tr>\r\n"},
        {"empty cells up to the column, a new row on a row change",
         {{Text("a", 2, 130), Text("b", 1, 90, true)}},
         "<tr><td></td><td></td><td>a</td><td></td></tr>\r\n"
         "<tr><td></td><td>b</td><td></td><td></td></tr>\r\n"},
        {"a band opens a row in its colour, kept on its later rows",
         {{Band(4, "#E0E0FF"), Text("a", 0, 40), Text("b", 0, 40, true)}},
         "<tr bgColor=\"#E0E0FF\"><td>a</td><td></td><td></td><td></td></tr>\r\n"
         "<tr bgColor=\"#E0E0FF\"><td>b</td><td></td><td></td><td></td></tr>\r\n"},
        {"a band without colour, and the next band closes its row",
         {{Band(1, ""), Text("t", 1, 90), Band(2, "#ABCDEF", true), Text("h", 0, 40)}},
         "<tr><td></td><td>t</td><td></td><td></td></tr>\r\n"
         "<tr bgColor=\"#ABCDEF\"><td>h</td><td></td><td></td><td></td></tr>\r\n"},
        {"a page break closes the page's last row",
         {{Text("one", 0, 40)}, {Text("two", 1, 90)}},
         "<tr><td>one</td><td></td><td></td><td></td></tr>\r\n"
         "<tr><td></td><td>two</td><td></td><td></td></tr>\r\n"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TableRows(file, c.Pages, columns), c.Rows) << c.Name;

    // An object on the page itself ends the band's colour for its row.
    ExportEntry onPage = Text("p", 0, 40, true);
    // Same text entry as the others but with a different kind. In the band case above a later row
    // keeps the band's colour; this row comes out with no bgColor.
    onPage.Kind = 201;
    EXPECT_EQ(TableRows(file, {{Band(4, "#FFFF00"), Text("a", 0, 40), onPage}}, columns),
              "<tr bgColor=\"#FFFF00\"><td>a</td><td></td><td></td><td></td></tr>\r\n"
              "<tr><td>p</td><td></td><td></td><td></td></tr>\r\n");
}

// The link wraps the escaped text with its own ampersand escaped. CRLF and bare LF both become
// <br>. Align 1 gives "right", and the styled look gives "center", a span with its class and the
// cell's bgColor. A link that SafeHyperLink empties writes no anchor at all rather than an empty
// HREF.
TEST(HtmlWriter, TextCellsAreEscapedStyledAlignedAndLinked)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("t.htm");
    ExportEntry linked = Text("1 < 2 & \"3\"", 0, 40);
    linked.HyperLink = "https://example.org/?a=1&b=2";
    ExportEntry wrapped = Text("one\r\ntwo\nthree", 0, 40, true);
    wrapped.Style.WordWrap = true;
    wrapped.Style.Align = 1;
    ExportEntry styled = Text("<b>", 0, 40, true);
    styled.Style = {"Arial", 14, 1, "#FF0000", 2, false};
    styled.BackgroundColor = "#00FF00";
    ExportEntry script = Text("x", 0, 40, true);
    script.HyperLink = "javascript:alert(1)";
    EXPECT_EQ(TableRows(file, {{linked, wrapped, styled, script}}, {0}),
              "<tr><td><A HREF=\"https://example.org/?a=1&amp;b=2\">1 &lt; 2 &amp; "
              "&quot;3&quot;</A></td></tr>\r\n"
              "<tr><td ALIGN=\"right\">one<br>two<br>three</td></tr>\r\n"
              "<tr><td ALIGN=\"center\" bgColor=\"#00FF00\"><span "
              "class=\"style1\">&lt;b&gt;</span></td></tr>\r\n"
              "<tr><td>x</td></tr>\r\n");
}

// Pictures are saved as PNG in a folder named after the document plus "_files", and the src
// escapes the space as %20. Numbers count every picture entry: the empty picture writes no file
// but still uses 000003, so the files are 1, 2 and 4. Its cell keeps ALIGN="CENTER".
TEST(HtmlWriter, PicturesGoIntoTheFolderBesideTheDocument)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("My Report.htm");
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(Qt::red);
    ExportEntry shape = Picture(106, 1, 90, image);
    shape.HyperLink = "next.htm";
    ExportEntry empty = Picture(104, 0, 40, QImage());
    empty.RowChange = true;
    const QString rows = TableRows(
        file, {{Picture(104, 0, 40, image), shape, empty, Picture(107, 1, 90, image)}}, {0, 48});
    EXPECT_EQ(rows, "<tr><td ALIGN=\"CENTER\"><img src=\"My%20Report_files/kzrepexp000001.png\" "
                    "width=\"4\" height=\"3\"></td><td><A HREF=\"next.htm\"><img "
                    "src=\"My%20Report_files/kzrepexp000002.png\" width=\"4\" "
                    "height=\"3\"></A></td></tr>\r\n"
                    "<tr><td ALIGN=\"CENTER\"></td><td ALIGN=\"CENTER\"><img "
                    "src=\"My%20Report_files/kzrepexp000004.png\" width=\"4\" "
                    "height=\"3\"></td></tr>\r\n");
    const QDir pictures(dir.filePath("My Report_files"));
    EXPECT_EQ(pictures.entryList(QDir::Files),
              QStringList({"kzrepexp000001.png", "kzrepexp000002.png", "kzrepexp000004.png"}));
    EXPECT_EQ(QImage(pictures.filePath("kzrepexp000002.png")).pixelColor(0, 0), QColor(Qt::red));

    ExportOptions jpeg;
    jpeg.PictureFormat = "JPG";
    const QImage line(5, 1, QImage::Format_RGB32);
    // A line one pixel high is written as a JPEG two pixels high, and the img height follows the
    // saved size rather than the drawn one.
    EXPECT_TRUE(TableRows(dir.filePath("Line.htm"), {{Picture(106, 0, 40, line)}}, {0}, jpeg)
                    .contains("Line_files/kzrepexp000001.jpg\" width=\"5\" height=\"2\""))
        << "a JPEG is at least two pixels high";
}

// The system code page is 1252, so the UTF-8 declaration and mark can only come from the option.
// The title is escaped like cell text, the style sheet sits in the head, and the cell text is
// written as UTF-8 bytes.
TEST(HtmlWriter, HeadDeclaresTheCharsetAndCarriesTheStyles)
{
    QTemporaryDir dir;
    CodePageScope scope("1252");
    ExportOptions options;
    options.ExportEncoding = "UTF-8";
    HtmlDocumentWriter writer(dir.filePath("h.htm"), "Sales <2024> & \"more\"", options);
    writer.SetColumns({0});
    QByteArray out;
    writer.StartDocument(out);
    writer.StartPage(out);
    ExportEntry e = Text(QString::fromUtf8("\xc3\xa9t\xc3\xa9"), 0, 40);
    e.Style = {"Courier New", 9, 0, "", 0, false};
    writer.Entry(e, out);
    writer.FinishPage(out);
    writer.FinishDocument(out);
    QBuffer rest;
    rest.open(QIODevice::WriteOnly);
    writer.WriteHeldBack(rest);
    EXPECT_EQ(out + rest.data(),
              "\xEF\xBB\xBF<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0 Transitional//EN\">\r\n"
              "<HTML>\r\n<HEAD>\r\n"
              "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=UTF-8\">\r\n"
              "<TITLE>Sales &lt;2024&gt; &amp; &quot;more&quot;</TITLE>\r\n"
              "<style type=\"text/css\">\r\n<!--\r\n.style1 {\r\n"
              "  font-family: \"Courier New\", Courier, monospace;\r\n  font-size: 9pt;\r\n}\r\n"
              "-->\r\n</style>\r\n</HEAD>\r\n<BODY>\r\n<TABLE BGCOLOR=#FFFFFF>\r\n"
              "<tr><td><span class=\"style1\">\xc3\xa9t\xc3\xa9</span></td></tr>\r\n"
              "</TABLE>\r\n</BODY>\r\n</HTML>\r\n");
}

} // namespace
