#pragma once

#include <QFile>
#include <QSaveFile>
#include <QString>
#include <cstdint>
#include <memory>

// Where an export writes. A file is written under a temporary name beside
// it and takes its own name only when complete, so that a failed export never
// leaves a file that looks finished. A name that already stands for something
// other than a regular file (a device such as /dev/full or /dev/stdout, a
// pipe) is written in place: renaming a finished temporary file over it would
// replace the device itself.
class OutputFile
{
public:
    explicit OutputFile(const QString &fileName);

    bool open();
    QIODevice &device();
    // Writes the whole buffer; false when the device took less (a full disk).
    bool writeAll(const QByteArray &bytes);
    // Gives the file its name; false when the last writes or the rename failed.
    bool commit();
    // Drops what was written: the temporary file goes, the target stays as it was.
    void cancel();
    QString fileName() const { return m_fileName; }
    // Whether the name stands for a device or pipe, written in place: what
    // went there cannot be taken back.
    bool inPlace() const { return m_inPlace != nullptr; }
    QString errorString() const;

private:
    static constexpr int64_t WritebackEvery = 4 << 20;
    void StartWritebackEvery(int64_t written);

    QString m_fileName;
    std::unique_ptr<QSaveFile> m_staged;
    std::unique_ptr<QFile> m_inPlace;
    // What the system said when a write failed: a staged file tells it only
    // at commit, and then not always.
    QString m_writeError;
    int64_t m_sinceWriteback = 0;
};
