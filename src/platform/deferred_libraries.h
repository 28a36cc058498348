#pragma once

// Opens libcups ahead of the first printer query, for a thread that loads it
// while the program reads the template and the data (LibraryOnDemand::Open).
void OpenCupsLibrary();
