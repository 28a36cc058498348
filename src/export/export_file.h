#pragma once

#include <QByteArray>
#include <QSaveFile>
#include <QString>
#include <utility>

class TROZedazi;

// The output file of an export: written under a temporary name and given its
// own name only by Commit, so that a failed export never leaves a file that
// looks finished. Failures throw FscError with the file's name.
class ExportFile
{
public:
    explicit ExportFile(const QString &fileName);
    QSaveFile &Device() { return m_file; }
    void Write(const char *data, qint64 size);
    void Write(const QByteArray &bytes) { Write(bytes.constData(), bytes.size()); }
    void Seek(qint64 offset);
    void Commit();

private:
    [[noreturn]] void Fail();
    QSaveFile m_file;
};

// The pages of a range that the report's complete store has: the range cut to
// 1 .. page count. Throws FscError when none is left.
std::pair<int, int> PagesToExport(TROZedazi &report, int firstPage, int lastPage);
