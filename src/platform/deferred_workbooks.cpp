// The workbook libraries: FreeXL and minizip read .xls and .xlsx data sources,
// libxlsxwriter writes the .xlsx export.
#include "platform/library_on_demand.h"

#include <freexl.h>
#include <minizip/unzip.h>
#include <xlsxwriter.h>

namespace {
// Each library has its own object with its own once flag and kept error. Reading a workbook
// therefore opens only the reader libraries it calls, and the export opens only libxlsxwriter.
constinit LibraryOnDemand freexl("libfreexl.so.1");
// Only the unz* forwarders below use this object, so the library is opened by the first of them
// that runs.
constinit LibraryOnDemand minizip("libminizip.so.1");
// A failure to load this library is kept by this object alone. It fails the .xlsx export calls and
// leaves the two readers above usable.
constinit LibraryOnDemand xlsxwriter("libxlsxwriter.so.4");
} // namespace

// The handles are const void * as FreeXL declares them, and each forwarder passes its arguments
// through unchanged. If the library cannot be opened, the first call throws FscError "Cannot load"
// with the loader's reason. If the library lacks one of these names, the call throws "has no
// function" followed by that name.
FSC_FORWARD_ON_DEMAND(freexl, int, freexl_close, (const void *handle), (handle))
FSC_FORWARD_ON_DEMAND(freexl, int, freexl_get_cell_value,
                      (const void *handle, unsigned int row, unsigned short column,
                       FreeXL_CellValue *value),
                      (handle, row, column, value))
FSC_FORWARD_ON_DEMAND(freexl, int, freexl_get_info,
                      (const void *handle, unsigned short what, unsigned int *info),
                      (handle, what, info))
FSC_FORWARD_ON_DEMAND(freexl, int, freexl_get_worksheet_name,
                      (const void *handle, unsigned short index, const char **name),
                      (handle, index, name))
FSC_FORWARD_ON_DEMAND(freexl, int, freexl_open, (const char *path, const void **handle),
                      (path, handle))
FSC_FORWARD_ON_DEMAND(freexl, int, freexl_select_active_worksheet,
                      (const void *handle, unsigned short index), (handle, index))
FSC_FORWARD_ON_DEMAND(freexl, int, freexl_worksheet_dimensions,
                      (const void *handle, unsigned int *rows, unsigned short *columns),
                      (handle, rows, columns))

FSC_FORWARD_ON_DEMAND(minizip, int, unzClose, (unzFile file), (file))
FSC_FORWARD_ON_DEMAND(minizip, int, unzCloseCurrentFile, (unzFile file), (file))
FSC_FORWARD_ON_DEMAND(minizip, int, unzGetCurrentFileInfo64,
                      (unzFile file, unz_file_info64 *info, char *name, uLong nameSize, void *extra,
                       uLong extraSize, char *comment, uLong commentSize),
                      (file, info, name, nameSize, extra, extraSize, comment, commentSize))
FSC_FORWARD_ON_DEMAND(minizip, int, unzLocateFile,
                      (unzFile file, const char *name, int caseSensitivity),
                      (file, name, caseSensitivity))
FSC_FORWARD_ON_DEMAND(minizip, unzFile, unzOpen64, (const void *path), (path))
FSC_FORWARD_ON_DEMAND(minizip, int, unzOpenCurrentFile, (unzFile file), (file))
FSC_FORWARD_ON_DEMAND(minizip, int, unzReadCurrentFile,
                      (unzFile file, voidp buffer, unsigned length), (file, buffer, length))

FSC_FORWARD_ON_DEMAND(xlsxwriter, void, format_set_num_format,
                      (lxw_format * format, const char *numberFormat), (format, numberFormat))
FSC_FORWARD_ON_DEMAND(xlsxwriter, char *, lxw_strerror, (lxw_error error), (error))
FSC_FORWARD_ON_DEMAND(xlsxwriter, lxw_format *, workbook_add_format, (lxw_workbook * workbook),
                      (workbook))
FSC_FORWARD_ON_DEMAND(xlsxwriter, lxw_worksheet *, workbook_add_worksheet,
                      (lxw_workbook * workbook, const char *name), (workbook, name))
FSC_FORWARD_ON_DEMAND(xlsxwriter, lxw_error, workbook_close, (lxw_workbook * workbook), (workbook))
FSC_FORWARD_ON_DEMAND(xlsxwriter, lxw_workbook *, workbook_new_opt,
                      (const char *fileName, lxw_workbook_options *options), (fileName, options))
FSC_FORWARD_ON_DEMAND(xlsxwriter, lxw_error, workbook_set_properties,
                      (lxw_workbook * workbook, lxw_doc_properties *properties),
                      (workbook, properties))
FSC_FORWARD_ON_DEMAND(xlsxwriter, lxw_error, worksheet_set_column,
                      (lxw_worksheet * sheet, lxw_col_t first, lxw_col_t last, double width,
                       lxw_format *format),
                      (sheet, first, last, width, format))
FSC_FORWARD_ON_DEMAND(xlsxwriter, lxw_error, worksheet_write_number,
                      (lxw_worksheet * sheet, lxw_row_t row, lxw_col_t column, double number,
                       lxw_format *format),
                      (sheet, row, column, number, format))
FSC_FORWARD_ON_DEMAND(xlsxwriter, lxw_error, worksheet_write_string,
                      (lxw_worksheet * sheet, lxw_row_t row, lxw_col_t column, const char *text,
                       lxw_format *format),
                      (sheet, row, column, text, format))
