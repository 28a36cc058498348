/*
 * Dialogs of the connection step: a prompt for the connection string and a chooser of data
 * sources, plus the masking that keeps password values out of shown text. The chooser lists ODBC
 * entries before Jet entries, and ChooseDataSourceFrom relies on that order to tell them apart by
 * row. ChooseDataSource fills the chooser from the installed ODBC drivers.
 */
#include "ui/connection_dialogs.h"

#include "connect/odbc_access.h"
#include "connect/report_connection.h"
#include "ui/kzbuttons.h"
#include "ui/small_dialogs.h"
#include "ui/ui_string.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRegularExpression>

namespace {

// Both prefixes are seven characters long, so the names after them start at the same column.
const QString OdbcPrefix = QStringLiteral("ODBC:  ");
const QString JetPrefix = QStringLiteral("Jet:   ");

// The names the connection step turns into a desktop folder string, in the
// order it lists them; the Paradox driver is left out as nothing here reads
// those tables.
// A password key at the start or after a separator, and its value up to the
// next ";" or double quote.
const QRegularExpression &PasswordValue()
{
    // Group 1 must be the start or a separator, so a key inside a longer word such as "XPWD" is
    // not matched; group 3 is the value.
    static const QRegularExpression re(
        QStringLiteral(R"((^|[;"\s])(PWD|PASSWORD|Jet OLEDB:Database Password)\s*=([^;"]*))"),
        QRegularExpression::CaseInsensitiveOption);
    return re;
}

} // namespace

QString WithoutPasswords(const QString &text, const QString &password)
{
    QString result;
    qsizetype from = 0;
    for (auto it = PasswordValue().globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        // Traced for "DSN=x;PWD=abc;UID=u": the text up to "abc" is copied, the mask takes its
        // place, and copying resumes at ";UID=u".
        result += text.mid(from, m.capturedStart(3) - from);
        // An empty value such as "PWD=;" stays empty rather than masked.
        if (!m.captured(3).isEmpty())
            result += PasswordMask;
        from = m.capturedEnd(3);
    }
    result += text.mid(from);
    if (!password.isEmpty())
        result.replace(password, PasswordMask);
    return result;
}

bool AskConnectionString(const QString &error, QString &connectionString, QWidget *parent)
{
    TEnterFrm dialog(parent);
    dialog.setObjectName(QStringLiteral("ConnectionStringPrompt"));
    dialog.SetNumbersOnly(false);
    const QString title = UIString(20008);
    dialog.setWindowTitle(error.isEmpty() ? title : UIString(31));
    dialog.Label1->setText(title + QLatin1Char(':'));
    if (!error.isEmpty()) {
        dialog.Label2->setText(WithoutPasswords(error));
        dialog.Label2->setWordWrap(true);
        dialog.Label2->setStyleSheet(QStringLiteral("color: maroon"));
        dialog.Label2->show();
    }
    dialog.Edit1->setText(connectionString);
    // Twice the usual width, so that a whole string is seen at once.
    dialog.Edit1->setMinimumWidth(2 * dialog.sizeHint().width());
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // connectionString changes only on OK; a cancelled prompt leaves it as it was.
    connectionString = dialog.Edit1->text();
    return true;
}

QStringList DataSourceChoices(const QStringList &odbcDrivers, const QStringList &jetFormats)
{
    QStringList entries;
    for (const QString &driver : odbcDrivers)
        entries << OdbcPrefix + driver;
    for (const QString &format : jetFormats)
        entries << JetPrefix + format;
    return entries;
}

bool ChooseDataSourceFrom(const QStringList &odbcDrivers, const QStringList &jetFormats,
                          int preselect, QString &entry, bool &jet, QWidget *parent)
{
    TListFrm dialog(parent);
    dialog.setObjectName(QStringLiteral("DataSourceChooser"));
    dialog.setWindowTitle(UIStringOr(20602, QStringLiteral("Data source")));
    dialog.Label1->setText(UIString(20603));
    dialog.ListBox1->addItems(DataSourceChoices(odbcDrivers, jetFormats));
    dialog.OkBtn->setEnabled(false);
    // A preselect outside the list is treated like -1: nothing is selected and OK starts disabled.
    if (preselect >= 0 && preselect < dialog.ListBox1->count()) {
        dialog.ListBox1->setCurrentRow(preselect);
        dialog.OkBtn->setEnabled(true);
    }
    // Accepting with no current item counts as a cancel.
    if (dialog.exec() != QDialog::Accepted || !dialog.ListBox1->currentItem())
        return false;
    const int row = dialog.ListBox1->currentRow();
    entry = dialog.ListBox1->item(row)->text();
    // ODBC entries come first, so every row past their count is a Jet format.
    jet = row >= odbcDrivers.size();
    return true;
}

bool ChooseDataSource(int preselect, QString &entry, bool &jet, QWidget *parent)
{
    QStringList drivers;
    OdbcAccess::Instance().ListODBCDrivers(drivers);
    // The Jet list is empty here, so every row falls within the driver list and jet always comes
    // back false.
    return ChooseDataSourceFrom(ChooserDrivers(drivers), QStringList(), preselect, entry, jet,
                                parent);
}
