/*
 * Lists the ODBC drivers and data sources that the driver manager knows, by loading its shared
 * library at run time rather than linking it. The one OdbcAccess instance resolves five entry
 * points into an Api table, makes an environment handle set to ODBC 3 and keeps both; every list
 * call then walks the driver manager's enumeration from the first item to the end. When the
 * library, an entry point or the environment is missing, m_environment stays null, Available() is
 * false and each list comes back empty. The driver lookups by word are built on ListODBCDrivers,
 * with FindDriverIn doing the matching.
 */
#include "connect/odbc_access.h"

#include <algorithm>
#include <dlfcn.h>
#include <memory>

namespace {

// The few driver manager entry points the lists need, in their single-byte
// forms; 64-bit unixODBC handles are pointers and lengths are 16-bit.
using SQLHANDLE = void *;
using SQLRETURN = short;
using SQLSMALLINT = short;
using SQLUSMALLINT = unsigned short;
using SQLINTEGER = int;
using SQLPOINTER = void *;

constexpr SQLSMALLINT HandleEnv = 1;
constexpr SQLINTEGER AttrOdbcVersion = 200;
constexpr long OdbcVersion3 = 3;
constexpr SQLUSMALLINT FetchNext = 1;
constexpr SQLUSMALLINT FetchFirst = 2;

// Return codes 0 and 1 count as success; any other code ends the enumeration loops below and makes
// the constructor give up.
bool Succeeded(SQLRETURN r)
{
    return r == 0 || r == 1;
}

// Anything but a letter or digit ends a word, so a space, a bracket or a dot after a driver word
// counts.
bool IsSeparator(QChar c)
{
    return !c.isLetterOrNumber();
}

} // namespace

struct OdbcAccess::Api
{
    SQLRETURN (*AllocHandle)(SQLSMALLINT, SQLHANDLE, SQLHANDLE *) = nullptr;
    SQLRETURN (*SetEnvAttr)(SQLHANDLE, SQLINTEGER, SQLPOINTER, SQLINTEGER) = nullptr;
    SQLRETURN (*FreeHandle)(SQLSMALLINT, SQLHANDLE) = nullptr;
    SQLRETURN (*Drivers)
    (SQLHANDLE, SQLUSMALLINT, unsigned char *, SQLSMALLINT, SQLSMALLINT *, unsigned char *,
     SQLSMALLINT, SQLSMALLINT *) = nullptr;
    SQLRETURN (*DataSources)
    (SQLHANDLE, SQLUSMALLINT, unsigned char *, SQLSMALLINT, SQLSMALLINT *, unsigned char *,
     SQLSMALLINT, SQLSMALLINT *) = nullptr;
};

OdbcAccess &OdbcAccess::Instance()
{
    // Built on first use, so the library is loaded only once some caller asks for a list.
    static OdbcAccess access;
    return access;
}

