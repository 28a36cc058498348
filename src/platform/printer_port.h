#pragma once

#include "platform/printer_metrics.h"

#include <QString>

// The current printer as the report engine sees it: whether there is one, its
// sheet, and the paper, bin and duplex wishes of a template. The printing
// library installs the one port of the process; without it (engine tests, a
// build without printing) every report acts as on a machine with no printer.
class PrinterPort
{
public:
    virtual ~PrinterPort() = default;

    virtual bool PrinterInstalled() = 0;
    virtual QString CurrentPrinterName() = 0;
    // Turns the sheet to the orientation asked and returns its metrics in the
    // printer's own pixels.
    virtual PrinterMetrics PageMetrics(bool landscape) = 0;
    // Look the name up on the current printer (without case) and choose it;
    // false when the printer does not know it, which changes nothing.
    virtual bool SelectPaper(const QString &name) = 0;
    virtual bool SelectBin(const QString &name) = 0;
    virtual bool DuplexSupported() = 0;
    // 0 printer default, 1 simplex, 2 horizontal, 3 vertical.
    virtual void SetDuplexMode(int mode) = 0;
    // Drops every change, so that the queue's own defaults apply again.
    virtual void ResetPrinterDevMode() = 0;
};

// The port of the process, or null when none is installed.
PrinterPort *CurrentPrinterPort();
// Installs a port (null removes it); returns the one it replaces.
PrinterPort *SetCurrentPrinterPort(PrinterPort *port);
// True when a port is installed and has a printer.
bool AnyPrinterInstalled();
