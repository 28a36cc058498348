/*
 * Turns any exception from a user action into a message box, so nothing escapes into Qt's event
 * loop. FailureText rethrows the captured exception to sort it by type; RunUserAction captures it,
 * clears override cursors, runs the caller's afterFailure, then shows the text.
 */
#include "ui/action_guard.h"

#include "platform/errors.h"
#include "ui/prompt.h"

#include <QApplication>
#include <cstdio>

QString FailureText(const std::exception_ptr &failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const FscError &error) {
        return error.message();
    } catch (const std::exception &error) {
        const QString text = QString::fromLocal8Bit(error.what());
        // An exception with an empty description still shows the fixed text.
        return text.isEmpty() ? UnexpectedFailureText : text;
    } catch (...) {
        return UnexpectedFailureText;
    }
}

void RunUserAction(const std::function<void()> &action,
                   const std::function<void()> &afterFailure) noexcept
{
    try {
        action();
        return;
    } catch (...) {
        const std::exception_ptr failure = std::current_exception();
        // The handler has its own try, since anything leaving a noexcept function would end the
        // process.
        try {
            const QString text = FailureText(failure);
            // A wait cursor set by the failed action would otherwise stay.
            while (QApplication::overrideCursor())
                QApplication::restoreOverrideCursor();
            if (afterFailure)
                afterFailure();
            ShowErrorBox(text);
        } catch (...) {
            // Showing the message failed too (no memory, say): the window still stays.
            std::fputs("An error occurred, and its message could not be shown.\n", stderr);
        }
    }
}
