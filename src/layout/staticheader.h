#pragma once

#include "layout/storeio.h"

#include <QString>
#include <cstdint>

// The header that opens every page store and static report file: block 1
// (creation time, producer, printer, unit) and block 2 (the report's page
// settings and the static password).
struct StaticHeader
{
    // Block 1.
    double CreationTime = 0; // days since 30 December 1899
    QString Producer;
    QString Printer;
    QString Unit = QStringLiteral("pix");

    // Block 2, in file order.
    int32_t PixelsPerInchX = 96;
    int32_t PixelsPerInchY = 96;
    QString Description;
    bool SelectPrinter = false;
    bool Landscape = false;
    bool ClearMargins = true;
    int32_t RecordsPerPage = 0;
    int32_t Columns = 1;
    float LeftMarginMM = 14;
    float RightMarginMM = 14;
    float TopMarginMM = 14;
    float BottomMarginMM = 14;
    float ColumnSpaceMM = 0;
    QString PrinterName;
    QString DocTitle;
    bool PrintIfBlank = false;
    QString Author;
    QString ChangedBy;
    QString EngineVersion;
    QString PaperSizeName;
    QString PaperSourceName;
    int32_t DuplexMode = 0;
    // As the report holds it: a plain password (set by the user or read from
    // an older file) or the salted verifier our own files store instead.
    QString StaticPassword;

    // How far block 2 was read: reading stops silently at the first value
    // out of range, and the fields from there on keep the report's defaults.
    enum Stage
    {
        NothingRead,
        DensityRead,  // the two densities
        FlagsRead,    // description and the three flags
        CountsRead,   // records per page and columns
        SettingsRead, // margins to duplex mode
        Complete,     // the password too
    };
    Stage ReadUpTo = NothingRead;

    // Writes the header at the device's position (the start of the file).
    void Write(QIODevice &device) const;
    // Reads a header from the start of the device. Too short a device or an
    // impossible block 2 offset raises "KZR-00004: Invalid file structure.".
    // Wide tells whether the file's strings were found to be UTF-16.
    static StaticHeader Read(QIODevice &device, bool *wide = nullptr);
};

class QDateTime;

// Keyless, self-inverse and length-preserving; only the low 8 bits of each
// character survive. Files of older engines keep their password this way.
QString ScrambleStaticPassword(const QString &text);

// A salted, slow verifier of a password, so that a saved static report does
// not give the password away; a value that already is one is kept.
QString StaticPasswordVerifier(const QString &password);
bool IsStaticPasswordVerifier(const QString &stored);
// Whether a typed password opens a report whose StaticPassword is `stored`
// (a verifier, or the plain text from older files). An empty stored value
// needs no password.
bool StaticPasswordMatches(const QString &stored, const QString &typed);

// Days since 30 December 1899, as the header's creation time counts them.
double DaysSince1899(const QDateTime &time);
