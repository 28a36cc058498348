/*
 * Wraps the export's OutputFile so that each failed open, write, seek or commit throws FscError
 * naming the file, and clamps a requested page range to the pages the store holds.
 */
#include "export/export_file.h"

#include "layout/pagestore.h"
#include "layout/reportstore.h"
#include "platform/errors.h"

#include <algorithm>

ExportFile::ExportFile(const QString &fileName) : m_file(fileName)
{
    if (!m_file.open())
        throw FscError(
            QStringLiteral("Cannot create file \"%1\". %2").arg(fileName, m_file.errorString()));
}

ExportFile::~ExportFile()
{
    if (!m_committed)
        m_file.cancel();
}

void ExportFile::Fail()
{
    throw FscError(QStringLiteral("Cannot write file \"%1\". %2")
                       .arg(m_file.fileName(), m_file.errorString()));
}

void ExportFile::Write(const char *data, qint64 size)
{
    // A size of zero or less writes nothing and cannot fail.
    if (size > 0 && !m_file.writeAll(QByteArray::fromRawData(data, size)))
        Fail();
}

void ExportFile::Seek(qint64 offset)
{
    if (!m_file.device().seek(offset))
        Fail();
}

void ExportFile::Commit()
{
    // Set before commit, so the destructor does not cancel the file even when commit fails and
    // Fail throws.
    m_committed = true;
    if (!m_file.commit())
        Fail();
}

std::pair<int, int> PagesToExport(TROZedazi &report, int firstPage, int lastPage)
{
    // Example: pages 0 to 50 of a 12-page store give 1 to 12; pages 15 to 20 give first 15 above
    // last 12 and throw.
    const int pageCount = RequireStore(report).IndexedPageCount();
    const int first = std::max(firstPage, 1);
    const int last = std::min(lastPage, pageCount);
    if (first > last)
        throw FscError(QStringLiteral("The report has no pages %1 to %2 to export.")
                           .arg(firstPage)
                           .arg(lastPage));
    return {first, last};
}
