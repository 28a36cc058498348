/*
 * Keeps the process's one printer port in a function-local static pointer, which these functions
 * read or replace without owning or deleting it.
 */
#include "platform/printer_port.h"

namespace {
PrinterPort *&Installed()
{
    static PrinterPort *port = nullptr;
    return port;
}
} // namespace

PrinterPort *CurrentPrinterPort()
{
    return Installed();
}

PrinterPort *SetCurrentPrinterPort(PrinterPort *port)
{
    PrinterPort *previous = Installed();
    Installed() = port;
    return previous;
}

bool AnyPrinterInstalled()
{
    PrinterPort *port = Installed();
    return port && port->PrinterInstalled();
}
