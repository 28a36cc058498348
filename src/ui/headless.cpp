/*
 * Decides whether the program runs without a display, from QT_QPA_PLATFORM and the DISPLAY and
 * WAYLAND_DISPLAY variables; IsHeadless applies that check to this process's environment.
 */
#include "ui/headless.h"

bool IsHeadlessEnvironment(const QProcessEnvironment &environment)
{
    // The offscreen platform may carry options after a colon ("offscreen:fontengine=...").
    const QString platform = environment.value(QStringLiteral("QT_QPA_PLATFORM"));
    if (platform.section(QLatin1Char(':'), 0, 0) == QLatin1String("offscreen"))
        return true;
    // Headless only when both variables are empty or unset.
    return environment.value(QStringLiteral("DISPLAY")).isEmpty() &&
           environment.value(QStringLiteral("WAYLAND_DISPLAY")).isEmpty();
}

bool IsHeadless()
{
    return IsHeadlessEnvironment(QProcessEnvironment::systemEnvironment());
}
