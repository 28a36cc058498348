#pragma once

#include <QImage>
#include <QString>
#include <QStringList>
#include <chrono>

// The thumbnailer that file managers call (the freedesktop thumbnailer entry):
//   fscview --thumbnail SIZE FILE PNG
// It draws page 1 of a static report, or of a template whose data is a file
// (a text file, a list, a folder listing, or a database file in the
// template's own folder), and writes it as a PNG that fits SIZE x SIZE. It
// never prompts, never contacts a database server, gives up after a few
// seconds, prints nothing, and writes nothing but the PNG (its page store
// lives in a private folder that is removed at the end). Exit code 0 when the
// PNG was written, 1 otherwise. RunThumbnailer makes the application object
// itself, so it is called before any other exists.
bool IsThumbnailRequest(const QStringList &arguments);
int RunThumbnailer(int argc, char **argv, const QStringList &arguments);

// How long a thumbnail may take before the process gives up, all included.
inline constexpr std::chrono::seconds ThumbnailTimeLimit{8};
// Formatting goes on past page 1 only this long, so that a page count on it
// comes out right for short reports; a longer report shows page 1 as it was
// when page 2 began.
inline constexpr std::chrono::milliseconds ThumbnailFormattingBudget{2000};

// Page 1 of FileName at 100 %, drawn by the engine. Throws FscError when the
// file cannot be opened, is refused, or has no page.
QImage DrawFirstPage(const QString &FileName);

// Page scaled to fit Size x Size, keeping its proportions.
QImage ScaledThumbnail(const QImage &Page, int Size);
