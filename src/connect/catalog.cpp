/*
 * Answers catalog questions for a connection: which tables it has and whether one of a given name
 * exists. Excel workbooks and folder-reader drivers are answered from their files. Other drivers
 * are answered from Qt's QSqlDatabase lists, and TableExists falls back on ListTables for these.
 */
#include "connect/catalog.h"

#include "connect/desktop_query.h"
#include "connect/desktop_table.h"
#include "connect/excel_reader.h"

#include <QSqlDatabase>

void ListTables(SqlConnection &connection, QStringList &list, bool withSystemTables)
{
    // The connection is opened before any branch, so every kind of source is connected before its
    // names are read.
    connection.Connect();
    const SqlSettings &settings = connection.Settings();
    if (settings.Driver == ExcelFileDriver) {
        list << ExcelWorkbook(settings.DatabaseName).TableNames();
        return;
    }
    if (IsFolderReaderDriver(settings.Driver)) {
        list << FolderTableNames(settings.DatabaseName, FolderReaderExtensions(settings.Driver));
        return;
    }
    const QSqlDatabase db = connection.Database();
    QStringList tables = db.tables(QSql::Tables) + db.tables(QSql::Views);
    if (withSystemTables)
        tables += db.tables(QSql::SystemTables);
    for (const QString &table : tables)
        list << table.trimmed();
}

bool HasOwnerQualifiedTables(TDBDrv kind)
{
    // The listed kinds and both ranges of the enumeration are not owner-qualified, and every other
    // kind is. A kind added inside one of the ranges takes that range's answer.
    if (kind == ddNoMatter || kind == ddUnknown || (kind >= ddDBASE && kind <= ddHTML) ||
        (kind >= ddACCESS && kind <= ddFB))
        return false;
    return kind != ddLotus && kind != ddExcel && kind != ddCSV && kind != ddFoxPro &&
           kind != ddVFoxPro;
}

bool TableExists(SqlConnection &connection, const QString &name)
{
    const SqlSettings &settings = connection.Settings();
    if (settings.Driver == ExcelFileDriver) {
        connection.Connect();
        return !ExcelWorkbook(settings.DatabaseName).SheetOfTable(name).isEmpty();
    }
    if (IsFolderReaderDriver(settings.Driver)) {
        connection.Connect();
        return !FindTableFile(settings.DatabaseName, name, FolderReaderExtensions(settings.Driver))
                    .isEmpty();
    }
    QStringList tables;
    ListTables(connection, tables, true);
    const TDBDrv kind = connection.Settings().Kind;
    const QString user = connection.Settings().UserName;
    const QString catalog = connection.Database().databaseName();
    for (const QString &table : tables) {
        if (table.compare(name, Qt::CaseInsensitive) == 0)
            return true;
        // The owner form is tried only for qualified kinds, only for listed names containing a
        // dot, and only for a requested name without one. With user sa, Orders matches a listed
        // sa.Orders, while dbo.Orders matches only when dbo is the current catalog.
        if (!HasOwnerQualifiedTables(kind) || !table.contains(u'.') || name.contains(u'.'))
            continue;
        for (const QString &owner : {catalog, user})
            if (!owner.isEmpty() && table.compare(owner + u'.' + name, Qt::CaseInsensitive) == 0)
                return true;
    }
    return false;
}
