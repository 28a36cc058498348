#pragma once

#include <QString>
#include <QStringList>
#include <functional>

// The window's recent-file list: up to MaxFiles full names, newest first.
class RecentFileList
{
public:
    static constexpr int MaxFiles = 12;

    // Names as read from the settings, newest first; names whose file no
    // longer exists are skipped, and reading stops once the list is full.
    void Load(const QStringList &savedNewestFirst,
              const std::function<bool(const QString &)> &fileExists);
    // Puts FileName at the top; an entry with the same name (without case) is
    // removed first, and the oldest entry goes when the list grows past the limit.
    void Add(const QString &FileName);
    const QStringList &Files() const { return m_files; }
    bool IsEmpty() const { return m_files.isEmpty(); }

private:
    QStringList m_files;
};
