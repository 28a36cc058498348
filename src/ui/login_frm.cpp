/*
 * Builds and runs the modal database login dialog. The constructor lays out an explanation, the
 * database line, the user name and the masked password, and words the explanation from the last
 * connection error: a credential error gets a fixed message, while any other error is shown in
 * full after a lead-in. AskDatabaseLogin builds the dialog on the stack, runs it, and copies both
 * edits back to its out parameters only when OK is pressed.
 */
#include "ui/login_frm.h"

#include "ui/connection_dialogs.h"
#include "ui/kzbuttons.h"
#include "ui/ui_string.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

// Engines that reject the credentials themselves say so in these words.
bool IsCredentialError(const QString &error)
{
    // A plain case-sensitive substring test: any error containing one of these phrases or the
    // listed engine code counts as a credential error.
    return error.contains(QLatin1String("user name")) ||
           error.contains(QLatin1String("password")) || error.contains(QLatin1String("ORA-01017"));
}

// Labels built here take the label's own font with bold added; the parent owns them and frees them
// with the dialog.
QLabel *BoldLabel(QWidget *parent)
{
    auto *label = new QLabel(parent);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

} // namespace

TLoginFrm::TLoginFrm(const QString &lastError, const QString &dbLine, const QString &userName,
                     QWidget *parent)
    : QDialog(parent), LastError(lastError), ExplanationLabel(BoldLabel(this)),
      Panel(new QWidget(this)), DBCaptionLabel(new QLabel(Panel)), DBLabel(BoldLabel(Panel)),
      UserLabel(new QLabel(Panel)), UserEdit(new QLineEdit(Panel)),
      PasswordLabel(new QLabel(Panel)), PasswordEdit(new QLineEdit(Panel)),
      OkBtn(new TKZButton(QStringLiteral("OK"), this)),
      CancelBtn(new TKZButton(UIStringOr(1, tr("Cancel")), this))
{
    setObjectName(QStringLiteral("TLoginFrm"));
    setModal(true);
    setWindowTitle(UIStringOr(20001, tr("Database login")));
    DBCaptionLabel->setText(UIString(20002));
    DBLabel->setText(dbLine);
    UserLabel->setText(UIString(20003));
    PasswordLabel->setText(UIString(20004));
    UserEdit->setText(userName);
    PasswordEdit->setEchoMode(QLineEdit::Password);
    PasswordEdit->setMinimumWidth(200);

    // The explanation always opens with the same line; the error part follows only when there was
    // a last error.
    QString explanation = UIString(31) + QLatin1Char('\n');
    if (!LastError.isEmpty()) {
        if (IsCredentialError(LastError))
            explanation += UIString(148);
        else
            explanation += UIString(22) + QStringLiteral("\n\n") + LastError;
    }
    // CR-LF pairs from the error text are folded to single newlines before the text reaches the
    // label.
    ExplanationLabel->setText(explanation.replace(QLatin1String("\r\n"), QLatin1String("\n")));
    ExplanationLabel->setWordWrap(true);
    ExplanationLabel->setStyleSheet(QStringLiteral("color: maroon"));

    auto *grid = new QGridLayout(Panel);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(DBCaptionLabel, 0, 0);
    grid->addWidget(DBLabel, 0, 1);
    grid->addWidget(UserLabel, 1, 0);
    grid->addWidget(UserEdit, 1, 1);
    grid->addWidget(PasswordLabel, 2, 0);
    grid->addWidget(PasswordEdit, 2, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OkBtn);
    buttons->addWidget(CancelBtn);
    buttons->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(ExplanationLabel);
    layout->addWidget(Panel);
    layout->addLayout(buttons);
    // Pins the dialog to its layout's size hint, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    OkBtn->setDefault(true);
    connect(OkBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    // Runs after the buttons are placed and connected, and gives them the style every dialog gives
    // its push buttons.
    ReplaceDialogButtons(this);
}

void TLoginFrm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Focus moves only on the first show: with a user name already filled in, the password is the
    // field left to type.
    if (!m_activated) {
        m_activated = true;
        if (!UserEdit->text().isEmpty())
            PasswordEdit->setFocus();
    }
    // Every show, not just the first, brings the dialog to the front and makes it the active
    // window.
    raise();
    activateWindow();
}

bool AskDatabaseLogin(const QString &error, const QString &dbName, QString &userName,
                      QString &password, QWidget *parent)
{
    // The dialog lives on the stack, so its edits stay readable after exec returns; on cancel
    // userName and password are left untouched.
    TLoginFrm dialog(WithoutPasswords(error, password), dbName, userName, parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    userName = dialog.UserEdit->text();
    password = dialog.PasswordEdit->text();
    return true;
}
