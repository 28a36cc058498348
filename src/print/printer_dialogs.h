#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <optional>

class QWidget;
class TPrinter;

// The five rows of the printer settings dialog: caption and value of the
// printer, page size, orientation, paper source and duplex mode.
QList<QPair<QString, QString>> PrinterSettingsRows(TPrinter &printer);
// The printer settings dialog ("View Current Printer Settings...").
void ShowPrinterSettingsDialog(QWidget *parent, TPrinter &printer);

// The printer choice for a printer that is not installed: the installed
// printers in a list under messages 59 and 60. The index of the chosen one,
// or nothing after Cancel.
std::optional<int> ChoosePrinterDialog(QWidget *parent, const QString &wantedName);

// What the system print dialog left: the pages and copies, whether the
// printer, its paper or its orientation changed, and a file to print into.
struct SystemPrintChoice
{
    bool Accepted = false;
    int FirstPage = 1;
    int LastPage = 1;
    int Copies = 1;
    bool Collate = false;
    bool PrinterChanged = false;
    bool NameChanged = false;
    QString FileName;
};

// The system print dialog over the current printer, with print to file and
// the page range 1 to pageCount (withPages false: the printer set-up only).
// Its choices are written back to the printer.
SystemPrintChoice ShowSystemPrintDialog(QWidget *parent, TPrinter &printer, int pageCount,
                                        bool withPages);
