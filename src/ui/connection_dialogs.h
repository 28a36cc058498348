#pragma once

#include <QString>
#include <QStringList>

class QWidget;

// What stands in the place of a password wherever the dialogs show text.
inline const QString PasswordMask = QStringLiteral("*****");

// The text with the values of its password keys ("PWD=", "PASSWORD=",
// "Jet OLEDB:Database Password=", without case) masked, and every occurrence
// of Password itself when it is given.
QString WithoutPasswords(const QString &text, const QString &password = QString());

// The connection string prompt: the value dialog, twice as wide, without its
// key filter, with the error (when there is one, password values masked) in
// maroon above. The connection step hands over the string without its
// password keys. False when cancelled.
bool AskConnectionString(const QString &error, QString &connectionString,
                         QWidget *parent = nullptr);

// The chooser's entries: each ODBC driver prefixed "ODBC:  ", then each Jet
// format prefixed "Jet:   ".
QStringList DataSourceChoices(const QStringList &odbcDrivers, const QStringList &jetFormats);

// The data source chooser over the given lists: false when cancelled; on OK
// the chosen entry's text and whether it is a Jet format. Preselect -1
// selects nothing and OK waits for a choice.
bool ChooseDataSourceFrom(const QStringList &odbcDrivers, const QStringList &jetFormats,
                          int preselect, QString &entry, bool &jet, QWidget *parent = nullptr);

// The chooser over the installed ODBC drivers and the folder drivers after
// them. This system has no Jet engine, so no Jet formats follow.
bool ChooseDataSource(int preselect, QString &entry, bool &jet, QWidget *parent = nullptr);
