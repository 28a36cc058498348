/*
 * Keeps the recent-file list capped at MaxFiles. Load rebuilds it from saved names, and Add moves
 * or inserts a name at the top.
 */
#include "shell/recent_files.h"

void RecentFileList::Load(const QStringList &savedNewestFirst,
                          const std::function<bool(const QString &)> &fileExists)
{
    m_files.clear();
    for (const QString &name : savedNewestFirst) {
        if (m_files.size() >= MaxFiles)
            break;
        if (!name.isEmpty() && fileExists(name))
            m_files << name;
    }
}

void RecentFileList::Add(const QString &FileName)
{
    // Matching ignores case, so adding "A.rep" replaces "a.rep" and keeps the new spelling.
    m_files.removeIf(
        [&](const QString &entry) { return entry.compare(FileName, Qt::CaseInsensitive) == 0; });
    m_files.prepend(FileName);
    while (m_files.size() > MaxFiles)
        m_files.removeLast();
}
