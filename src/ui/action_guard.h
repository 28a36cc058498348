#pragma once

#include <QString>
#include <exception>
#include <functional>

// Every user action of the window (a tool-bar button, a menu entry, a key, a
// wheel turn, a timer, a dropped file) runs through RunUserAction: whatever
// it raises is shown in the message box and goes no further, so the program,
// the window and the open report stay as they were. Qt cannot carry an
// exception through its event loop; without this one the process would end.
void RunUserAction(const std::function<void()> &action,
                   const std::function<void()> &afterFailure = nullptr) noexcept;

// The text a failure shows: the message of our own errors as it is, the
// description of any other standard exception, a fixed text otherwise.
QString FailureText(const std::exception_ptr &failure);

// The text shown for a failure that carries no message of its own.
inline const QString UnexpectedFailureText = QStringLiteral("An unexpected error occurred.");
