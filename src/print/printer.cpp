/*
 * Keeps the current CUPS queue and the job settings chosen for it, and answers the engine's
 * printer queries from them. The queue description is read lazily: each PrinterPort query first
 * runs EnsureRead, which on first use picks the default queue through Refresh. Choosing another
 * queue re-reads it and resets the settings, keeping only the orientation. Paper and bin names are
 * matched against the queue's names and display texts, and for papers also PWG names and then a
 * same-size standard paper. The chosen paper, margins and orientation give the QPageLayout from
 * which pixel metrics and the print job's sheet come.
 */
#include "print/printer.h"

#include "layout/staticfile.h"
#include "platform/rounding.h"
#include "platform/standard_papers.h"

#include <QRectF>

namespace {

// Sizes less than 1 mm apart in both directions count as the same: 209.9 x 297.1 matches 210 x
// 297.
bool SameSize(QSizeF a, QSizeF b)
{
    return qAbs(a.width() - b.width()) < 1.0 && qAbs(a.height() - b.height()) < 1.0;
}

bool Named(const CupsPaper &paper, const QString &name)
{
    if (paper.Name.compare(name, Qt::CaseInsensitive) == 0 ||
        paper.Text.compare(name, Qt::CaseInsensitive) == 0)
        return true;
    return std::any_of(paper.PwgNames.begin(), paper.PwgNames.end(), [&](const QString &pwg) {
        return pwg.compare(name, Qt::CaseInsensitive) == 0;
    });
}

// Converts millimetres to pixels: 210 mm at 600 dpi is 210*600/25.4 = 4960.6, which becomes 4961.
int Pixels(double mm, int dpi)
{
    return RoundHalfEven(mm * dpi / 25.4);
}

} // namespace

QStringList TPrinter::Printers() const
{
    return CupsQueueNames();
}

int TPrinter::PrinterIndex() const
{
    // Gives -1 when the current queue is no longer listed.
    return Printers().indexOf(m_queue.Name);
}

// An index outside the list falls back to the system default queue. If that name is empty while
// queues exist, the first queue is used instead.
void TPrinter::SetPrinterIndex(int index)
{
    const QStringList printers = Printers();
    const QString name =
        index >= 0 && index < printers.size() ? printers.at(index) : DefaultCupsQueue();
    SetPrinterName(name.isEmpty() && !printers.isEmpty() ? printers.first() : name);
}

void TPrinter::SetPrinterName(const QString &name)
{
    // The queue is read and marked read. The settings are then reset, because paper and bin names
    // belong to the old queue; only Landscape survives.
    m_queue = ReadCupsQueue(name);
    m_read = true;
    const bool landscape = DevMode.Landscape;
    DevMode = PrinterDevMode();
    DevMode.Landscape = landscape;
}

void TPrinter::Refresh()
{
    const QStringList printers = Printers();
    // A queue that is still listed is only re-read and keeps its settings. On first use, or when
    // the queue has vanished, SetPrinterIndex(-1) picks the default and resets the settings.
    if (m_read && printers.contains(m_queue.Name)) {
        m_queue = ReadCupsQueue(m_queue.Name);
        return;
    }
    SetPrinterIndex(-1);
}

void TPrinter::EnsureRead()
{
    if (!m_read)
        Refresh();
}

QStringList TPrinter::GetBinList() const
{
    QStringList names;
    for (const CupsBin &bin : m_queue.Bins)
        names << bin.Text;
    return names;
}

QStringList TPrinter::GetPaperList() const
{
    QStringList names;
    for (const CupsPaper &paper : m_queue.Papers)
        names << paper.Text;
    return names;
}

QString TPrinter::GetCurrentPaperName() const
{
    // An empty chosen paper means the queue's default. The display text is returned when the queue
    // knows the name, otherwise the raw name.
    const QString name = DevMode.Paper.isEmpty() ? m_queue.DefaultPaper : DevMode.Paper;
    for (const CupsPaper &paper : m_queue.Papers) {
        if (paper.Name == name)
            return paper.Text;
    }
    return name;
}

QString TPrinter::GetCurrentBinName() const
{
    const QString name = DevMode.Bin.isEmpty() ? m_queue.DefaultBin : DevMode.Bin;
    for (const CupsBin &bin : m_queue.Bins) {
        if (bin.Name == name)
            return bin.Text;
    }
    // Unlike the paper name, an unknown bin gives an empty string.
    return QString();
}

// Works in two passes. First, any queue paper whose name, display text or PWG name matches without
// case. Only if there is none and the name is a known standard paper, the first queue paper within
// 1 mm of its size.
std::optional<QString> TPrinter::FindPaper(const QString &name) const
{
    for (const CupsPaper &paper : m_queue.Papers) {
        if (Named(paper, name))
            return paper.Name;
    }
    const auto size = StandardPaperSizeMM(name);
    if (!size)
        return std::nullopt;
    for (const CupsPaper &paper : m_queue.Papers) {
        if (SameSize(paper.SizeMM, *size))
            return paper.Name;
    }
    return std::nullopt;
}

