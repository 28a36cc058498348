#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class TKZButton;

// The database login: why the last attempt failed, what is being opened, the
// user name and the masked password. The password edit always starts empty:
// a password is typed, never shown back.
class TLoginFrm : public QDialog
{
    Q_OBJECT
public:
    TLoginFrm(const QString &lastError, const QString &dbLine, const QString &userName,
              QWidget *parent = nullptr);

    QString LastError;
    QLabel *ExplanationLabel;
    QWidget *Panel;
    QLabel *DBCaptionLabel;
    QLabel *DBLabel;
    QLabel *UserLabel;
    QLineEdit *UserEdit;
    QLabel *PasswordLabel;
    QLineEdit *PasswordEdit;
    TKZButton *OkBtn;
    TKZButton *CancelBtn;

protected:
    void showEvent(QShowEvent *event) override;

private:
    bool m_activated = false;
};

// The login prompt of the connection step: false when cancelled; on OK the
// user name and password typed. Password values in the error text are hidden.
bool AskDatabaseLogin(const QString &error, const QString &dbName, QString &userName,
                      QString &password, QWidget *parent = nullptr);
