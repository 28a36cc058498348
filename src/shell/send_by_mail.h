#pragma once

#include <QString>

// Hands an exported file to the user's e-mail program: xdg-email with the
// file attached and "Report" as subject, or, without it, the "mailto:"
// address that names the file. Starts the program and does not wait.
void SendByMail(const QString &FileName);
