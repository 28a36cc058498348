/*
 * Reads, edits and classifies connection strings and database names for the connection step.
 * KeyPosition and ValueEnd find a key=value pair, and PutKey and RemoveConnectionKey edit a string
 * through them. ConnectionKeyValue finds its key anywhere, even inside a longer key. The
 * classifiers map file extensions and driver or provider names to TDBDrv kinds through ordered
 * tables where the first match wins. The remaining functions build strings for ODBC data sources
 * and desktop folders and split InterBase server paths.
 */
#include "connect/connection_strings.h"

#include <QFileInfo>

namespace {

bool Has(const QString &text, const QString &part)
{
    return text.contains(part, Qt::CaseInsensitive);
}

// Backslashes become slashes before the search, so the dot must come after the last separator of
// either kind: "a.DBF" gives ".dbf", while "C:\v1.2\data" gives an empty string.
QString LowerExtension(const QString &fileName)
{
    QString name = fileName;
    name.replace(u'\\', u'/');
    const qsizetype slash = name.lastIndexOf(u'/');
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot > slash ? name.mid(dot).toLower() : QString();
}

// The position of Key where it starts a pair: at the start, or after ";" or a
// double quote with only blanks between; -1 when absent.
qsizetype KeyPosition(const QString &text, const QString &key, qsizetype from = 0)
{
    // Searching again from at + 1 skips a key embedded in a longer one: for "PWD=" in
    // "XPWD=1;PWD=2" the first hit follows "X" and is passed over for the second. Only spaces
    // count as blanks before the key.
    for (qsizetype at = text.indexOf(key, from, Qt::CaseInsensitive); at >= 0;
         at = text.indexOf(key, at + 1, Qt::CaseInsensitive)) {
        qsizetype before = at - 1;
        while (before >= 0 && text[before] == u' ')
            --before;
        if (before < 0 || text[before] == u';' || text[before] == u'"')
            return at;
    }
    return -1;
}

// A double quote also ends the value, so a pair inside a quoted Extended Properties value stops
// before its closing quote.
qsizetype ValueEnd(const QString &text, qsizetype from)
{
    qsizetype end = from;
    while (end < text.size() && text[end] != u';' && text[end] != u'"')
        ++end;
    return end;
}

// Step 4/5 of putting credentials in: replace an existing key's value or
// append the key when there is a value to give.
void PutKey(QString &text, const QString &key, const QString &value)
{
    const qsizetype at = KeyPosition(text, key);
    // Only the value is replaced, so the key keeps its spelling and the separator after it
    // survives. An empty value leaves the key with nothing after its "=".
    if (at >= 0) {
        const qsizetype from = at + key.size();
        text.replace(from, ValueEnd(text, from) - from, value);
        return;
    }
    // An absent key with no value to give leaves the string untouched.
    if (value.isEmpty())
        return;
    // The pair goes inside the closing quote: `Extended Properties="DSN=x;"` becomes `Extended
    // Properties="DSN=x;UID=u;"`.
    if (text.endsWith(u'"'))
        text.insert(text.size() - 1, key + value + u';');
    else
        text += key + value + u';';
}

// A lower-case substring of a driver or provider name and the kind it implies.
struct KindRule
{
    const char *part;
    TDBDrv kind;
};

} // namespace

PrefixedName SplitNamePrefix(const QString &name, PrefixEngine engine)
{
    struct Prefix
    {
        const char *text;
        TDBInfoNameType type;
        bool bde, ado, ib;
    };
    static const Prefix prefixes[] = {
        {"<FILE>", dntFile, true, true, true},
        {"<FOLDER>", dntFolder, true, true, false},
        {"<DSN>", dntAlias, true, true, false},
        {"<ODBCDSN>", dntAlias, true, true, false},
        {"<ALIAS>", dntAlias, true, true, false},
        {"<CONSTR>", dntConString, false, true, false},
        {"<CONSTRING>", dntConString, false, true, false},
        {"<CONNECTIONSTRING>", dntConString, false, true, false},
    };
    // The flag column for the engine decides acceptance. "<dsn>Sales" under ADO gives "Sales" and
    // dntAlias, but under InterBase, which takes only "<FILE>", it comes back whole with
    // dntUnknown.
    for (const Prefix &p : prefixes) {
        const bool accepted = engine == PrefixEngine::BDE   ? p.bde
                              : engine == PrefixEngine::ADO ? p.ado
                                                            : p.ib;
        if (accepted && name.startsWith(QLatin1String(p.text), Qt::CaseInsensitive))
            return {name.mid(qstrlen(p.text)), p.type};
    }
    return {name, dntUnknown};
}

