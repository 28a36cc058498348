#pragma once

#include "platform/errors.h"

#include <QByteArray>
#include <QString>
#include <algorithm>
#include <cstdint>

// Raised when an input passes one of the limits below. Not an EngineError on
// purpose: loaders that collect an object's faults and go on must not collect
// this one, it ends the whole load.
class LimitExceeded : public FscError
{
public:
    using FscError::FscError;
};

// Templates, static reports and data files come from anywhere. Inputs far
// past anything a real report needs are refused up front with a clear message
// (LimitExceeded), before they cost minutes or gigabytes.
namespace InputLimits {

// The largest template file, pictures included.
inline constexpr qint64 MaxTemplateBytes = 32 * 1024 * 1024;
// Page-level objects and objects in bands together.
inline constexpr int MaxTemplateObjects = 20000;
// One property's text after joining its pieces (a text, an expression, a script).
inline constexpr qsizetype MaxPropertyTextChars = 1024 * 1024;
// One line of a text data file, in bytes as stored.
inline constexpr qsizetype MaxDataLineBytes = 1024 * 1024;

QString TemplateTooLarge();
QString TooManyObjects();
QString PropertyTextTooLong(int line);
QString DataLineTooLong(const QString &fileName, qsizetype lineNumber);

// Throws LimitExceeded (DataLineTooLong) when a line of bytes is longer than
// MaxDataLineBytes. Lines end at LF, CR or CR LF.
void CheckDataLines(const QByteArray &bytes, const QString &fileName);

} // namespace InputLimits

// Positions, sizes and margins come from templates and static files that
// anyone may have written. They are held to plausible page values: ten metres
// either way is far beyond any paper, and a handful of such values in printer
// pixels still add up well inside int, so geometry sums cannot overflow.
inline constexpr double MaxPageMM = 10000;

inline float PlausiblePageMM(float mm)
{
    if (!(mm == mm)) // NaN
        return 0;
    return static_cast<float>(std::clamp<double>(mm, -MaxPageMM, MaxPageMM));
}

inline int32_t PlausiblePagePix(int32_t pix, double pixInMM)
{
    const auto limit = static_cast<int32_t>(MaxPageMM * std::clamp(pixInMM, 0.0, 100.0));
    return std::clamp(pix, -limit, limit);
}
