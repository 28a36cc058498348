#pragma once

// A private CUPS scheduler for the print tests (tests/print/cups_server.sh):
// its own configuration under a temporary folder, a free port on loopback,
// and cups-pdf queues whose PDFs land in that folder.

#include <QMap>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

class PrivateCups
{
public:
    // Starts the scheduler; Error() tells why when it could not.
    PrivateCups();
    ~PrivateCups();
    PrivateCups(const PrivateCups &) = delete;
    PrivateCups &operator=(const PrivateCups &) = delete;

    bool Running() const { return m_running; }
    const QString &Error() const { return m_error; }
    // "127.0.0.1:PORT", for CUPS_SERVER.
    QString Server() const;
    // Adds a cups-pdf queue with the PPD; false (and Error()) when lpadmin refused.
    bool AddQueue(const QString &name, const QString &ppd);
    // The PDFs the queue wrote, waiting up to the time-out for at least one.
    QStringList OutputFiles(const QString &queue, int timeoutMs = 60000) const;
    // The attributes of the queue's newest job once it is completed, as text.
    QMap<QString, QString> LastJobAttributes(const QString &queue, int timeoutMs = 60000) const;

    // A port on loopback that nothing listens on (at the moment of asking).
    static int FreePort();

private:
    QTemporaryDir m_dir;
    int m_port = 0;
    bool m_running = false;
    QString m_error;
};

struct ProgramRun
{
    int ExitCode = -1;
    QString StandardError;
};

// Runs fscview headless in a folder of its own (also its HOME, so that no
// lpoptions of the user running the tests count), printing through the
// CUPS server given.
ProgramRun RunFscview(const QString &server, const QString &folder, const QStringList &arguments);

// pdfinfo's "Pages" and "Page size" lines, and pdftotext's text.
int PdfPageCount(const QString &pdf);
QString PdfPageSize(const QString &pdf);
QString PdfText(const QString &pdf);