TDBDrv FileKindFromExtension(const QString &fileName)
{
    struct Ext
    {
        const char *ext;
        TDBDrv kind;
    };
    static const Ext table[] = {
        {".txt", ddTXT},    {".csv", ddTXT},      {".asc", ddTXT},     {".tab", ddTXT},
        {".dbf", ddDBASE},  {".db", ddPDOX},      {".htm", ddHTML},    {".html", ddHTML},
        {".mdb", ddACCESS}, {".accdb", ddACCESS}, {".ib", ddIB},       {".gdb", ddIB},
        {".fdb", ddFB},     {".xls", ddExcel},    {".xlsx", ddExcel},  {".xlsm", ddExcel},
        {".xlsb", ddExcel}, {".dbc", ddVFoxPro},  {".sdf", ddMSSQLCE},
    };
    // The extension must equal a table entry exactly; a name without one gives an empty string and
    // ddUnknown.
    const QString ext = LowerExtension(fileName);
    for (const Ext &e : table)
        if (ext == QLatin1String(e.ext))
            return e.kind;
    return ddUnknown;
}

bool IsFolderFormatExtension(const QString &fileName)
{
    const TDBDrv kind = FileKindFromExtension(fileName);
    return kind == ddTXT || kind == ddDBASE || kind == ddPDOX;
}

TDBDrv DriverKindFromName(const QString &text)
{
    // Rules are tried in order and the first contained part wins, so "Sybase SQL Anywhere" yields
    // ddSYBASE, not ddSQLAnywhere. The leading spaces in " (*.db )" and " text" keep them from
    // matching inside other words.
    static const KindRule rules[] = {
        {"interbase", ddIB},
        {"firebird", ddFB},
        {"informix", ddINFORMIX},
        {"postgresql", ddPGSQL},
        {"sybase", ddSYBASE},
        {"anywhere", ddSQLAnywhere},
        {"ingres", ddIngres},
        {"mysql", ddMYSQL},
        {"oracle", ddORA},
        {"oraoledb", ddORA},
        {"msdaora", ddORA},
        {"html", ddHTML},
        {"lotus", ddLotus},
        {"db2", ddDB2},
        {"microsoft access", ddACCESS},
        {"excel", ddExcel},
        {"pervasive", ddPervasive},
        {"sqlbase", ddSQLBase},
        {"sql server", ddMSSQL},
        {"sqloledb", ddMSSQL},
        {" (*.db )", ddPDOX},
        {"paradox", ddPDOX},
        {"(*.txt; *.csv)", ddTXT},
        {" text", ddTXT},
    };
    const QString lower = text.toLower();
    for (const KindRule &rule : rules)
        if (lower.contains(QLatin1String(rule.part)))
            return rule.kind;
    // A bare "text" has no leading space, so the " text" rule misses it.
    if (lower == QLatin1String("text"))
        return ddTXT;
    // Visual FoxPro is tested first because its names also contain "foxpro".
    if (lower.contains(QLatin1String("visual foxpro")) || lower.contains(QLatin1String("vfpoledb")))
        return ddVFoxPro;
    if (lower.contains(QLatin1String("foxpro")))
        return ddFoxPro;
    if (lower == QLatin1String("dbase") || lower.contains(QLatin1String(" (*.dbf)")) ||
        lower.contains(QLatin1String(" dbase")) || lower.contains(QLatin1String("dbase ")))
        return ddDBASE;
    if (lower.contains(QLatin1String("xml")))
        return ddXML;
    // As a last resort the text is taken as a path: an existing file is classified by its
    // extension, which touches the file system.
    if (!text.isEmpty() && QFileInfo(text).isFile()) {
        const TDBDrv kind = FileKindFromExtension(text);
        if (kind != ddUnknown)
            return kind;
    }
    // ddNoMatter means the text gave no clue, unlike the ddUnknown of FileKindFromExtension;
    // ConnectionDriverKind then tries the provider text and the connection's settings.
    return ddNoMatter;
}

QString DriverKindName(TDBDrv kind)
{
    switch (kind) {
    case ddDBASE:
        return QStringLiteral("dBase");
    case ddPDOX:
        return QStringLiteral("Paradox");
    case ddASCII:
        return QStringLiteral("ASCII");
    case ddTXT:
        return QStringLiteral("Text");
    case ddHTML:
        return QStringLiteral("HTML");
    case ddACCESS:
        return QStringLiteral("Microsoft Access");
    case ddIB:
        return QStringLiteral("Interbase");
    case ddFB:
        return QStringLiteral("Firebird");
    case ddPGSQL:
        return QStringLiteral("PostgreSQL");
    case ddIngres:
        return QStringLiteral("Ingres");
    case ddSQLBase:
        return QStringLiteral("SQLBase");
    case ddPervasive:
        return QStringLiteral("Pervasive SQL");
    case ddORA:
        return QStringLiteral("Oracle");
    case ddMSSQL:
        return QStringLiteral("SQL Server");
    case ddMYSQL:
        return QStringLiteral("MySQL");
    case ddSYBASE:
        return QStringLiteral("Sybase");
    case ddINFORMIX:
        return QStringLiteral("Informix");
    case ddDB2:
        return QStringLiteral("DB2");
    case ddLotus:
        return QStringLiteral("Lotus");
    case ddExcel:
        return QStringLiteral("Microsoft Excel");
    case ddXML:
        return QStringLiteral("XML");
    case ddCSV:
        return QStringLiteral("CSV");
    case ddRTF:
        return QStringLiteral("RTF");
    case ddFoxPro:
        return QStringLiteral("FoxPro");
    case ddVFoxPro:
        return QStringLiteral("Visual FoxPro");
    case ddSQLAnywhere:
        return QStringLiteral("SQL Anywhere");
    // Kinds without a display name, such as ddNoMatter, give an empty string.
    default:
        return QString();
    }
}

