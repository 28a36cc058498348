/*
 * Builds one HTML table from export entries laid on a column grid. Each entry becomes a cell in
 * m_rowHtml, and that row text is encoded in the document's charset and moved to a temporary file
 * whenever a page ends, a page break comes or the document finishes. StartBandRow and StartCell
 * open rows, StartCell and PadRow fill skipped columns with empty cells, and CloseRow pads a row
 * out to the last column. The head is built only in FinishDocument, once every style class is
 * known, and returned through out. WriteHeldBack copies the held rows to a device and adds the
 * closing tags; pictures are saved as files beside the document and referenced by relative path.
 */
#include "export/html_writer.h"

#include "platform/errors.h"
#include "platform/tempfiles.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace {

const QString CrLf = QStringLiteral("\r\n");
const QString EmptyCell = QStringLiteral("<td></td>");
// Size of each read when the held body is copied out: 1 << 20 bytes, one mebibyte.
constexpr qint64 CopyChunk = 1 << 20;

// Spans of 0 or 1 give no attribute; a span of 3 gives " COLSPAN=3".
QString ColSpan(int span)
{
    return span > 1 ? QStringLiteral(" COLSPAN=%1").arg(span) : QString();
}

QString BackgroundAttribute(const QString &color)
{
    // An empty or invalid colour, for which HtmlColor returns empty, leaves the cell without
    // bgColor instead of writing a bare "#".
    const QString html = HtmlColor(color);
    return html.isEmpty() ? QString() : QStringLiteral(" bgColor=\"#%1\"").arg(html);
}

QString Linked(const QString &content, const QString &hyperLink)
{
    // The content stays unlinked when the link is empty or its scheme is refused, so a dropped
    // link still shows its text.
    const QString link = SafeHyperLink(hyperLink);
    if (link.isEmpty())
        return content;
    return QStringLiteral("<A HREF=\"%1\">").arg(link) + content + QStringLiteral("</A>");
}

QString AlignAttribute(int align)
{
    // Only 1 and 2 give an attribute; any other value leaves the cell at the browser's default
    // alignment.
    if (align == 2)
        return QStringLiteral(" ALIGN=\"center\"");
    if (align == 1)
        return QStringLiteral(" ALIGN=\"right\"");
    return QString();
}

void WriteAll(QIODevice &file, const QByteArray &bytes)
{
    // A short write is an error, because the held body and the closing tags must reach the file
    // whole.
    if (file.write(bytes) != bytes.size())
        throw FscError(QStringLiteral("Cannot write file. %1").arg(file.errorString()));
}

} // namespace

HtmlDocumentWriter::HtmlDocumentWriter(const QString &fileName, const QString &title,
                                       const ExportOptions &options)
    : m_fileName(fileName), m_title(title), m_options(options), m_charset(options.ExportEncoding),
      m_body(std::make_unique<QTemporaryFile>(TempFolder() + QStringLiteral("/fsc_html_XXXXXX")))
{
    // The body file is opened at once, so a missing or unwritable temporary folder fails before
    // any entry is taken.
    if (!m_body->open())
        throw FscError(QStringLiteral("Cannot create a temporary file in \"%1\". %2")
                           .arg(TempFolder(), m_body->errorString()));
}

HtmlDocumentWriter::~HtmlDocumentWriter() = default;

// For "/out/report.html" this gives "/out/report_files"; completeBaseName keeps inner dots, so
// "a.b.html" gives "a.b_files".
QString HtmlDocumentWriter::PictureFolderOf(const QString &fileName)
{
    const QFileInfo info(fileName);
    return info.absoluteDir().filePath(info.completeBaseName() + QStringLiteral("_files"));
}

void HtmlDocumentWriter::SetColumns(const std::vector<int> &columns)
{
    m_columns = columns;
}

// Nothing is written here, because the head needs the style classes and those are known only after
// every text has been seen.
void HtmlDocumentWriter::StartDocument(QByteArray &)
{
}

void HtmlDocumentWriter::PageBreak(QByteArray &)
{
    CloseRow();
    AppendBody(m_rowHtml);
    m_rowHtml.clear();
}

// Column and band state start over on each page. A tr left open and row text not yet flushed are
// kept.
void HtmlDocumentWriter::StartPage(QByteArray &)
{
    m_column = 0;
    m_currentBand = -1;
    m_bandRowOpen = false;
}

