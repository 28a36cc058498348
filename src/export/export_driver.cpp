#include "export/export_driver.h"

#include "export/export_document.h"
#include "export/pdf_export.h"
#include "export/picture_export.h"
#include "platform/errors.h"

EncodingOutcome ExportToFile(TROZedazi &report, const QString &FileName, int ExpType,
                             const ExportOptions &Options)
{
    if (ExpType == ExportType::Pdf) {
        ExportPdf(report, FileName, Options.ExportPageStart, Options.ExportPageEnd);
        return {};
    }
    if (IsPictureExport(ExpType)) {
        ExportPictures(report, FileName, ExpType - ExportType::FirstPicture,
                       Options.ExportSeparatePages, Options.ExportGrayScale,
                       Options.ExportPageStart, Options.ExportPageEnd);
        return {};
    }
    return ExportDocument(report, FileName, ExpType, Options);
}
