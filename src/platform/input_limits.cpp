/*
 * Builds the limit messages from the limit constants. It also scans a data file's raw bytes for a
 * line longer than the limit and throws LimitExceeded naming the file and the 1-based line number.
 */
#include "platform/input_limits.h"

#include "platform/errors.h"

#include <algorithm>

namespace InputLimits {

QString TemplateTooLarge()
{
    // MaxTemplateBytes is 32 MiB, so the message says 32 MB.
    return QStringLiteral("The template is larger than %1 MB.")
        .arg(MaxTemplateBytes / (1024 * 1024));
}

QString TooManyObjects()
{
    return QStringLiteral("The template has more than %1 objects.").arg(MaxTemplateObjects);
}

QString PropertyTextTooLong(int line)
{
    return QStringLiteral("A property's text is longer than %1 characters (line %2).")
        .arg(MaxPropertyTextChars)
        .arg(line);
}

QString DataLineTooLong(const QString &fileName, qsizetype lineNumber)
{
    return QStringLiteral("Line %1 of \"%2\" is longer than %3 bytes.")
        .arg(lineNumber)
        .arg(fileName)
        .arg(MaxDataLineBytes);
}

void CheckDataLines(const QByteArray &bytes, const QString &fileName)
{
    // A buffer no longer than the limit cannot hold an overlong line, so the scan is skipped.
    if (bytes.size() <= MaxDataLineBytes)
        return;
    const char *begin = bytes.constData();
    const char *end = begin + bytes.size();
    qsizetype lineNumber = 1;
    for (const char *line = begin; line < end; ++lineNumber) {
        const char *lineEnd =
            std::find_if(line, end, [](char c) { return c == '\n' || c == '\r'; });
        // The length excludes the line end, so a line of exactly MaxDataLineBytes bytes passes.
        if (lineEnd - line > MaxDataLineBytes)
            throw LimitExceeded(DataLineTooLong(fileName, lineNumber));
        if (lineEnd == end)
            break;
        line = lineEnd + 1;
        // CR LF counts as one line end, while a lone CR or LF each end a line. For example,
        // "a\r\rb" counts as three lines.
        if (*lineEnd == '\r' && line < end && *line == '\n')
            ++line;
    }
}

} // namespace InputLimits
