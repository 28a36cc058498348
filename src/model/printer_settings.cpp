// The template's paper, bin and duplex wishes applied to the current printer.
// Names the printer does not know change nothing here; the print command's
// printer-change check is where they are reported.
#include "model/trozedazi.h"
#include "platform/printer_port.h"

void TROZedazi::ApplyPageSettings(const QString &aPaperSizeName)
{
    if (!AnyPrinterInstalled())
        return;
    PrinterPort &printer = *CurrentPrinterPort();
    if (!aPaperSizeName.isEmpty() && printer.SelectPaper(aPaperSizeName))
        return;
    if (!PaperSizeName().isEmpty())
        printer.SelectPaper(PaperSizeName());
}

void TROZedazi::ApplyPrinterSettings(int32_t aDuplexMode, const QString &aPaperSourceName)
{
    if (!AnyPrinterInstalled())
        return;
    const bool duplexWanted = aDuplexMode > 0 || DuplexMode() > 0;
    if (!duplexWanted && aPaperSourceName.isEmpty() && PaperSourceName().isEmpty())
        return;
    PrinterPort &printer = *CurrentPrinterPort();
    if (duplexWanted && printer.DuplexSupported())
        printer.SetDuplexMode(aDuplexMode >= 1 ? aDuplexMode : DuplexMode());
    if (!aPaperSourceName.isEmpty() && printer.SelectBin(aPaperSourceName))
        return;
    if (!PaperSourceName().isEmpty())
        printer.SelectBin(PaperSourceName());
}

void TROZedazi::ResetPrinterSettings()
{
    if (AnyPrinterInstalled())
        CurrentPrinterPort()->ResetPrinterDevMode();
}
