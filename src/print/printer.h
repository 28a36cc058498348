#pragma once

#include "platform/printer_port.h"
#include "print/cups_queues.h"

#include <QMarginsF>
#include <QPageLayout>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <optional>

// The settings a job is printed with: the counterpart of a printer's device
// settings. Empty names and mode 0 leave the queue's own default.
struct PrinterDevMode
{
    QString Paper; // a CupsPaper::Name of the current queue
    QString Bin;   // a CupsBin::Name
    int Duplex = 0;
    bool Collate = false;
    int Copies = 1;
    bool Landscape = false;
};

// The process's printer object: the list of CUPS queues, the current one and
// its settings. It is the engine's PrinterPort, and the print job and the
// dialogs read and change it. A machine without CUPS queues has no printer;
// the sheet is then the template's own paper.
class TPrinter : public PrinterPort
{
public:
    // The queues, read afresh; the index of a queue is its place in this list.
    QStringList Printers() const;
    int PrinterIndex() const;
    // -1 chooses the default queue. Choosing a queue drops the settings.
    void SetPrinterIndex(int index);
    void SetPrinterName(const QString &name);
    // The current queue's name, empty when there is none.
    QString PrinterName() const { return m_queue.Name; }
    const CupsQueue &Queue() const { return m_queue; }

    PrinterDevMode DevMode;

    // ---- printer utilities ----
    // Bins and papers of the current queue, by name.
    QStringList GetBinList() const;
    QStringList GetPaperList() const;
    // The name of the paper or bin in use (the queue's default when none was chosen).
    QString GetCurrentPaperName() const;
    QString GetCurrentBinName() const;
    // Looks a name up without case: the queue's name, its display name, its PWG names,
    // then a standard paper of the same size. Returns the queue's name for it.
    std::optional<QString> FindPaper(const QString &name) const;
    std::optional<QString> FindBin(const QString &name) const;
    void SetPaper(const QString &paperName) { DevMode.Paper = paperName; }
    void SetBin(const QString &binName) { DevMode.Bin = binName; }
    void SetCollate(bool collate) { DevMode.Collate = collate; }
    int GetDuplexMode() const { return DevMode.Duplex; }
    static QString DuplexModeName(int mode);

    // The paper in use with its size and margins; with no queue, the standard
    // paper of that name (A4 when unknown), without margins.
    CupsPaper CurrentPaper() const;
    // The sheet of a job: paper, orientation and printable margins.
    QPageLayout PageLayout() const;
    int Resolution() const { return m_queue.Resolution; }

    // ---- PrinterPort ----
    bool PrinterInstalled() override;
    QString CurrentPrinterName() override { return PrinterName(); }
    PrinterMetrics PageMetrics(bool landscape) override;
    bool SelectPaper(const QString &name) override;
    bool SelectBin(const QString &name) override;
    bool DuplexSupported() override;
    void SetDuplexMode(int mode) override;
    void ResetPrinterDevMode() override;

    // Reads the queues again and chooses the default one when the current
    // one is gone (also the first step of every use after start).
    void Refresh();

private:
    CupsQueue m_queue;
    bool m_read = false;
    void EnsureRead();
};

// The one printer of the process, installed as the engine's printer port.
TPrinter &Printer();
