#pragma once

#include "connect/connection_strings.h"
#include "connect/typed_parameters.h"
#include "platform/memory_recordset.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <memory>

class QSqlError;

// Where and how a QtSql driver connects. Passwords live here in memory only.
struct SqlSettings
{
    QString Driver; // QSQLITE, QPSQL, QODBC, QIBASE, QMYSQL or a folder reader
    QString DatabaseName;
    QString HostName;
    int Port = -1;
    QString UserName;
    QString Password;
    QString ConnectOptions;
    TDBDrv Kind = ddNoMatter;
};

// Folders of delimited text files and of dBASE tables, and Excel workbooks,
// are read by readers of our own; such settings name the folder (the
// workbook) in DatabaseName and carry the string's Extended Properties in
// ConnectOptions.
inline const QString TextFolderDriver = QStringLiteral("FSC_TEXT_FOLDER");
inline const QString DbaseFolderDriver = QStringLiteral("FSC_DBASE_FOLDER");
inline const QString ExcelFileDriver = QStringLiteral("FSC_EXCEL_FILE");
bool IsFolderReaderDriver(const QString &driver);

// Seconds a connection attempt may take before it fails: 15, or what the
// FOLIOSCOPE_CONNECT_TIMEOUT environment variable says (1 to 600).
int ConnectTimeoutSeconds();

// Whether a file is an SQLite database: by its header, or by the extensions
// ".sqlite", ".sqlite3" and ".db3".
bool IsSQLiteFile(const QString &fileName);
// Whether the file starts with SQLite's header.
bool HasSQLiteHeader(const QString &fileName);

// Carries out an ADO or ODBC connection string over the QtSql drivers: ODBC
// strings through unixODBC (the SQLite ODBC driver's strings open the file
// directly), PostgreSQL, Firebird and MySQL providers natively. Jet text and
// dBASE folders (and the desktop ODBC drivers' strings) go to the folder
// readers, Access files to the MDBTools ODBC driver, SQL Server to FreeTDS.
// Formats without an engine here fail with a ConnectError naming the format.
SqlSettings SettingsFromConnectionString(const QString &connectionString);
// The same with the list of installed ODBC drivers given.
SqlSettings SettingsFromConnectionString(const QString &connectionString,
                                         const QStringList &installedOdbcDrivers);

// One open database of a QtSql driver, closed and removed when it goes.
class SqlConnection
{
public:
    explicit SqlConnection(SqlSettings settings);
    ~SqlConnection();
    SqlConnection(const SqlConnection &) = delete;
    SqlConnection &operator=(const SqlConnection &) = delete;

    const SqlSettings &Settings() const { return m_settings; }
    void SetCredentials(const QString &userName, const QString &password);
    // Throws ConnectError with the engine's message when the database does
    // not open.
    void Connect();
    void Disconnect();
    bool Connected() const;
    QSqlDatabase Database() const;

private:
    SqlSettings m_settings;
    QString m_name;
    bool m_folderOpen = false;
};

// A record set of a QtSql database: opening runs the command and reads every
// row into memory, so the report walks, filters and sorts it client-side.
// Parameters are bound as parameters, one per occurrence in the command.
class SqlRecordSet : public MemoryRecordSet
{
public:
    SqlRecordSet(std::shared_ptr<SqlConnection> connection, RecordSetEngine engine);

    void SetSQL(const QString &text) override;
    std::unique_ptr<RecordSet> NewQuery() const override;
    const std::shared_ptr<SqlConnection> &Connection() const { return m_connection; }

protected:
    void OpenData() override;
    void CloseData() override;

private:
    QString CommandText() const;
    std::vector<QVariant> BoundValues(const QStringList &names, ParameterTarget target);
    void ReadMariaDbRows(const QSqlDatabase &db, const QString &command,
                         const std::vector<QVariant> &parameters);

    std::shared_ptr<SqlConnection> m_connection;
};

// The engine's own words for an error, or a general message when it has none.
QString EngineMessage(const QSqlError &error);
// The command with every parameter replaced by "?", and the parameter names
// in order of occurrence.
QString PositionalCommand(const QString &sql, QStringList &names);

// The field type code of a value type of the QtSql drivers.
TFieldType FieldTypeOfMetaType(int metaTypeId);