QString ConnectionKeyValue(const QString &connectionString, const QString &key)
{
    const qsizetype at = connectionString.indexOf(key, 0, Qt::CaseInsensitive);
    if (at < 0)
        return QString();
    // Only the next 255 characters are searched. For "DSN=Sales;UID=a" and key "UID=", the window
    // "a" holds no ";" or quote, so the result is empty, which is why Terminated appends a ";".
    const QString window = connectionString.mid(at + key.size(), 255);
    qsizetype end = window.indexOf(u';');
    if (end < 0)
        end = window.indexOf(u'"');
    return end < 0 ? QString() : window.left(end);
}

bool RemoveConnectionKey(const QString &key, QString &connectionString)
{
    // The key is given without "=", which is added here. The ";" after the value is removed too:
    // "A=1;PWD=x;B=2" becomes "A=1;B=2". Each call removes one pair, so WithoutPasswordKeys loops.
    const qsizetype at = KeyPosition(connectionString, key + u'=');
    if (at < 0)
        return false;
    qsizetype end = ValueEnd(connectionString, at + key.size() + 1);
    if (end < connectionString.size() && connectionString[end] == u';')
        ++end;
    connectionString.remove(at, end - at);
    return true;
}

QString SetConnectionCredentials(const QString &connectionString, const QString &userName,
                                 const QString &password, bool setPassword, bool setUser)
{
    QString text = connectionString;
    // ADO keys are used when the string already has them, or when it has neither DRIVER= nor DSN=,
    // as a provider string does; otherwise ODBC's UID and PWD.
    const bool adoKeys =
        Has(text, QStringLiteral("USER ID=")) || Has(text, QStringLiteral("PASSWORD=")) ||
        (!Has(text, QStringLiteral("DRIVER=")) && !Has(text, QStringLiteral("DSN=")));
    QString userKey = adoKeys ? QStringLiteral("USER ID=") : QStringLiteral("UID=");
    QString passwordKey = adoKeys ? QStringLiteral("PASSWORD=") : QStringLiteral("PWD=");
    // The closing ";" keeps an appended pair apart from the last value.
    if (!text.endsWith(u';') && !text.endsWith(u'"'))
        text += u';';
    const bool jetFile =
        (Has(text, QStringLiteral(".jet.")) && Has(text, QStringLiteral(".mdb"))) ||
        Has(text, QStringLiteral(".ace.")) || Has(text, QStringLiteral(".accdb"));
    // A Jet or ACE file with a .mdw file named keeps USER ID and PASSWORD; without one only the
    // database password is set and no user key is written.
    if (jetFile) {
        if (Has(text, QStringLiteral(".mdw"))) {
            userKey = QStringLiteral("USER ID=");
            passwordKey = QStringLiteral("PASSWORD=");
        } else {
            userKey.clear();
            passwordKey = QStringLiteral("Jet OLEDB:Database Password=");
        }
    }
    if (setUser && !userKey.isEmpty())
        PutKey(text, userKey, userName);
    if (setPassword)
        PutKey(text, passwordKey, password);
    return text;
}

QString SwapPasswordKey(const QString &connectionString)
{
    QString text = connectionString;
    // The search starts at 1 and needs the ";", so a key at the very start is never swapped. The
    // lengths 5 and 10 are those of ";PWD=" and ";PASSWORD=". When both keys occur, only PWD is
    // swapped.
    const qsizetype pwd = text.indexOf(QLatin1String(";PWD="), 1, Qt::CaseInsensitive);
    if (pwd >= 1)
        return text.replace(pwd, 5, QStringLiteral(";PASSWORD="));
    const qsizetype password = text.indexOf(QLatin1String(";PASSWORD="), 1, Qt::CaseInsensitive);
    if (password >= 1)
        return text.replace(password, 10, QStringLiteral(";PWD="));
    return text;
}