void HtmlDocumentWriter::Entry(const ExportEntry &entry, QByteArray &)
{
    // Any entry of kind 200 or more forgets the current band before it is handled. Later row
    // changes then get no band colour, and a following band entry is not taken as continuing the
    // old row.
    if (entry.Kind >= 200) {
        m_bandRowOpen = false;
        m_currentBand = -1;
    }
    switch (ExportObjectKindOf(entry.Kind)) {
    case ExportObjectKind::Band:
        StartBandRow(entry);
        break;
    case ExportObjectKind::Text:
        WriteText(entry);
        break;
    case ExportObjectKind::Picture:
    case ExportObjectKind::CheckBox:
        WritePicture(entry, true);
        break;
    case ExportObjectKind::Shape:
        WritePicture(entry, false);
        break;
    case ExportObjectKind::Other:
        WritePlainObject(entry);
        break;
    }
}

void HtmlDocumentWriter::FinishPage(QByteArray &)
{
    // The row is not closed at a page's end: its text goes to the body file, but the tr stays open
    // for the next page's cells until a row change, band or page break closes it.
    AppendBody(m_rowHtml);
    m_rowHtml.clear();
}

void HtmlDocumentWriter::FinishDocument(QByteArray &out)
{
    // The last row is closed and flushed first, so the body file is complete before WriteHeldBack
    // adds the closing tags after it.
    CloseRow();
    AppendBody(m_rowHtml);
    m_rowHtml.clear();
    QString head =
        QStringLiteral("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0 Transitional//EN\">") + CrLf +
        QStringLiteral("<HTML>") + CrLf + QStringLiteral("<HEAD>") + CrLf;
    head += QStringLiteral("<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=%1\">")
                .arg(EscapeHtml(m_charset.Name())) +
            CrLf;
    head += QStringLiteral("<TITLE>") + EscapeHtml(m_title) + QStringLiteral("</TITLE>") + CrLf;
    if (!m_styles.IsEmpty())
        head += m_styles.StyleSheet();
    head += QStringLiteral("</HEAD>") + CrLf + QStringLiteral("<BODY>") + CrLf +
            QStringLiteral("<TABLE BGCOLOR=#FFFFFF>") + CrLf;
    // The charset's byte order mark goes only here, before the head; AppendBody encodes its pieces
    // without one.
    out += m_charset.ByteOrderMark();
    out += m_charset.Encode(head);
}

void HtmlDocumentWriter::WriteHeldBack(QIODevice &file)
{
    // Flushing before seeking back makes rows still buffered in the temporary file readable from
    // the start.
    if (!m_body->flush() || !m_body->seek(0))
        throw FscError(QStringLiteral("Cannot read the temporary file \"%1\". %2")
                           .arg(m_body->fileName(), m_body->errorString()));
    while (!m_body->atEnd()) {
        const QByteArray chunk = m_body->read(CopyChunk);
        // An empty read before the end counts as a failure; without this check the loop would
        // never end.
        if (chunk.isEmpty())
            throw FscError(QStringLiteral("Cannot read the temporary file \"%1\". %2")
                               .arg(m_body->fileName(), m_body->errorString()));
        WriteAll(file, chunk);
    }
    WriteAll(file, m_charset.Encode(QStringLiteral("</TABLE>") + CrLf + QStringLiteral("</BODY>") +
                                    CrLf + QStringLiteral("</HTML>") + CrLf));
}

void HtmlDocumentWriter::AppendBody(const QString &html)
{
    // Empty text is skipped, so pages without rows write nothing.
    if (html.isEmpty())
        return;
    WriteAll(*m_body, m_charset.Encode(html));
}

// Empty cells up to the last column; a row without any cell yet gets one
// for the cursor's column too.
void HtmlDocumentWriter::PadRow(int throughColumn)
{
    // m_column is the last column holding a cell. With no cell yet and throughColumn 3, one cell
    // is added for column 0 and three more as m_column goes from 0 to 3, four in all. With a cell
    // at column 1, only columns 2 and 3 are added; with no columns at all, throughColumn is -1 and
    // nothing is added.
    if (!m_rowHasCell && throughColumn >= 0) {
        m_rowHtml += EmptyCell;
        m_rowHasCell = true;
    }
    for (; m_column < throughColumn; ++m_column)
        m_rowHtml += EmptyCell;
}

