/*
 * Tries xdg-email first and falls back to the desktop's mailto handler.
 */
#include "shell/send_by_mail.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

void SendByMail(const QString &FileName)
{
    // Made absolute so the mail program finds the file whatever its own working folder.
    const QString path = QFileInfo(FileName).absoluteFilePath();
    const QString mailer = QStandardPaths::findExecutable(QStringLiteral("xdg-email"));
    // A missing xdg-email or a failed start falls through to the mailto address.
    if (!mailer.isEmpty() &&
        QProcess::startDetached(mailer, {QStringLiteral("--subject"), QStringLiteral("Report"),
                                         QStringLiteral("--attach"), path}))
        return;
    QDesktopServices::openUrl(QUrl(QStringLiteral("mailto:?subject=Report&body=&file=") + path));
}
