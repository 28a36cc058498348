#pragma once

#include "connect/connection_strings.h"
#include "connect/typed_parameters.h"
#include "platform/memory_recordset.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <functional>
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
    // The database, for any use: a record set still reading rows of it on
    // another thread takes them all in first, as the driver's calls and that
    // reader must never meet on one database handle.
    QSqlDatabase Database() const;

    // Registers (replaces) the record set that reads on another thread, and
    // how it takes in the rest of its rows; it drops itself when it goes.
    void SetBackgroundReader(const void *reader, std::function<void()> takeRemainingRows);
    void DropBackgroundReader(const void *reader);

private:
    void FinishBackgroundReader() const;

    SqlSettings m_settings;
    QString m_name;
    bool m_folderOpen = false;
    mutable const void *m_reader = nullptr;
    mutable std::function<void()> m_takeRemainingRows;
};

// A record set of a QtSql database: opening runs the command and reads every
// row into memory, so the report walks, filters and sorts it client-side.
// Parameters are bound as parameters, one per occurrence in the command.
// On SQLite the first rows are read on opening and the rest on a thread of
// their own while the report works on the first ones.
class SqlRecordSet : public MemoryRecordSet
{
public:
    SqlRecordSet(std::shared_ptr<SqlConnection> connection, RecordSetEngine engine);
    ~SqlRecordSet() override;

    void SetSQL(const QString &text) override;
    std::unique_ptr<RecordSet> NewQuery() const override;
    const std::shared_ptr<SqlConnection> &Connection() const { return m_connection; }
    // Rows read on opening, and in each chunk of the reader thread.
    void SetRowsPerChunk(size_t rows) { m_rowsPerChunk = std::max<size_t>(rows, 1); }

protected:
    void OpenData() override;
    void CloseData() override;
    std::optional<int> CountAllRows() override;

private:
    struct OpenStatement;

    QString CommandText() const;
    void ReadSQLiteRows(OpenStatement statement);
    void EndStatement();
    std::vector<QVariant> BoundValues(const QStringList &names, ParameterTarget target);
    void ReadMariaDbRows(const QSqlDatabase &db, const QString &command,
                         const std::vector<QVariant> &parameters);

    std::shared_ptr<SqlConnection> m_connection;
    size_t m_rowsPerChunk = 4096;
    // The SQLite statement a reader thread still reads from, and the command
    // and values it ran with.
    std::unique_ptr<QSqlQuery> m_readQuery;
    QString m_readCommand;
    std::vector<QVariant> m_readValues;
};

// The engine's own words for an error, or a general message when it has none.
QString EngineMessage(const QSqlError &error);
// The command with every parameter replaced by "?", and the parameter names
// in order of occurrence.
QString PositionalCommand(const QString &sql, QStringList &names);

// The field type code of a value type of the QtSql drivers.
TFieldType FieldTypeOfMetaType(int metaTypeId);
