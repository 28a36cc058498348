#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

// What a folder listing holds.
enum FolderListWhat : int
{
    flwFiles = 0,
    flwFolders = 1,
    flwFilesAndFolders = 2
};

// The text between the first occurrence of Tag (an upper-case bare name) and
// the next "</Tag>"; empty when either is missing.
QString XmlTagValue(const QString &text, const QString &tag);

// The listing described by the XML-like text of a folder-and-file source.
struct FolderDescription
{
    FolderListWhat What = flwFiles;
    bool IncludeSubfolders = false;
    bool IncludeReadOnly = false;
    bool IncludeHidden = false;
    bool IncludeSystem = false;
    QString FileMask;

    // Throws EngineError "KZR-00001: ..." for a missing DATASET or a bad SOURCE.
    static FolderDescription Parse(const QString &description);
};

// Appends one line per matching item of Folder to List (see FolderItemLine);
// lists sub-folders too with Recurse. Masks are ";"-separated name patterns
// with * and ?, matched without case. Hidden items are those whose name starts
// with "."; system items are neither files nor folders (devices, pipes,
// sockets, broken links); read-only items lack the owner's write permission.
// Folder becomes the process's current folder. A folder that cannot be read
// ends its part of the listing silently.
void ListFolder(const QString &root, const QString &folder, const QString &masks, QStringList &list,
                FolderListWhat what, bool withInfo, bool fullPath, bool recurse, bool includeSystem,
                bool includeHidden, bool includeReadOnly);

// A folder-item line: mark ("0" folder, "1" file), creation, last write and
// last access times as "yyyyMMddhhmmsszzz", the size in 15 digits, the path.
QString FolderItemLine(bool isFolder, const QDateTime &created, const QDateTime &modified,
                       const QDateTime &accessed, qint64 size, const QString &path);

// The value of a named field cut from a folder-item line; empty for other names.
QString FolderItemFieldValue(const QString &line, const QString &fieldName);

// Orders folder-item lines by the sort text ("ItemSize DESC"); folders come
// before files and ties go by full path. Throws EngineError "KZR-00100: ..."
// for an unknown field.
void SortFolderListing(QStringList &lines, const QString &sortOrder);
