#pragma once

#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <stdexcept>

// Runs a script of statements separated by ";" (lines starting with "--"
// are comments) on an open database. Throws when a statement fails.
inline void RunSqlScript(QSqlDatabase &db, const QString &script)
{
    QFile sql(script);
    if (!sql.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + script.toStdString());
    QStringList lines;
    for (const QString &line : QString::fromUtf8(sql.readAll()).split(u'\n'))
        if (!line.trimmed().startsWith(QLatin1String("--")))
            lines << line;
    QSqlQuery q(db);
    for (const QString &statement : lines.join(u'\n').split(u';')) {
        const QString text = statement.trimmed();
        if (!text.isEmpty() && !q.exec(text))
            throw std::runtime_error((text + ": " + q.lastError().text()).toStdString());
    }
}

// Builds an SQLite file from a script.
inline QString BuildSQLiteDatabase(const QString &script, const QString &file)
{
    const QString connection = QStringLiteral("fixture-builder");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(file);
        if (!db.open())
            throw std::runtime_error(db.lastError().text().toStdString());
        RunSqlScript(db, script);
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
    return file;
}
