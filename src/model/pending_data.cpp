// Placeholders for the data-source operations that the model itself calls;
// the data subsystem replaces this file with its own definitions.
#include "model/trozedazi.h"

void TROZedazi::UpdateParams()
{
}

void TROZedazi::ActivateDS()
{
    // Gives list-based sources an empty list on first activation and keeps an existing one, so
    // records already loaded survive reactivation.
    if (IsListKind(DataSourceType()) && !DataList)
        DataList = QStringList();
}

void TROZedazi::DeactivateDS()
{
    // Dropping the list means the next ActivateDS starts with an empty one.
    if (IsListKind(DataSourceType()))
        DataList.reset();
}

bool TROZedazi::DatabaseSQLBased()
{
    return false;
}

void TROZedazi::GetFieldList(QStringList &List)
{
    // For other source kinds, List is left as the caller passed it.
    if (DataSourceType() == dstTextFile || DataSourceType() == dstList) {
        List = QStringList{QStringLiteral("ListItem")};
    } else if (DataSourceType() == dstFolderAndFile) {
        List = QStringList{QStringLiteral("FullPath"),         QStringLiteral("ItemCreated"),
                           QStringLiteral("ItemLastAccessed"), QStringLiteral("ItemLastModified"),
                           QStringLiteral("ItemName"),         QStringLiteral("ItemSize"),
                           QStringLiteral("FileFolderMark"),   QStringLiteral("ItemType")};
    }
}

bool TROZedazi::DSFieldExists(const QString &FieldName)
{
    QStringList fields;
    GetFieldList(fields);
    return fields.contains(FieldName, Qt::CaseInsensitive);
}

void TROZedazi::InitDataSource()
{
    if (IsListKind(DataSourceType())) {
        Dataset.reset();
        ActivateDS();
        // For list kinds the record count is the list size; with the empty list that ActivateDS
        // creates, that count is 0.
        RecordCount = DataList ? static_cast<int32_t>(DataList->size()) : 0;
    } else {
        // DatabaseSQLBased returns false, so non-list sources get a count of 0.
        RecordCount = DatabaseSQLBased() ? 1 : 0;
    }
}

void TROZedazi::RemoveSortAndFilter()
{
}

QString TROZedazi::ResolveFilePath(const QString &Name)
{
    QString path = Name;
    // Only backslashes change, so "a\b.txt" becomes "a/b.txt".
    return path.replace(QLatin1Char('\\'), QLatin1Char('/'));
}
