#pragma once

#include "data/dbkinds.h"
#include "platform/errors.h"

#include <QString>
#include <QStringList>

// What a database name stands for.
enum TDBInfoNameType : int
{
    dntFolder = 0,
    dntFile = 1,
    dntAlias = 2,
    dntConString = 3,
    dntUnknown = 4,
};

// The engine of a connection list entry.
enum TDBInfoBaseType : int
{
    dbtBDE = 0,
    dbtADO = 1,
    dbtODBC = 2,
    dbtKZ = 3,
    dbtIB = 4,
    dbtORA = 5,
    dbtDBISAM = 6,
    dbtAbsDB = 7,
    dbtFolderAndFile = 8,
    dbtUnknown = 9,
};

// Raised by the connection step; the text is the system's fixed one or the
// engine's own message.
class ConnectError : public FscError
{
public:
    using FscError::FscError;
};

namespace ConnText {
inline const QString FormatNotFound = QStringLiteral("ConErr-00001: Format not found.");
inline const QString UnknownDatabase = QStringLiteral("ConErr-00002: Unknown database:\r\n%1");
} // namespace ConnText

// Which engine reads a prefix.
enum class PrefixEngine
{
    BDE,
    ADO,
    InterBase
};

struct PrefixedName
{
    QString Name;
    TDBInfoNameType NameType = dntUnknown;
};

// Removes a leading "<FILE>", "<FOLDER>", "<DSN>", "<ODBCDSN>", "<ALIAS>",
// "<CONSTR>", "<CONSTRING>" or "<CONNECTIONSTRING>" (without case) that the
// engine accepts; the name type follows the prefix, dntUnknown without one.
PrefixedName SplitNamePrefix(const QString &name, PrefixEngine engine);

// The kind of a file by its lower-cased extension; ddUnknown when no class
// claims it.
TDBDrv FileKindFromExtension(const QString &fileName);
// Text, dBase and Paradox files are reached through their folder.
bool IsFolderFormatExtension(const QString &fileName);

TDBDrv DriverKindFromName(const QString &text);
QString DriverKindName(TDBDrv kind);

// The value after Key (without case) up to ";" or, failing that, a double
// quote; empty when Key is absent or nothing ends the value.
QString ConnectionKeyValue(const QString &connectionString, const QString &key);
// Removes Key=value; (at the start or after a separator); true when found.
bool RemoveConnectionKey(const QString &key, QString &connectionString);
// Puts the user name and password into a connection string under the keys
// its kind uses (USER ID/PASSWORD, UID/PWD, Jet database password).
QString SetConnectionCredentials(const QString &connectionString, const QString &userName,
                                 const QString &password, bool setPassword, bool setUser);
// ";PWD=" becomes ";PASSWORD=" or the other way round (after the first
// character); the string is unchanged when it holds neither.
QString SwapPasswordKey(const QString &connectionString);
// Whether two strings differ by more than a final ";".
bool DifferBeyondFinalSemicolon(const QString &a, const QString &b);

// The strings tried for an ODBC data source name, in order.
QStringList DataSourceCandidates(const QString &dsn);

// Server and path of an InterBase/Firebird file name: "\\srv\C\data\db.gdb"
// gives srv and "C:\data\db.gdb"; any other name localhost and the name.
struct InterBaseLocation
{
    QString Server;
    QString Path;
};
InterBaseLocation InterBaseServerAndPath(const QString &fileName);

// The ODBC string for a folder of desktop tables by format hint (.dbf, .db,
// .txt) or kind.
QString DesktopFolderConnectionString(const QString &folder, const QString &hint, TDBDrv kind);

// The provider text, the Driver= value, or the string itself when it holds no "=".
QString ConnectionProviderText(const QString &connectionString);

// The value of "Extended Properties", without its enclosing quotes.
QString ConnectionExtendedProperties(const QString &connectionString);
// The ISAM format a Jet or ACE string names ("Text", "dBase IV", "Excel 8.0"):
// the first part of its Extended Properties, else a part without "=" as the
// strings built for folders carry it; empty when it names none.
QString JetIsamFormat(const QString &connectionString);