std::optional<QString> TPrinter::FindBin(const QString &name) const
{
    for (const CupsBin &bin : m_queue.Bins) {
        if (bin.Name.compare(name, Qt::CaseInsensitive) == 0 ||
            bin.Text.compare(name, Qt::CaseInsensitive) == 0)
            return bin.Name;
    }
    return std::nullopt;
}

// Names modes 1 to 3 as kept in DevMode.Duplex; 0 and any other value give an empty string.
QString TPrinter::DuplexModeName(int mode)
{
    switch (mode) {
    case 1:
        return QStringLiteral("Simplex");
    case 2:
        return QStringLiteral("Horizontal");
    case 3:
        return QStringLiteral("Vertical");
    default:
        return QString();
    }
}

CupsPaper TPrinter::CurrentPaper() const
{
    const QString name = DevMode.Paper.isEmpty() ? m_queue.DefaultPaper : DevMode.Paper;
    for (const CupsPaper &paper : m_queue.Papers) {
        if (paper.Name == name)
            return paper;
    }
    CupsPaper paper;
    // When the queue does not list the paper, a stand-alone entry is built: the name (A4 if
    // empty), its standard size or 210 x 297 mm, and default margins.
    paper.Name = paper.Text = name.isEmpty() ? QStringLiteral("A4") : name;
    paper.SizeMM = StandardPaperSizeMM(paper.Name).value_or(QSizeF(210, 297));
    return paper;
}

QPageLayout TPrinter::PageLayout() const
{
    const CupsPaper paper = CurrentPaper();
    // ExactMatch keeps the queue's own size instead of letting Qt snap it to a standard one.
    const QPageSize size(paper.SizeMM, QPageSize::Millimeter, paper.Text, QPageSize::ExactMatch);
    QMarginsF margins = paper.MarginsMM;
    // The queue's margins describe portrait. With portrait left 5, top 10, right 5, bottom 15, the
    // landscape sheet gets left 10, top 5, right 15, bottom 5.
    if (DevMode.Landscape)
        margins = QMarginsF(margins.top(), margins.right(), margins.bottom(), margins.left());
    return QPageLayout(size, DevMode.Landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                       margins, QPageLayout::Millimeter);
}

bool TPrinter::PrinterInstalled()
{
    EnsureRead();
    // Installed here means that a queue name was found.
    return !m_queue.Name.isEmpty();
}

PrinterMetrics TPrinter::PageMetrics(bool landscape)
{
    EnsureRead();
    // Stores the requested orientation, so later layouts and print jobs also use it.
    DevMode.Landscape = landscape;
    const QPageLayout layout = PageLayout();
    const QRectF full = layout.fullRect(QPageLayout::Millimeter);
    const QRectF paint = layout.paintRect(QPageLayout::Millimeter);
    const int dpi = Resolution();
    PrinterMetrics m;
    m.PixelsPerInchX = m.PixelsPerInchY = dpi;
    // Physical size is the whole sheet, the offset is the top-left margin, and the page size is
    // the printable area, all in pixels at the queue's resolution.
    m.PhysicalWidth = Pixels(full.width(), dpi);
    m.PhysicalHeight = Pixels(full.height(), dpi);
    m.PhysicalOffsetX = Pixels(paint.left(), dpi);
    m.PhysicalOffsetY = Pixels(paint.top(), dpi);
    m.PageWidth = Pixels(paint.width(), dpi);
    m.PageHeight = Pixels(paint.height(), dpi);
    m.Landscape = landscape;
    return m;
}

bool TPrinter::SelectPaper(const QString &name)
{
    EnsureRead();
    const auto paper = FindPaper(name);
    // Settings change only on a match; the return value tells the caller whether the queue offers
    // the name.
    if (paper)
        SetPaper(*paper);
    return paper.has_value();
}

bool TPrinter::SelectBin(const QString &name)
{
    EnsureRead();
    const auto bin = FindBin(name);
    if (bin)
        SetBin(*bin);
    return bin.has_value();
}

bool TPrinter::DuplexSupported()
{
    EnsureRead();
    return m_queue.Duplex;
}

void TPrinter::SetDuplexMode(int mode)
{
    // Values outside 1..3 are ignored, so 0 (queue default) can only come back through
    // ResetPrinterDevMode or a new queue.
    if (mode >= 1 && mode <= 3)
        DevMode.Duplex = mode;
}

void TPrinter::ResetPrinterDevMode()
{
    // Drops paper, bin, duplex, collate and copies but keeps the orientation, as choosing a queue
    // does.
    const bool landscape = DevMode.Landscape;
    DevMode = PrinterDevMode();
    DevMode.Landscape = landscape;
}

TPrinter &Printer()
{
    static TPrinter printer;
    // The static initializer runs once, on the first call, after the printer exists. The name
    // provider reads the live queue name on each call.
    static const bool installed = [] {
        SetCurrentPrinterPort(&printer);
        CurrentPrinterNameProvider() = [] { return printer.PrinterName(); };
        return true;
    }();
    (void)installed;
    return printer;
}
