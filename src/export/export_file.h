#pragma once

#include "platform/output_file.h"

#include <QByteArray>
#include <QString>
#include <utility>

class TROZedazi;

// The output file of an export (see OutputFile: a file takes its name only
// by Commit, a device is written in place). Failures throw FscError with the
// file's name; a file that is never committed is dropped.
class ExportFile
{
public:
    explicit ExportFile(const QString &fileName);
    ~ExportFile();
    ExportFile(const ExportFile &) = delete;
    ExportFile &operator=(const ExportFile &) = delete;
    void Write(const char *data, qint64 size);
    void Write(const QByteArray &bytes) { Write(bytes.constData(), bytes.size()); }
    void Seek(qint64 offset);
    void Commit();

private:
    [[noreturn]] void Fail();
    OutputFile m_file;
    bool m_committed = false;
};

// The pages of a range that the report's complete store has: the range cut to
// 1 .. page count. Throws FscError when none is left.
std::pair<int, int> PagesToExport(TROZedazi &report, int firstPage, int lastPage);
