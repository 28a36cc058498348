#pragma once

#include "connect/connection_strings.h"
#include "connect/sql_connection.h"
#include "data/query_params_values.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class TROZedazi;

// One successful connection of this run. Passwords stay in memory only.
class TkzDBInfo
{
public:
    QString Alias;
    QString Name;
    // The password of the last successful connection, for this run only.
    QString TempPassword;
    QString Drv;
    QString Description;
    TDBDrv DBDrv = ddNoMatter;
    TDBInfoNameType NameType = dntUnknown;
    TDBInfoBaseType BaseType = dbtUnknown;
    // The live connection; entries share it, none owns it alone.
    std::shared_ptr<SqlConnection> Ref;

    const QString &ConString() const { return FConString; }
    // Also takes the user name and password from the string's keys.
    void SetConString(const QString &value);
    const QString &UserID() const { return FUserID; }
    // An ADO entry also puts the user name into its connection string.
    void SetUserID(const QString &value);
    QString Password() const;
    // An ADO entry also puts the password into its connection string.
    void SetPassword(const QString &value);

    void SetToDefaults();
    void Assign(const TkzDBInfo &source);
    // The database kind from the engine, name and connection string.
    void CalcDBDrv();

private:
    QString FConString;
    QString FUserID;
    QString FPassword; // scrambled
};

// The connections of the run, oldest first, most recently used last.
class TkzDBInfoList
{
public:
    int Count() const { return static_cast<int>(m_items.size()); }
    TkzDBInfo &Items(int index) { return m_items.at(static_cast<size_t>(index)); }
    const TkzDBInfo &Items(int index) const { return m_items.at(static_cast<size_t>(index)); }
    int ItemIndex() const { return m_itemIndex; }
    // Kept within -1 and the last index.
    void SetItemIndex(int value);
    int MaxCount() const { return m_maxCount; }
    // Clamped to 4..254; lowering it drops the oldest entries.
    void SetMaxCount(int value);

    // Appends, first removing an identical entry, then the oldest beyond MaxCount.
    TkzDBInfo &AddItem(const QString &name, const QString &conString = {},
                       const QString &userID = {}, const QString &password = {},
                       const QString &drv = {}, TDBInfoNameType nameType = dntUnknown,
                       TDBInfoBaseType baseType = dbtUnknown);
    // Inserts at index (an index beyond the end appends); a full list first
    // drops its oldest entry.
    TkzDBInfo &InsertItem(int index, const QString &name, const QString &conString = {},
                          const QString &userID = {}, const QString &password = {},
                          const QString &drv = {}, TDBInfoNameType nameType = dntUnknown,
                          TDBInfoBaseType baseType = dbtUnknown);
    // The entry at index1 ends at index2; both are clamped to -1..last.
    void MoveItem(int index1, int index2);
    void SwapItems(int index1, int index2);
    void Delete(int index);

    // The last entry of the engine with that name (and user when given).
    int Find(TDBInfoBaseType base, const QString &name, const QString &userName) const;
    // Drops every live connection (the main window closes).
    void ReleaseConnections();

private:
    void Trim();
    int ClampIndex(int index) const;
    static void Fill(TkzDBInfo &item, const QString &name, const QString &conString,
                     const QString &userID, const QString &password, const QString &drv,
                     TDBInfoNameType nameType, TDBInfoBaseType baseType);

    std::vector<TkzDBInfo> m_items;
    int m_itemIndex = -1;
    int m_maxCount = 40;
};

// Whether an entry's driver text fits a requested format hint (".dbf",
// "paradox", ...) and database kind.
bool DriverMatches(const TkzDBInfo &entry, const QString &formatHint, TDBDrv requestedKind);

// The prompts of the connection step; empty hooks make a failure raise the
// engine's message (headless runs).
struct ConnectionHooks
{
    // False when cancelled; fills the user name and password.
    std::function<bool(const QString &error, const QString &dbName, QString &userName,
                       QString &password)>
        LoginPrompt;
    // False when cancelled; edits the connection string.
    std::function<bool(const QString &error, QString &connectionString)> ConnectionStringPrompt;
    // Asked for a folder whose table format nothing decides: the installed
    // ODBC drivers, then the Jet formats, with the entry at Preselect (-1:
    // none) selected. False when cancelled; else the chosen entry, an ODBC
    // driver prefixed "ODBC:  " or a Jet format prefixed "Jet:   ", and
    // whether it is a Jet format. Empty: such a folder fails with
    // "ConErr-00001: Format not found.".
    using DataSourceChooserHook = std::function<bool(int preselect, QString &entry, bool &jet)>;
    DataSourceChooserHook DataSourceChooser;
    // Language texts by number (155: empty database name).
    std::function<QString(int id)> LanguageText;
    QueryPrompts Query;
    // The program's arguments while the command-line report is opened.
    QStringList Arguments;
    QString ParamDialogCaption;
    // Opens one connection: an ADO connection string, or the native settings
    // when the string is empty. Throws ConnectError with the engine's message.
    // Empty: the QtSql drivers.
    std::function<std::shared_ptr<SqlConnection>(const QString &connectionString,
                                                 const SqlSettings &settings)>
        OpenConnection;
};

// What one connection call resolves; the in-out values are updated.
struct ConnectRequest
{
    QString Name;
    QString UserName;
    QString Password;
    TDBInfoNameType NameType = dntUnknown;
    TDBDrv Kind = ddUnknown;
    // The matching connection list entry, -1 when unknown.
    int ListIndex = -1;
    // A connection string given beside the name; receives the final one.
    QString GivenString;
    // The lower-cased extension of a table name.
    QString FormatHint;
    bool AskFirst = false;
    bool Connect = true;
    bool MostRecentlyUsed = true;
    std::shared_ptr<SqlConnection> Connection;
};

// False when the user cancelled a prompt or the database is not connected.
bool ConnectADO(ConnectRequest &request, TkzDBInfoList &list, const ConnectionHooks &hooks);
bool ConnectInterBase(ConnectRequest &request, TkzDBInfoList &list, const ConnectionHooks &hooks);

// This system has no BDE: BDE reports go through ADO.
bool BDEAvailable();

// The drivers the data-source chooser offers: the installed ODBC drivers, then
// the dBASE and text drivers of the desktop folder strings, whose folders this
// system reads itself, each unless already installed under that name.
QStringList ChooserDrivers(const QStringList &installedDrivers);

// The process's one connection list.
TkzDBInfoList &ConnectionList();

// Resolves the report's DBName into an open connection and gives the report
// an unopened record set on it with macros expanded and parameters applied.
// False when the user cancelled.
bool OpenReportRecordSet(TROZedazi &report, ConnectionHooks &hooks, TkzDBInfoList &list);
