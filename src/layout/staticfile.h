#pragma once

#include "layout/staticheader.h"

#include <QString>

class PageStore;

// Writes the pages of a complete store as a static report file. With
// newHeader the store's own header is replaced by it and every page index
// entry moves by the difference in header size; without, the store is copied
// unchanged (stores of older engines). The file is written under a temporary
// name and renamed when complete, so a failed save never leaves a file that
// looks finished.
void SaveStoreAsStaticFile(PageStore &store, const StaticHeader *newHeader, const QString &path);
