/*
 * Routes an export: picture kinds raise an error for now, and every other kind goes to
 * ExportDocument with its options unchanged.
 */
#include "export/export_driver.h"

#include "export/export_document.h"
#include "platform/errors.h"

EncodingOutcome ExportToFile(TROZedazi &report, const QString &FileName, int ExpType,
                             const ExportOptions &Options)
{
    if (IsPictureExport(ExpType))
        throw FscError(QStringLiteral("Picture export is not available yet."));
    return ExportDocument(report, FileName, ExpType, Options);
}
