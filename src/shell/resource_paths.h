#pragma once

#include <QString>

// The folder that holds the language packs and the help folder: the program's
// own folder, or, for an installed program, its "../share/folioscope" folder.
// FOLIOSCOPE_RESOURCE_DIR, when set, names it instead.
QString ProgramResourceFolder();

// The help pages' folder inside it.
QString HelpFolder();