void KeepOdbcLibrariesLoaded()
{
    // The lambda runs once per process. The handles are never kept or closed, and RTLD_NODELETE
    // leaves the libraries mapped even after other handles to them are closed; a library that
    // fails to load is skipped.
    static const bool kept = [] {
        for (const char *name : {"libodbc.so.2", "libodbcinst.so.2"})
            dlopen(name, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
        return true;
    }();
    (void)kept;
}

OdbcAccess::OdbcAccess()
{
    KeepOdbcLibrariesLoaded();
    // A second handle of its own, closed in the destructor, while the one taken above keeps the
    // library mapped.
    m_library = dlopen("libodbc.so.2", RTLD_NOW | RTLD_LOCAL);
    if (!m_library)
        return;
    auto api = std::make_unique<Api>();
    auto resolve = [this](auto &function, const char *name) {
        function =
            reinterpret_cast<std::remove_reference_t<decltype(function)>>(dlsym(m_library, name));
        return function != nullptr;
    };
    // The && chain stops at the first missing symbol. m_api is then never set, so m_environment
    // and m_api are either both set or both null, which the destructor relies on.
    const bool complete =
        resolve(api->AllocHandle, "SQLAllocHandle") && resolve(api->SetEnvAttr, "SQLSetEnvAttr") &&
        resolve(api->FreeHandle, "SQLFreeHandle") && resolve(api->Drivers, "SQLDrivers") &&
        resolve(api->DataSources, "SQLDataSources");
    if (!complete)
        return;
    SQLHANDLE env = nullptr;
    if (!Succeeded(api->AllocHandle(HandleEnv, nullptr, &env)) || !env)
        return;
    // An environment that cannot be set to version 3 is freed at once, and the object stays
    // unavailable.
    if (!Succeeded(
            api->SetEnvAttr(env, AttrOdbcVersion, reinterpret_cast<SQLPOINTER>(OdbcVersion3), 0))) {
        api->FreeHandle(HandleEnv, env);
        return;
    }
    m_environment = env;
    m_api = std::move(api);
}

OdbcAccess::~OdbcAccess()
{
    if (m_environment)
        m_api->FreeHandle(HandleEnv, m_environment);
    if (m_library)
        dlclose(m_library);
}

void OdbcAccess::ListODBCDrivers(QStringList &list) const
{
    if (!Available())
        return;
    // Descriptions longer than the buffer come back cut short. The loop asks for the first entry
    // once, then for the next until the call fails. Entries are appended: the caller's list is not
    // cleared.
    unsigned char description[256];
    unsigned char attributes[1024];
    SQLSMALLINT length = 0;
    SQLSMALLINT attributesLength = 0;
    for (SQLUSMALLINT direction = FetchFirst;
         Succeeded(m_api->Drivers(m_environment, direction, description, sizeof description,
                                  &length, attributes, sizeof attributes, &attributesLength));
         direction = FetchNext)
        list << QString::fromLocal8Bit(reinterpret_cast<const char *>(description));
}

QList<OdbcAccess::Pair> OdbcAccess::DataSources() const
{
    QList<Pair> pairs;
    if (!Available())
        return pairs;
    // Data source names are capped at 32 characters by this buffer.
    unsigned char name[33];
    unsigned char description[256];
    SQLSMALLINT nameLength = 0;
    SQLSMALLINT descriptionLength = 0;
    for (SQLUSMALLINT direction = FetchFirst;
         Succeeded(m_api->DataSources(m_environment, direction, name, sizeof name, &nameLength,
                                      description, sizeof description, &descriptionLength));
         direction = FetchNext)
        pairs.append({QString::fromLocal8Bit(reinterpret_cast<const char *>(name)),
                      QString::fromLocal8Bit(reinterpret_cast<const char *>(description))});
    return pairs;
}

void OdbcAccess::ListODBCDataSources(QStringList &list) const
{
    // Unlike ListODBCDrivers, this clears the list first.
    list.clear();
    for (const Pair &pair : DataSources())
        list << pair.Name;
}

bool OdbcAccess::IsODBCDataSource(const QString &name) const
{
    QStringList names;
    ListODBCDataSources(names);
    // Reads the whole list again on each call, so a data source added while the program runs is
    // found.
    return names.contains(name, Qt::CaseInsensitive);
}

QString OdbcAccess::DataSourceDriver(const QString &name) const
{
    // Gives the description of the first data source whose name matches without regard to case, or
    // an empty string.
    for (const Pair &pair : DataSources())
        if (pair.Name.compare(name, Qt::CaseInsensitive) == 0)
            return pair.Description;
    return QString();
}

QString FindDriverIn(const QStringList &drivers, const QString &word)
{
    for (const QString &driver : drivers)
        if (driver.compare(word, Qt::CaseInsensitive) == 0)
            return driver;
    // Exact match failed: each driver that contains Word followed by its end or a separator is
    // kept once. For Word "MySQL", "MySQL ODBC 8.0 Driver" qualifies but "MySQLX Driver" does not,
    // and nothing is checked before the word.
    QStringList matches;
    for (const QString &driver : drivers) {
        for (qsizetype at = driver.indexOf(word, 0, Qt::CaseInsensitive); at >= 0;
             at = driver.indexOf(word, at + 1, Qt::CaseInsensitive)) {
            const qsizetype end = at + word.size();
            if (end >= driver.size() || IsSeparator(driver[end])) {
                matches << driver;
                break;
            }
        }
    }
    if (matches.isEmpty())
        return QString();
    // Text order, so of "MySQL ODBC 8.0 Driver" and "MySQL ODBC 9.0 Driver" the 9.0 one is
    // returned.
    std::sort(matches.begin(), matches.end());
    return matches.last();
}

QString OdbcAccess::FindODBCDriver(const QString &word) const
{
    QStringList drivers;
    ListODBCDrivers(drivers);
    return FindDriverIn(drivers, word);
}

bool OdbcAccess::FindODBCDriversByWords(const QStringList &words, QStringList &found) const
{
    QStringList drivers;
    ListODBCDrivers(drivers);
    // A driver qualifies when every word appears in it, ignoring case. An empty word list lets
    // every driver through.
    for (const QString &driver : drivers) {
        const QString upper = driver.toUpper();
        if (std::all_of(words.begin(), words.end(),
                        [&](const QString &w) { return upper.contains(w.toUpper()); }))
            found << driver;
    }
    // True whenever found is non-empty afterwards, counting entries the caller put there before
    // the call.
    return !found.isEmpty();
}

QString OdbcAccess::FindODBCDriverByWords(const QStringList &words) const
{
    QStringList found;
    // The first qualifying driver in the driver manager's order, not in text order.
    return FindODBCDriversByWords(words, found) ? found.first() : QString();
}
