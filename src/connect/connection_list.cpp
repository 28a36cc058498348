/*
 * Keeps the saved database connections. Each TkzDBInfo holds a name, a connection string, a user,
 * a password and the engine kind derived from them. TkzDBInfoList keeps entries in order of
 * addition within a limit and drops entries from the front when it is full. For ADO entries, the
 * user and password are read out of the connection string and written back into it when set. One
 * process-wide list, reached through ConnectionList, releases its connections at application
 * shutdown.
 */
#include "connect/connection_names.h"
#include "connect/odbc_access.h"
#include "connect/report_connection.h"

#include <QCoreApplication>
#include <algorithm>

using namespace connection_names;

namespace {

// Reversible and its own inverse: keeps a saved password from plain sight
// in memory, nothing more.
QString Scrambled(const QString &text)
{
    // Each character is XORed with a key built from the text's length and its position, so
    // applying the function twice restores the text. For a three-character text, position 0 gets
    // (21 + 0 + 5) & 0x1F, which is 26.
    QString out = text;
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const auto key = static_cast<char16_t>((size * 7 + i * 13 + 5) & 0x1F);
        out[i] = QChar(static_cast<char16_t>(text[i].unicode() ^ key));
    }
    return out;
}

} // namespace

void TkzDBInfo::SetConString(const QString &value)
{
    FConString = value;
    // The user and password come from either spelling of their key, with surrounding quotes
    // removed. The password is held only in scrambled form, and Password() unscrambles it.
    FUserID = WithoutEnclosingQuotes(FirstKeyValue(value, "USER ID=", "UID="));
    FPassword = Scrambled(WithoutEnclosingQuotes(FirstKeyValue(value, "PASSWORD=", "PWD=")));
}

void TkzDBInfo::SetUserID(const QString &value)
{
    FUserID = value;
    if (BaseType == dbtADO && !FConString.isEmpty())
        FConString = SetConnectionCredentials(FConString, value, QString(), false, true);
}

QString TkzDBInfo::Password() const
{
    return Scrambled(FPassword);
}

void TkzDBInfo::SetPassword(const QString &value)
{
    FPassword = Scrambled(value);
    if (BaseType == dbtADO && !FConString.isEmpty())
        FConString = SetConnectionCredentials(FConString, QString(), value, true, false);
}

void TkzDBInfo::SetToDefaults()
{
    *this = TkzDBInfo();
}

void TkzDBInfo::Assign(const TkzDBInfo &source)
{
    *this = source;
}

void TkzDBInfo::CalcDBDrv()
{
    switch (BaseType) {
    case dbtIB:
        DBDrv = InterBaseKind(Name);
        break;
    case dbtADO:
        // For an alias, the name is either an ODBC data source itself or a string whose DSN= value
        // names one. In both cases the kind comes from that source's driver.
        if (NameType == dntAlias) {
            const OdbcAccess &odbc = OdbcAccess::Instance();
            const QString source = odbc.IsODBCDataSource(Name)
                                       ? Name
                                       : ConnectionKeyValue(Name, QStringLiteral("DSN="));
            DBDrv = DriverKindFromName(odbc.DataSourceDriver(source));
            break;
        }
        // Otherwise the kind is read from the connection string, and a file name supplies it when
        // the string gives none.
        DBDrv = ConnectionDriverKind(Ref.get(), FConString);
        if (DBDrv == ddNoMatter && NameType == dntFile)
            DBDrv = FileKind(Name);
        break;
    default:
        // No BDE on this system; other engines keep the kind they were given.
        break;
    }
}

bool DriverMatches(const TkzDBInfo &entry, const QString &formatHint, TDBDrv requestedKind)
{
    if (DriverFitsHint(entry.Drv, formatHint, entry.DBDrv, requestedKind, entry.Name))
        return true;
    // A second try happens only when no hint was passed and the entry names a driver. The hint
    // then becomes the entry's connection string or its data source's driver, and as a last step
    // both names are compared by the kind they map to.
    if (entry.Drv.isEmpty() || !formatHint.isEmpty())
        return false;
    const QString hint = entry.NameType == dntConString
                             ? entry.ConString()
                             : OdbcAccess::Instance().DataSourceDriver(entry.Name);
    if (DriverFitsHint(entry.Drv, hint, entry.DBDrv, requestedKind, entry.Name))
        return true;
    return DriverKindFromName(entry.Drv) == DriverKindFromName(hint);
}

void TkzDBInfoList::SetItemIndex(int value)
{
    m_itemIndex = std::clamp(value, -1, Count() - 1);
}

void TkzDBInfoList::SetMaxCount(int value)
{
    // The limit is kept between 4 and 254 and applied at once, so lowering it drops the excess
    // entries from the front.
    m_maxCount = std::clamp(value, 4, 254);
    Trim();
}

void TkzDBInfoList::Trim()
{
    while (Count() > m_maxCount)
        Delete(0);
}