void HtmlDocumentWriter::CloseRow()
{
    if (!m_trOpen)
        return;
    // Padding to the last grid column gives every row the same number of cells.
    PadRow(static_cast<int>(m_columns.size()) - 1);
    m_rowHtml += QStringLiteral("</tr>") + m_options.ExportLineSeparator;
    m_trOpen = false;
}

void HtmlDocumentWriter::StartBandRow(const ExportEntry &entry)
{
    // A further entry of the band already being written continues its row unless it asks for a new
    // one.
    if (entry.Kind == m_currentBand && !entry.RowChange)
        return;
    CloseRow();
    // The colour is kept so that rows opened by a row change inside this band get it too.
    m_rowColor = HtmlColor(entry.BackgroundColor);
    m_rowHtml += QStringLiteral("<tr");
    if (!m_rowColor.isEmpty())
        m_rowHtml += QStringLiteral(" bgColor=\"#%1\"").arg(m_rowColor);
    m_rowHtml += QLatin1Char('>');
    m_trOpen = true;
    m_rowHasCell = false;
    m_column = 0;
    m_bandRowOpen = true;
    m_currentBand = entry.Kind;
}

// Opens the entry's cell on the grid: a new row on a row change, empty
// cells up to its column; returns how many columns the cell spans.
int HtmlDocumentWriter::StartCell(const ExportEntry &entry)
{
    // A cell that arrives with no open row gets a plain row without a colour.
    if (!m_trOpen) {
        m_rowHtml += QStringLiteral("<tr>");
        m_trOpen = true;
        m_rowHasCell = false;
    }
    if (entry.RowChange) {
        CloseRow();
        m_rowHtml += QStringLiteral("<tr");
        // Inside an open band row, the new row keeps the band's colour.
        if (m_bandRowOpen && !m_rowColor.isEmpty())
            m_rowHtml += QStringLiteral(" bgColor=\"#%1\"").arg(m_rowColor);
        m_rowHtml += QLatin1Char('>');
        m_trOpen = true;
        m_rowHasCell = false;
        m_column = 0;
    }
    const int c = entry.Column;
    // Fills the columns before c. On a fresh row with c = 3, one cell is added for column 0
    // because the row has none, then cells for columns 1 and 2, leaving m_column at 2. A cell at
    // or left of m_column adds nothing.
    if (m_column < c) {
        if (!m_rowHasCell)
            m_rowHtml += EmptyCell;
        for (; m_column < c - 1; ++m_column)
            m_rowHtml += EmptyCell;
    }
    // m_columns holds each grid column's left edge, and the cell reaches the last column whose
    // edge lies left of the entry's right side. With edges {0, 100, 200, 300}, c = 0 and Right =
    // 150, column 2 starts at 200 ≥ 150, so last is 1.
    const int lastIndex = static_cast<int>(m_columns.size()) - 1;
    int last = c;
    if (c < lastIndex) {
        last = lastIndex;
        for (int j = c + 1; j <= lastIndex; ++j) {
            if (m_columns[j] >= entry.Right) {
                last = j - 1;
                break;
            }
        }
    }
    m_rowHasCell = true;
    m_column = c;
    if (last <= c)
        return 1;
    // A later object on the row decides the span. With c = 0 and next = 3 the cell spans 3 and
    // m_column ends at 2. A next of c + 1 or less that is not negative gives one column. Only a
    // negative next lets the span reach last, 2 columns in the example above.
    const int next = entry.NextColumnOnRow;
    if (next > c + 1) {
        m_column = next - 1;
        return next - c;
    }
    if (next >= 0)
        return 1;
    m_column = last;
    return last - c + 1;
}

