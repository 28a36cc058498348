#pragma once

#include <QDir>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <sys/mount.h>

// A tmpfs of 32 kB mounted for the test's lifetime: a disk that fills up
// under a writer. It needs the right to mount (root outside a restricted
// container); tests skip when Mounted() is false.
class SmallTmpfs
{
public:
    SmallTmpfs()
    {
        m_mounted = mount("tmpfs", qPrintable(m_dir.path()), "tmpfs", 0, "size=32k") == 0;
    }
    ~SmallTmpfs()
    {
        if (m_mounted)
            umount(qPrintable(m_dir.path()));
    }
    SmallTmpfs(const SmallTmpfs &) = delete;
    SmallTmpfs &operator=(const SmallTmpfs &) = delete;
    bool Mounted() const { return m_mounted; }
    QString FilePath(const QString &name) const { return m_dir.filePath(name); }
    QStringList Files() const { return QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden); }

private:
    QTemporaryDir m_dir;
    bool m_mounted = false;
};
