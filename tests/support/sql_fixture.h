#pragma once

#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <stdexcept>

// Builds an SQLite file from a script of statements separated by ";" (lines
// starting with "--" are comments). Throws when a statement fails.
inline QString BuildSQLiteDatabase(const QString &script, const QString &file)
{
    QFile sql(script);
    if (!sql.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + script.toStdString());
    QStringList lines;
    for (const QString &line : QString::fromUtf8(sql.readAll()).split(u'\n'))
        if (!line.trimmed().startsWith(QLatin1String("--")))
            lines << line;
    const QString connection = QStringLiteral("fixture-builder");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(file);
        if (!db.open())
            throw std::runtime_error(db.lastError().text().toStdString());
        QSqlQuery q(db);
        for (const QString &statement : lines.join(u'\n').split(u';')) {
            const QString text = statement.trimmed();
            if (!text.isEmpty() && !q.exec(text))
                throw std::runtime_error((text + ": " + q.lastError().text()).toStdString());
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
    return file;
}
