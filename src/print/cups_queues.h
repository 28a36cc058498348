#pragma once

#include <QList>
#include <QMarginsF>
#include <QSizeF>
#include <QString>
#include <QStringList>

// One paper a print queue offers: the name it is chosen by (the PPD's
// PageSize choice, or the PWG media name of a queue without PPD), the name it
// shows, the PWG media names of the same size, the size (portrait) and the
// unprintable margins, in millimetres.
struct CupsPaper
{
    QString Name;
    QString Text;
    QStringList PwgNames;
    QSizeF SizeMM;
    QMarginsF MarginsMM;
};

// One input slot (bin): the PPD's InputSlot choice or the IPP media-source keyword.
struct CupsBin
{
    QString Name;
    QString Text;
};

// What a print queue offers, read from the CUPS server when asked.
struct CupsQueue
{
    QString Name;
    QList<CupsPaper> Papers;
    QString DefaultPaper;
    QList<CupsBin> Bins;
    QString DefaultBin;
    bool Duplex = false;
    // The queue's bins are PPD InputSlot choices (else IPP media-source keywords).
    bool PpdBins = false;
    int Resolution = 600;
};

// The CUPS destinations (print queues) by name, the default one (lpoptions
// respected) first among equals: DefaultCupsQueue names it, empty when none.
QStringList CupsQueueNames();
QString DefaultCupsQueue();
// Papers, bins and duplex of a queue; a queue the server does not know gives an empty record.
CupsQueue ReadCupsQueue(const QString &name);

// The job options one print job sends besides the document.
struct CupsJobOptions
{
    QString Title;
    QString Paper; // a CupsPaper::Name
    QString Bin;   // a CupsBin::Name
    bool PpdBin = true;
    int Duplex = 0; // 0 queue default, 1 simplex, 2 horizontal, 3 vertical
    int Copies = 1;
    bool Collate = false;
    bool Raw = false; // hand the file to the printer unchanged
};

// The option list sent with a job, as name/value pairs (tests read it too).
QList<QPair<QString, QString>> CupsOptionList(const CupsJobOptions &options);
// Sends a file to a queue; returns the job id. A refusal raises with CUPS's own text.
int SubmitCupsJob(const QString &queue, const QString &fileName, const CupsJobOptions &options);
