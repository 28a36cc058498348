#pragma once

#include "layout/staticheader.h"

#include <QString>
#include <cstdint>
#include <functional>

class PageStore;
class TROZedazi;

// Writes the pages of a complete store as a static report file. With
// newHeader the store's own header is replaced by it and every page index
// entry moves by the difference in header size; without, the store is copied
// unchanged (stores of older engines). The file is written under a temporary
// name and renamed when complete, so a failed save never leaves a file that
// looks finished.
void SaveStoreAsStaticFile(PageStore &store, const StaticHeader *newHeader, const QString &path);

// Name of the current printer for the header; the printing code installs it.
// Without one the header names no printer.
std::function<QString()> &CurrentPrinterNameProvider();

// Pages of an opened static report (its page index size div 4); what
// formatting amounts to for such a report.
int32_t OpenStaticPages(TROZedazi &report);