bool DifferBeyondFinalSemicolon(const QString &a, const QString &b)
{
    // Only one final ";" is dropped: "DSN=a;" and "DSN=a" are equal, but "DSN=a;;" differs.
    auto bare = [](QString s) {
        if (s.endsWith(u';'))
            s.chop(1);
        return s;
    };
    return bare(a) != bare(b);
}

QStringList DataSourceCandidates(const QString &dsn)
{
    // First the plain ODBC form, then the name inside Extended Properties, then the MSDASQL
    // provider form.
    return {QStringLiteral("DSN=") + dsn + u';',
            QStringLiteral("Extended Properties=\"DSN=") + dsn + QStringLiteral(";\""),
            QStringLiteral("Provider=MSDASQL.1;Data Source=") + dsn + u';'};
}

InterBaseLocation InterBaseServerAndPath(const QString &fileName)
{
    if (fileName.startsWith(QLatin1String("\\\\"))) {
        // "\\srv\C\data\db.gdb" splits into srv, C, data and db.gdb, giving server srv and path
        // "C:\data\db.gdb". A name like "\\srv\db.gdb", with fewer than three parts, falls through
        // to localhost with the name unchanged.
        const QStringList parts = fileName.mid(2).split(u'\\');
        if (parts.size() >= 3) {
            const QString rest = u'\\' + parts.mid(2).join(u'\\');
            return {parts[0], parts[1] + u':' + rest};
        }
    }
    return {QStringLiteral("localhost"), fileName};
}

QString DesktopFolderConnectionString(const QString &folder, const QString &hint, TDBDrv kind)
{
    QString driver;
    QString id;
    // Either the hint or the kind selects a driver, and dBase is tested before Paradox. Anything
    // else gets the Text driver, with no DriverID and a list of extensions in its place.
    if (hint == QLatin1String(".dbf") || kind == ddDBASE) {
        driver = QStringLiteral("Microsoft dBase Driver (*.dbf)");
        id = QStringLiteral("277");
    } else if (hint == QLatin1String(".db") || kind == ddPDOX) {
        driver = QStringLiteral("Microsoft Paradox Driver (*.db )");
        id = QStringLiteral("26");
    } else {
        driver = QStringLiteral("Microsoft Text Driver (*.txt; *.csv)");
    }
    QString text = QStringLiteral("Driver={") + driver + QStringLiteral("};");
    if (!id.isEmpty())
        text += QStringLiteral("DriverID=") + id + u';';
    text += QStringLiteral("DefaultDir=") + folder + u';';
    if (id.isEmpty())
        text += QStringLiteral("Extensions=asc,csv,tab,txt;");
    return text;
}

QString ConnectionProviderText(const QString &connectionString)
{
    // A string without "=", such as a bare provider or data source name, is returned as it stands.
    if (!connectionString.contains(u'='))
        return connectionString;
    const QString provider = ConnectionKeyValue(connectionString, QStringLiteral("Provider="));
    if (!provider.isEmpty())
        return provider;
    QString driver = ConnectionKeyValue(connectionString, QStringLiteral("Driver="));
    // Braces are stripped only when they enclose the whole value.
    if (driver.startsWith(u'{') && driver.endsWith(u'}'))
        driver = driver.mid(1, driver.size() - 2);
    return driver;
}

QString ConnectionExtendedProperties(const QString &connectionString)
{
    const QString key = QStringLiteral("Extended Properties=");
    const qsizetype at = KeyPosition(connectionString, key);
    if (at < 0)
        return QString();
    const qsizetype from = at + key.size();
    // A quoted value runs to the matching quote and keeps its inner ";": `Extended
    // Properties="Text;HDR=Yes";` gives "Text;HDR=Yes". Without a closing quote the rest of the
    // string is taken.
    if (from < connectionString.size() &&
        (connectionString[from] == u'"' || connectionString[from] == u'\'')) {
        const qsizetype close = connectionString.indexOf(connectionString[from], from + 1);
        return connectionString.mid(from + 1, close < 0 ? -1 : close - from - 1);
    }
    const qsizetype end = connectionString.indexOf(u';', from);
    return connectionString.mid(from, end < 0 ? -1 : end - from);
}

QString JetIsamFormat(const QString &connectionString)
{
    const QString extended = ConnectionExtendedProperties(connectionString);
    if (!extended.isEmpty()) {
        // From "Text;HDR=Yes" this gives "Text". When the first part holds an "=", the result is
        // empty and later parts are not searched.
        const QString first = extended.section(u';', 0, 0).trimmed();
        return first.contains(u'=') ? QString() : first;
    }
    // The first part with neither "=" nor a double quote counts as the format.
    for (const QString &part : connectionString.split(u';')) {
        const QString trimmed = part.trimmed();
        if (!trimmed.isEmpty() && !trimmed.contains(u'=') && !trimmed.contains(u'"'))
            return trimmed;
    }
    return QString();
}