QString HtmlDocumentWriter::FormattedText(const ExportEntry &entry)
{
    // Text is escaped before the breaks are added, so the inserted br tags survive. CR LF is
    // replaced first; the other order would leave a stray CR before each break.
    QString text = EscapeHtml(entry.Text);
    if (entry.Style.WordWrap) {
        text.replace(QLatin1String("\r\n"), QLatin1String("<br>"));
        text.replace(QLatin1Char('\n'), QLatin1String("<br>"));
    }
    text = Linked(text, entry.HyperLink);
    // Empty text without a kept link gets neither a span nor a class.
    if (text.isEmpty())
        return text;
    // Equal looks share a class; when ClassFor returns empty because the look adds nothing, no
    // span is written.
    const QString cssClass = m_styles.ClassFor({entry.Style.ForegroundColor, entry.Style.FontSize,
                                                entry.Style.FontName, entry.Style.FontStyle});
    if (cssClass.isEmpty())
        return text;
    return QStringLiteral("<span class=\"%1\">").arg(cssClass) + text + QStringLiteral("</span>");
}

void HtmlDocumentWriter::WriteText(const ExportEntry &entry)
{
    const int span = StartCell(entry);
    m_rowHtml += QStringLiteral("<td") + ColSpan(span) + AlignAttribute(entry.Style.Align) +
                 BackgroundAttribute(entry.BackgroundColor) + QLatin1Char('>') +
                 FormattedText(entry) + QStringLiteral("</td>");
}

void HtmlDocumentWriter::WritePicture(const ExportEntry &entry, bool withLook)
{
    const int span = StartCell(entry);
    const QString picture = Linked(SavedPicture(entry.Picture), entry.HyperLink);
    // Pictures and check boxes are centred and take the entry's background; shapes get only their
    // span.
    if (withLook)
        m_rowHtml += QStringLiteral("<td ALIGN=\"CENTER\"") + ColSpan(span) +
                     BackgroundAttribute(entry.BackgroundColor);
    else
        m_rowHtml += QStringLiteral("<td") + ColSpan(span);
    m_rowHtml += QLatin1Char('>') + picture + QStringLiteral("</td>");
}

void HtmlDocumentWriter::WritePlainObject(const ExportEntry &entry)
{
    const int span = StartCell(entry);
    // The cell holds only the link, as an empty anchor, and only when the entry has one that is
    // kept.
    m_rowHtml += QStringLiteral("<td ALIGN=\"CENTER\"") + ColSpan(span) + QLatin1Char('>') +
                 Linked(QString(), entry.HyperLink) + QStringLiteral("</td>");
}

QString HtmlDocumentWriter::SavedPicture(const QImage &picture)
{
    // The counter moves on even for empty pictures, so file numbers follow the order of the
    // picture objects.
    ++m_pictures;
    if (picture.isNull() || picture.width() < 1)
        return QString();
    // Any format other than PNG, compared trimmed and ignoring case, is saved as JPEG.
    const bool png =
        m_options.PictureFormat.trimmed().compare(QLatin1String("PNG"), Qt::CaseInsensitive) == 0;
    // The seventh picture saved as PNG is named "kzrepexp000007.png".
    const QString name = QStringLiteral("kzrepexp%1.%2")
                             .arg(m_pictures, 6, 10, QLatin1Char('0'))
                             .arg(png ? QStringLiteral("png") : QStringLiteral("jpg"));
    const QString folder = PictureFolderOf(m_fileName);
    // mkpath also succeeds when the folder already exists, so calling it for every picture is
    // harmless.
    if (!QDir().mkpath(folder))
        throw FscError(QStringLiteral("Cannot create folder \"%1\".").arg(folder));
    const QString path = QDir(folder).filePath(name);
    // For JPEG, a picture one pixel high is stretched to two rows; the img size written below is
    // that of the saved image.
    const QImage saved =
        !png && picture.height() == 1 ? picture.scaled(picture.width(), 2) : picture;
    if (!saved.save(path, png ? "PNG" : "JPG"))
        throw FscError(QStringLiteral("Cannot write file \"%1\".").arg(path));
    // The src is relative to the document: the folder name is percent-encoded, so "my
    // report_files" becomes "my%20report_files/kzrepexp000001.jpg". The result is then escaped for
    // the attribute.
    const QString source = QString::fromLatin1(
        QUrl::toPercentEncoding(QFileInfo(folder).fileName()) + '/' + name.toLatin1());
    return QStringLiteral("<img src=\"%1\" width=\"%2\" height=\"%3\">")
        .arg(EscapeHtml(source))
        .arg(saved.width())
        .arg(saved.height());
}
