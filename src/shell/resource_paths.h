#pragma once

#include <QString>

// Where the program's own files live: the language packs, the help folder and
// the folder-listing template. This is the one place that decides it:
//  1. FOLIOSCOPE_RESOURCE_DIR, when set;
//  2. the program's own folder, when it holds "english.lng" (a build tree);
//  3. otherwise the installed data folder, found relative to the program
//     ("../share/folioscope" for the usual layout), so that a relocated
//     installation keeps working.
// No other folder is ever searched.
QString ProgramResourceFolder();

// The help pages' folder inside it.
QString HelpFolder();

// The template that /printfolder opens to list a folder.
QString PrintFolderListTemplate();
