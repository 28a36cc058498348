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
struct TkzDBInfo
{
    QString Name;
    QString ConString;
    QString UserID;
    QString TempPassword;
    QString Drv;
    TDBDrv DBDrv = ddNoMatter;
    TDBInfoNameType NameType = dntUnknown;
    TDBInfoBaseType BaseType = dbtUnknown;
    std::shared_ptr<SqlConnection> Ref;
};

// The connections of the run, oldest first, most recently used last.
class TkzDBInfoList
{
public:
    int Count() const { return static_cast<int>(m_items.size()); }
    TkzDBInfo &Items(int index) { return m_items.at(static_cast<size_t>(index)); }
    int MaxCount() const { return m_maxCount; }
    // Clamped to 4..254; lowering it drops the oldest entries.
    void SetMaxCount(int value);
    // Appends, first removing an identical entry, then the oldest beyond MaxCount.
    TkzDBInfo &AddItem(TkzDBInfo item);
    void MoveToEnd(int index);
    // The last entry of the engine with that name (and user when given).
    int Find(TDBInfoBaseType base, const QString &name, const QString &userName) const;
    // Drops every live connection (the main window closes).
    void ReleaseConnections();

private:
    void Trim();

    std::vector<TkzDBInfo> m_items;
    int m_maxCount = 40;
};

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
    // Language texts by number (155: empty database name).
    std::function<QString(int id)> LanguageText;
    QueryPrompts Query;
    // The program's arguments while the command-line report is opened.
    QStringList Arguments;
    QString ParamDialogCaption;
};

// The process's one connection list.
TkzDBInfoList &ConnectionList();

// Resolves the report's DBName into an open connection and gives the report
// an unopened record set on it with macros expanded and parameters applied.
// False when the user cancelled.
bool OpenReportRecordSet(TROZedazi &report, ConnectionHooks &hooks, TkzDBInfoList &list);
