// Static report files and the header of every page store, as the report's
// own operations.
#include "layout/reportstore.h"
#include "layout/staticfile.h"
#include "layout/staticheader.h"
#include "model/trozedazi.h"
#include "platform/errors.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>

namespace {
// Gathers the report's current settings into a header for saving. The creation time is now, the
// producer is the application name and version, and the printer comes from the installed provider.
// The password goes through StaticPasswordVerifier, so a plain one becomes a salted verifier and
// one already in verifier form is kept as it is.
StaticHeader HeaderOfReport(const TROZedazi &report)
{
    StaticHeader h;
    h.CreationTime = DaysSince1899(QDateTime::currentDateTime());
    h.Producer = QCoreApplication::applicationName() + QLatin1Char(' ') +
                 QCoreApplication::applicationVersion();
    // Calling an empty std::function would throw, so without a provider the printer is an empty
    // string.
    h.Printer = CurrentPrinterNameProvider() ? CurrentPrinterNameProvider()() : QString();
    h.PixelsPerInchX = report.LoadedScreenPixelsPerInchX();
    h.PixelsPerInchY = report.LoadedScreenPixelsPerInchY();
    h.Description = report.Description();
    h.SelectPrinter = report.SelectPrinter();
    h.Landscape = report.Landscape();
    h.ClearMargins = report.ClearMargins();
    h.RecordsPerPage = report.RecordsPerPage();
    h.Columns = report.Columns();
    h.LeftMarginMM = report.LeftMarginMM();
    h.RightMarginMM = report.RightMarginMM();
    h.TopMarginMM = report.TopMarginMM();
    h.BottomMarginMM = report.BottomMarginMM();
    h.ColumnSpaceMM = report.ColumnSpaceMM();
    h.PrinterName = report.PrinterName();
    h.DocTitle = report.DocTitle();
    h.PrintIfBlank = report.PrintIfBlank();
    h.Author = report.Author();
    h.ChangedBy = report.ChangedBy();
    // Records are always written in this engine's own layout.
    h.EngineVersion = EngineOwnVersion;
    h.PaperSizeName = report.PaperSizeName();
    h.PaperSourceName = report.PaperSourceName();
    h.DuplexMode = report.DuplexMode();
    h.StaticPassword = StaticPasswordVerifier(report.StaticPassword);
    return h;
}

// The stages are cumulative: each return leaves every field after the last stage read with the
// value it already had. For example, with ReadUpTo at CountsRead the density, flags and counts are
// set, while margins, printer name and password keep what the report held before.
void ApplyHeader(TROZedazi &report, const StaticHeader &h)
{
    if (h.ReadUpTo < StaticHeader::DensityRead)
        return;
    report.SetLoadedScreenPixelsPerInch(h.PixelsPerInchX, h.PixelsPerInchY);
    if (h.ReadUpTo < StaticHeader::FlagsRead)
        return;
    report.SetDescription(h.Description);
    report.SetSelectPrinter(h.SelectPrinter);
    report.SetLandscape(h.Landscape);
    report.SetClearMargins(h.ClearMargins);
    if (h.ReadUpTo < StaticHeader::CountsRead)
        return;
    report.SetRecordsPerPage(h.RecordsPerPage);
    report.SetColumns(h.Columns);
    if (h.ReadUpTo < StaticHeader::SettingsRead)
        return;
    report.SetLeftMarginMM(h.LeftMarginMM);
    report.SetRightMarginMM(h.RightMarginMM);
    report.SetTopMarginMM(h.TopMarginMM);
    report.SetBottomMarginMM(h.BottomMarginMM);
    report.SetColumnSpaceMM(h.ColumnSpaceMM);
    report.SetPrinterName(h.PrinterName);
    report.SetDocTitle(h.DocTitle);
    report.SetPrintIfBlank(h.PrintIfBlank);
    report.SetAuthor(h.Author);
    report.SetChangedBy(h.ChangedBy);
    report.SetEngineVersion(h.EngineVersion);
    report.SetPaperSizeName(h.PaperSizeName);
    report.SetPaperSourceName(h.PaperSourceName);
    report.SetDuplexMode(h.DuplexMode);
    if (h.ReadUpTo < StaticHeader::Complete)
        return;
    report.StaticPassword = h.StaticPassword;
}
} // namespace

// A function-local static gives one provider for the whole program; callers assign to the returned
// reference to install or remove it.
std::function<QString()> &CurrentPrinterNameProvider()
{
    static std::function<QString()> provider;
    return provider;
}

void TROZedazi::HeaderToStream(QIODevice &stream)
{
    HeaderOfReport(*this).Write(stream);
}

// With Skip the reader only moves past the header and the report is left alone. Otherwise Clear
// and SetToDefaults run first, so fields the header did not reach take defaults rather than the
// previous report's values.
void TROZedazi::HeaderFromStream(QIODevice &stream, bool Skip)
{
    if (Skip) {
        StoreReader r(stream, StoreVariant::Current());
        HeaderEnd(r);
        return;
    }
    const StaticHeader h = StaticHeader::Read(stream);
    Clear();
    SetToDefaults();
    ApplyHeader(*this, h);
}

void TROZedazi::HeaderFromFile(const QString &FileName)
{
    {
        // The braces close the file before the page store opens the same path again.
        QFile file(FileName);
        if (!file.open(QIODevice::ReadOnly))
            throw EngineError(
                QStringLiteral("Cannot open file \"%1\". %2").arg(FileName, file.errorString()));
        HeaderFromStream(file, false);
    }
    // A file whose pages cannot be found is refused now rather than when drawn.
    PageStore::OpenReadOnly(FileName);
    // Reached only when both the header read and the read-only page store open succeeded.
    TemplateFileName = FileName;
    Static = true;
    SetModified(false);
}

void TROZedazi::SaveToFile(const QString &FileName)
{
    PageStore &store = RequireStore(*this);
    // Reports of major version 2 or lower keep the header already in the store; later ones get a
    // header rebuilt from their current settings.
    if (MajorVersion() > 2) {
        const StaticHeader header = HeaderOfReport(*this);
        SaveStoreAsStaticFile(store, &header, FileName);
    } else {
        SaveStoreAsStaticFile(store, nullptr, FileName);
    }
}

int32_t OpenStaticPages(TROZedazi &report)
{
    return RequireStore(report).IndexedPageCount();
}
