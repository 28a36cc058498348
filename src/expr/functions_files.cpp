// File functions: times, size and parts of a file's path. Names written in
// templates resolve against the template's folder; a file that does not
// exist gives an empty value.
#include "data/path_resolution.h"
#include "expr/functions.h"
#include "expr/functions_format.h"
#include "model/trozedazi.h"

#include <QDateTime>
#include <QFileInfo>

using expr::EvaluationContext;
using expr::FunctionCall;
using expr::FunctionResult;

namespace Functions {
namespace {

// Reads the first argument without its quotes and blanks; an empty name gives no file. When the
// context has a report, relative names resolve against its template file name; otherwise they
// resolve with an empty template name.
std::optional<QFileInfo> ExistingFile(const EvaluationContext &context, const FunctionCall &call)
{
    const QString name = Dequote(call.Arguments.value(0)).trimmed();
    if (name.isEmpty())
        return std::nullopt;
    const QString templateFile = context.Report ? context.Report->TemplateFileName : QString();
    const auto path = FindExistingPath(ResolveFilePath(name, templateFile), false);
    if (!path)
        return std::nullopt;
    return QFileInfo(*path);
}

// The moment is converted to local time, encoded as a day-count double, and printed with the "c"
// date-time mask as quoted text.
FunctionResult TimeText(const QDateTime &moment)
{
    const QDateTime local = moment.toLocalTime();
    const QDate d = local.date();
    const QTime t = local.time();
    const double value = KzFormat::EncodeDateTime(d.year(), d.month(), d.day(), t.hour(),
                                                  t.minute(), t.second(), t.msec());
    return Value(EscapeAndQuote(KzFormat::DateTimeToText(value)), expr::kindString);
}

FunctionResult Empty()
{
    // A quoted empty string, so callers get an empty text value rather than no value.
    return Value(EscapeAndQuote(QString()), expr::kindString);
}

FunctionResult FileCreated(EvaluationContext &context, const FunctionCall &call)
{
    const auto file = ExistingFile(context, call);
    if (!file)
        return Empty();
    // Not every file system records a birth time; the status change time is the nearest.
    const QDateTime born = file->birthTime();
    // Prefers the birth time and uses the status change time when the file system gives none.
    return TimeText(born.isValid() ? born : file->metadataChangeTime());
}

FunctionResult FileLastModified(EvaluationContext &context, const FunctionCall &call)
{
    const auto file = ExistingFile(context, call);
    return file ? TimeText(file->lastModified()) : Empty();
}

FunctionResult FileLastAccessed(EvaluationContext &context, const FunctionCall &call)
{
    const auto file = ExistingFile(context, call);
    return file ? TimeText(file->lastRead()) : Empty();
}

FunctionResult FileSize(EvaluationContext &context, const FunctionCall &call)
{
    const auto file = ExistingFile(context, call);
    // A missing file gives an unquoted empty string here, not Empty(); an existing file gives its
    // size in bytes as an integer.
    if (!file)
        return Value(QString(), expr::kindString);
    return Value(QString::number(file->size()), expr::kindInteger);
}

// Part picks which piece of the path is returned, and the result is escaped and quoted like the
// other file texts.
template <QString (*Part)(const QFileInfo &)>
FunctionResult PathPart(EvaluationContext &context, const FunctionCall &call)
{
    const auto file = ExistingFile(context, call);
    return file ? Value(EscapeAndQuote(Part(*file)), expr::kindString) : Empty();
}

QString NamePart(const QFileInfo &file)
{
    return file.fileName();
}

QString ExtensionPart(const QFileInfo &file)
{
    // The extension keeps its dot and only the last one counts: "data.tar.gz" gives ".gz", a name
    // with no dot gives empty text, and "name." gives ".".
    const QString name = file.fileName();
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot < 0 ? QString() : name.mid(dot);
}

QString FolderPart(const QFileInfo &file)
{
    return file.absolutePath();
}

QString FolderWithSeparatorPart(const QFileInfo &file)
{
    const QString folder = file.absolutePath();
    // Adds a trailing slash unless the folder already ends in one, as the root "/" does.
    return folder.endsWith(u'/') ? folder : folder + u'/';
}

// Maps each upper-case function name to its handler.
const Entry kFiles[] = {
    {"FILECREATED", FileCreated},
    {"FILELASTMODIFIED", FileLastModified},
    {"FILELASTACCESSED", FileLastAccessed},
    {"FILESIZE", FileSize},
    {"EXTRACTFILENAME", PathPart<NamePart>},
    {"EXTRACTFILEEXT", PathPart<ExtensionPart>},
    {"EXTRACTFILEDIR", PathPart<FolderPart>},
    {"EXTRACTFILEPATH", PathPart<FolderWithSeparatorPart>},
};

} // namespace

std::span<const Entry> FileFunctions()
{
    return kFiles;
}

} // namespace Functions