int TkzDBInfoList::ClampIndex(int index) const
{
    return std::clamp(index, -1, Count() - 1);
}

void TkzDBInfoList::Fill(TkzDBInfo &item, const QString &name, const QString &conString,
                         const QString &userID, const QString &password, const QString &drv,
                         TDBInfoNameType nameType, TDBInfoBaseType baseType)
{
    // The engine is set last, so the connection string takes the user name
    // and password as given, not again from the setters.
    item.SetToDefaults();
    item.Name = name.trimmed();
    item.SetConString(conString.trimmed());
    item.SetUserID(userID);
    item.SetPassword(password);
    item.TempPassword = password;
    item.Drv = drv;
    item.NameType = nameType;
    item.BaseType = baseType;
    item.CalcDBDrv();
}

TkzDBInfo &TkzDBInfoList::AddItem(const QString &name, const QString &conString,
                                  const QString &userID, const QString &password,
                                  const QString &drv, TDBInfoNameType nameType,
                                  TDBInfoBaseType baseType)
{
    const QString trimmedName = name.trimmed();
    const QString trimmedString = conString.trimmed();
    for (int i = 0; i < Count(); ++i) {
        const TkzDBInfo &e = Items(i);
        // Stored names and strings are trimmed, so the comparison uses the trimmed input. Name and
        // driver are compared through Same, the other fields must be equal, and the password is
        // compared unscrambled.
        if (Same(e.Name, trimmedName) && e.ConString() == trimmedString && e.UserID() == userID &&
            e.Password() == password && Same(e.Drv, drv) && e.NameType == nameType &&
            e.BaseType == baseType) {
            Delete(i);
            break;
        }
    }
    m_items.emplace_back();
    // Trimming runs while the new entry is still empty and last. Because the limit is at least 4,
    // only entries at the front are removed and the new one survives to be filled.
    Trim();
    Fill(m_items.back(), name, conString, userID, password, drv, nameType, baseType);
    return m_items.back();
}

TkzDBInfo &TkzDBInfoList::InsertItem(int index, const QString &name, const QString &conString,
                                     const QString &userID, const QString &password,
                                     const QString &drv, TDBInfoNameType nameType,
                                     TDBInfoBaseType baseType)
{
    // A full list loses its first entry, and the index moves down with it. With 4 entries and a
    // limit of 4, inserting at 2 places the new entry at 1, still before the entry that was at 2.
    if (Count() >= m_maxCount) {
        Delete(0);
        --index;
    }
    index = std::clamp(index, 0, Count());
    auto at = m_items.emplace(m_items.begin() + index);
    Fill(*at, name, conString, userID, password, drv, nameType, baseType);
    return *at;
}

void TkzDBInfoList::MoveItem(int index1, int index2)
{
    // An index past the end is clamped to the last entry, and a negative index ends the call. With
    // 3 entries, MoveItem(0, 9) moves the first entry to the end.
    index1 = ClampIndex(index1);
    index2 = ClampIndex(index2);
    if (index1 == index2 || index1 < 0 || index2 < 0)
        return;
    TkzDBInfo item = std::move(m_items[static_cast<size_t>(index1)]);
    m_items.erase(m_items.begin() + index1);
    m_items.insert(m_items.begin() + index2, std::move(item));
}

void TkzDBInfoList::SwapItems(int index1, int index2)
{
    index1 = ClampIndex(index1);
    index2 = ClampIndex(index2);
    if (index1 == index2 || index1 < 0 || index2 < 0)
        return;
    std::swap(m_items[static_cast<size_t>(index1)], m_items[static_cast<size_t>(index2)]);
}

void TkzDBInfoList::Delete(int index)
{
    m_items.erase(m_items.begin() + index);
    // The selection is pulled back inside the shortened list and becomes -1 once the list is
    // empty.
    m_itemIndex = std::min(m_itemIndex, Count() - 1);
}

int TkzDBInfoList::Find(TDBInfoBaseType base, const QString &name, const QString &userName) const
{
    // Searching from the end returns the most recently placed match. An empty user name matches
    // any user.
    for (int i = Count() - 1; i >= 0; --i) {
        const TkzDBInfo &e = Items(i);
        if (e.BaseType == base && Same(e.Name, name) &&
            (userName.isEmpty() || Same(e.UserID(), userName)))
            return i;
    }
    return -1;
}

void TkzDBInfoList::ReleaseConnections()
{
    for (TkzDBInfo &e : m_items)
        e.Ref.reset();
}

TkzDBInfoList &ConnectionList()
{
    static TkzDBInfoList list;
    // The drivers' own registry goes before static objects do, so the live
    // connections are released while the application object still exists.
    static const bool releaseAtExit = [] {
        qAddPostRoutine([] { ConnectionList().ReleaseConnections(); });
        return true;
    }();
    Q_UNUSED(releaseAtExit);
    return list;
}
