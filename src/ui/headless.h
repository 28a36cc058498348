#pragma once

#include <QProcessEnvironment>

// Without a display the program runs headless: prompts go to standard error
// and answer themselves, and the process ends when the command-line run is over.
// That is the case when neither DISPLAY nor WAYLAND_DISPLAY is set, or when Qt
// is told to draw off-screen.
bool IsHeadlessEnvironment(const QProcessEnvironment &environment);

// IsHeadlessEnvironment for the environment of this process.
bool IsHeadless();
