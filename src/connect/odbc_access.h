#pragma once

#include <QString>
#include <QStringList>
#include <memory>

// The ODBC driver manager's lists of installed drivers and data sources. The
// library is loaded at run time, so the program starts where it is missing;
// every list is then empty.
class OdbcAccess
{
public:
    // The process's one instance.
    static OdbcAccess &Instance();

    void ListODBCDrivers(QStringList &list) const;
    void ListODBCDataSources(QStringList &list) const;
    bool IsODBCDataSource(const QString &name) const;
    QString DataSourceDriver(const QString &name) const;
    QString FindODBCDriver(const QString &word) const;
    QString FindODBCDriverByWords(const QStringList &words) const;
    bool FindODBCDriversByWords(const QStringList &words, QStringList &found) const;

    // Whether the driver manager was loaded and its environment made.
    bool Available() const { return m_environment != nullptr; }

    ~OdbcAccess();
    OdbcAccess(const OdbcAccess &) = delete;
    OdbcAccess &operator=(const OdbcAccess &) = delete;

private:
    OdbcAccess();
    struct Api;
    struct Pair
    {
        QString Name;
        QString Description;
    };
    QList<Pair> DataSources() const;

    void *m_library = nullptr;
    void *m_environment = nullptr;
    std::unique_ptr<Api> m_api;
};

// Keeps the driver manager and its configuration library loaded for the rest
// of the process. Drivers load the configuration library only while they read
// their settings; unloading it each time would strand the settings it caches.
void KeepOdbcLibrariesLoaded();

// FindODBCDriver over a given list of driver descriptions: the one equal to
// Word, else of those containing Word followed by the end or a separator,
// the last in text order.
QString FindDriverIn(const QStringList &drivers, const QString &word);
