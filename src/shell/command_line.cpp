#include "shell/command_line.h"

#include "shell/process_state.h"
#include "shell/resource_paths.h"
#include "shell/session_actions.h"
#include "ui/prompt.h"
#include "ui/ui_string.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <functional>
#include <optional>
#include <vector>

namespace {

const QString CrLf = QStringLiteral("\r\n");

QString Quoted(const QString &text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// A whole 32-bit decimal number with an optional sign, nothing around it.
std::optional<int> ParseInteger(const QString &text)
{
    if (text.isEmpty() || text.front().isSpace() || text.back().isSpace())
        return std::nullopt;
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    return ok ? std::optional<int>(value) : std::nullopt;
}

// One argument as a switch sees it.
struct SwitchContext
{
    ProcessState &State;
    ReadArgumentsResult &Result;
    TCommandLineOptions &Options;
};

// Applies a switch's value; false when the value is not acceptable and the
// argument belongs on the list of invalid arguments.
using SwitchAction = std::function<bool(SwitchContext &, const QString &value)>;

enum class SwitchForm
{
    Flag,  // the whole argument equals the name
    Value, // the argument begins with the name
};

struct SwitchRule
{
    const char *Name;
    SwitchForm Form;
    SwitchAction Apply;
};

// A field of the switch record, or of the export options inside it.
template <typename T> T &FieldOf(SwitchContext &c, T TCommandLineOptions::*field)
{
    return c.Options.*field;
}

template <typename T> T &FieldOf(SwitchContext &c, T ExportOptions::*field)
{
    return c.Options.Export.*field;
}

using WindowFlag = bool ProcessState::*;
using ReadFlag = bool ReadArgumentsResult::*;

// A second occurrence is ignored once the field holds a non-empty value.
template <typename Field> SwitchRule FirstWins(const char *name, Field field)
{
    return {name, SwitchForm::Value, [field](SwitchContext &c, const QString &v) {
                QString &target = FieldOf(c, field);
                if (target.isEmpty())
                    target = v;
                return true;
            }};
}

// The last occurrence wins; a value that is not a number is refused.
template <typename Field> SwitchRule AtLeastOne(const char *name, Field field)
{
    return {name, SwitchForm::Value, [field](SwitchContext &c, const QString &v) {
                const auto number = ParseInteger(v);
                if (number)
                    FieldOf(c, field) = std::max(1, *number);
                return number.has_value();
            }};
}

template <typename Field> SwitchRule SetsOption(const char *name, Field flag)
{
    return {name, SwitchForm::Flag, [flag](SwitchContext &c, const QString &) {
                FieldOf(c, flag) = true;
                return true;
            }};
}

SwitchRule SetsWindowFlag(const char *name, WindowFlag flag)
{
    return {name, SwitchForm::Flag, [flag](SwitchContext &c, const QString &) {
                c.State.*flag = true;
                return true;
            }};
}

SwitchRule SetsReadFlag(const char *name, ReadFlag flag)
{
    return {name, SwitchForm::Flag, [flag](SwitchContext &c, const QString &) {
                c.Result.*flag = true;
                return true;
            }};
}

// Switches that another step reads for itself, or that change nothing.
SwitchRule Accepted(const char *name, SwitchForm form)
{
    return {name, form, [](SwitchContext &, const QString &) { return true; }};
}

bool TakeExportFile(SwitchContext &c, const QString &v)
{
    if (c.Options.ExportFileName.isEmpty())
        c.Options.ExportFileName = v;
    c.Options.ExportRequested = true;
    return true;
}

// One character, or "#" and its decimal code; an empty value or a code that
// is not a number leaves the separator as it was.
bool TakeSeparator(SwitchContext &c, const QString &v)
{
    if (v.isEmpty())
        return true;
    if (v.size() > 1 && v.front() == QLatin1Char('#')) {
        const auto code = ParseInteger(v.mid(1));
        if (code && *code >= 0 && *code <= 0xFFFF)
            c.Options.Export.ExportTextSeparator = QChar(char16_t(*code));
        return true;
    }
    c.Options.Export.ExportTextSeparator = v.front();
    return true;
}

bool TakeUnixLineTerminator(SwitchContext &c, const QString &)
{
    c.Options.Export.ExportLineSeparator = QStringLiteral("\n");
    return true;
}

bool TakePrintToFile(SwitchContext &c, const QString &v)
{
    if (!v.isEmpty())
        c.Options.PrintRequested = true;
    return true;
}

bool TakePages(SwitchContext &c, const QString &v)
{
    if (c.Options.Pages.isEmpty())
        c.Options.Pages = v.trimmed();
    return true;
}

// Taken only while Copies still holds its initial 1.
bool TakeCopies(SwitchContext &c, const QString &v)
{
    const auto number = ParseInteger(v.trimmed());
    if (!number)
        return false;
    if (c.Options.Copies == 1)
        c.Options.Copies = *number;
    return true;
}

// Taken only while no duplex mode is set; unknown names are ignored.
bool TakeDuplexMode(SwitchContext &c, const QString &v)
{
    int mode = 0;
    if (v == QLatin1String("simplex"))
        mode = 1;
    else if (v == QLatin1String("horz") || v == QLatin1String("horizontal"))
        mode = 2;
    else if (v == QLatin1String("vert") || v == QLatin1String("vertical"))
        mode = 3;
    if (mode != 0 && c.Options.DuplexMode == 0)
        c.Options.DuplexMode = mode;
    return true;
}

// The switches in the order they are tried; the first that matches applies.
const std::vector<SwitchRule> &SwitchTable()
{
    using O = TCommandLineOptions;
    static const std::vector<SwitchRule> table{
        FirstWins("/username=", &O::UserName),
        FirstWins("/password=", &O::Password),
        FirstWins("/staticpassword=", &O::StaticPassword),
        FirstWins("/printername=", &O::PrinterName),
        FirstWins("/papersize=", &O::PaperSizeName),
        FirstWins("/papersource=", &O::PaperSourceName),
        {"/exporttofile=", SwitchForm::Value, TakeExportFile},
        FirstWins("/exportformat=", &O::ExportFormat),
        FirstWins("/exportencoding=", &ExportOptions::ExportEncoding),
        AtLeastOne("/exporthorzcelldiff=", &ExportOptions::ExportHorzCellDiff),
        AtLeastOne("/exportvertcelldiff=", &ExportOptions::ExportVertCellDiff),
        AtLeastOne("/exportpagestart=", &ExportOptions::ExportPageStart),
        AtLeastOne("/exportpageend=", &ExportOptions::ExportPageEnd),
        {"/exporttextseparator=", SwitchForm::Value, TakeSeparator},
        {"/lineterminator=unix", SwitchForm::Flag, TakeUnixLineTerminator},
        SetsWindowFlag("/disableopening", &ProcessState::DisableOpening),
        SetsWindowFlag("/disableexporting", &ProcessState::DisableExporting),
        SetsWindowFlag("/disableediting", &ProcessState::DisableEditing),
        SetsReadFlag("/printfolder", &ReadArgumentsResult::PrintFolder),
        SetsReadFlag("/printersetup", &ReadArgumentsResult::PrinterSetup),
        SetsOption("/closewhendone", &O::CloseWhenDone),
        Accepted("/minimize", SwitchForm::Flag),
        SetsOption("/exportgrayscale", &ExportOptions::ExportGrayScale),
        SetsOption("/exportemail", &ExportOptions::ExportEmail),
        SetsOption("/exportseparatefiles", &ExportOptions::ExportSeparateFiles),
        SetsOption("/exportseparatepages", &ExportOptions::ExportSeparatePages),
        Accepted("/p", SwitchForm::Flag),
        Accepted("/preview", SwitchForm::Flag),
        SetsOption("/print", &O::PrintRequested),
        {"/printtofile=", SwitchForm::Value, TakePrintToFile},
        SetsOption("/collate", &O::Collate),
        SetsOption("/stretchprint", &O::StretchPrint),
        {"/pages=", SwitchForm::Value, TakePages},
        {"/copies=", SwitchForm::Value, TakeCopies},
        {"/duplexmode=", SwitchForm::Value, TakeDuplexMode},
        Accepted("/queryparam_", SwitchForm::Value),
        Accepted("/querymacro_", SwitchForm::Value),
        Accepted("/changedb=", SwitchForm::Value),
    };
    return table;
}

// From "/lineterminator=unix" on, switches see the whole argument lower-cased, values included.
std::size_t FirstLowerCasedSwitch()
{
    static const std::size_t index = [] {
        const auto &table = SwitchTable();
        std::size_t i = 0;
        while (i < table.size() && qstrcmp(table[i].Name, "/lineterminator=unix") != 0)
            ++i;
        return i;
    }();
    return index;
}

// An argument is a piece of the file name unless it looks like a switch. On
// Linux an absolute path looks like one, so an argument that names an existing
// file or folder stays a name piece.
bool IsNamePiece(const QString &argument)
{
    if (argument.size() < 2)
        return true;
    const QChar first = argument.front();
    if (first == QLatin1Char('-'))
        return false;
    if (first != QLatin1Char('/'))
        return true;
    return QFileInfo::exists(argument);
}

// No switch name has a second slash or ends in a report extension: such an
// argument was meant as a path to a file that is not there. A value after
// "=" may hold slashes, so a mistyped switch stays a mistyped switch.
bool LooksLikeMissingPath(const QString &argument)
{
    if (!argument.startsWith(QLatin1Char('/')) || argument.contains(QLatin1Char('=')))
        return false;
    return argument.indexOf(QLatin1Char('/'), 1) > 0 ||
           argument.endsWith(QLatin1String(".dtt"), Qt::CaseInsensitive) ||
           argument.endsWith(QLatin1String(".stt"), Qt::CaseInsensitive);
}

QString RefusedArgument(const QString &argument)
{
    if (LooksLikeMissingPath(argument))
        return UIString(28) + QLatin1Char(' ') + Quoted(argument);
    return Quoted(argument);
}

// Applies the first switch that matches; false when none does or its value is refused.
bool ApplySwitch(const QString &argument, SwitchContext &context)
{
    const QString asSwitch = QLatin1Char('/') + argument.mid(1);
    const QString lowered = asSwitch.toLower();
    const auto &table = SwitchTable();
    for (std::size_t i = 0; i < table.size(); ++i) {
        const SwitchRule &rule = table[i];
        const QLatin1String name(rule.Name);
        if (rule.Form == SwitchForm::Flag) {
            if (lowered == name)
                return rule.Apply(context, QString());
            continue;
        }
        if (!lowered.startsWith(name))
            continue;
        const QString &source = i >= FirstLowerCasedSwitch() ? lowered : asSwitch;
        return rule.Apply(context, source.mid(name.size()));
    }
    return false;
}

bool IsExistingFile(const QString &name)
{
    return QFileInfo(name).isFile();
}

bool HasExtension(const QString &name)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot >= 0 && dot > name.lastIndexOf(QLatin1Char('/'));
}

// The name itself, or with ".dtt" or ".stt" when only that exists.
QString CompletedFileName(const QString &name)
{
    if (IsExistingFile(name) || HasExtension(name))
        return name;
    for (const char *extension : {".dtt", ".stt"}) {
        const QString candidate = name + QLatin1String(extension);
        if (IsExistingFile(candidate))
            return candidate;
    }
    return name;
}

// Everything one ProcessParams does; the window of a minimized run is
// restored at most once in it.
class CommandLineRun
{
public:
    CommandLineRun(ProcessState &state, ReportSessionActions &actions)
        : m_state(state), m_actions(actions)
    {
    }

    void Process(const QStringList &arguments)
    {
        const ReadArgumentsResult read = ReadArguments(arguments, m_state);
        if (!read.InvalidArguments.isEmpty()) {
            ReportError(read.InvalidArguments.join(CrLf));
            return;
        }
        const QString name = JoinNamePieces(read.NamePieces);
        if (!ChooseFile(name, read.PrintFolder))
            return;
        if (read.PrinterSetup) {
            RestoreWindow();
            m_actions.ShowPrinterSetup();
        }
        OpenChosenFile();
    }

    void ReportError(const QString &text)
    {
        RestoreWindow();
        QString message = UIString(26);
        if (!text.isEmpty())
            message += CrLf + CrLf + text;
        m_state.RunFailed = true;
        ShowErrorBox(message);
    }

private:
    bool ChooseFile(const QString &name, bool printFolder)
    {
        return printFolder ? ChooseFolder(name) : ChooseReportFile(name);
    }

    bool ChooseReportFile(const QString &name)
    {
        const QString completed = CompletedFileName(name);
        if (!IsExistingFile(completed)) {
            ReportError(UIString(28) + CrLf + Quoted(completed));
            return false;
        }
        m_state.CurrentFileName = completed;
        return true;
    }

    // The folder to list becomes the current directory; the listing template
    // beside the program does the rest.
    bool ChooseFolder(const QString &name)
    {
        const QFileInfo target(name);
        if (!target.exists()) {
            ReportError(UIString(29) + CrLf + Quoted(name));
            return false;
        }
        const QString folder = target.isDir() ? name : target.absolutePath();
        if (!QDir::setCurrent(folder)) {
            ReportError(UIString(82));
            return false;
        }
        m_state.CurrentFileName = PrintFolderListTemplate();
        return true;
    }

    void OpenChosenFile()
    {
        m_state.UnattendedRun = true;
        try {
            m_actions.LoadAndFormatReport();
        } catch (...) {
            AfterOpening();
            throw;
        }
        AfterOpening();
    }

    void AfterOpening()
    {
        if (!m_state.ClosingAfterRun)
            RestoreWindow();
    }

    void RestoreWindow()
    {
        if (!m_state.MinimizedRun || m_restored)
            return;
        m_restored = true;
        m_actions.RestoreMinimizedWindow();
    }

    ProcessState &m_state;
    ReportSessionActions &m_actions;
    bool m_restored = false;
};

} // namespace

ReadArgumentsResult ReadArguments(const QStringList &arguments, ProcessState &state)
{
    TCommandLineOptions &options = state.CommandLineOptions;
    options.ResetExportOptions();
    options.PrintRequested = false;
    options.ExportRequested = false;

    ReadArgumentsResult result;
    SwitchContext context{state, result, options};
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &argument = arguments[i];
        if (IsNamePiece(argument))
            result.NamePieces << argument;
        else if (!ApplySwitch(argument, context))
            result.InvalidArguments << RefusedArgument(argument);
    }
    return result;
}

QString JoinNamePieces(const QStringList &pieces)
{
    return QDir::cleanPath(QDir::current().absoluteFilePath(pieces.join(QLatin1Char(' '))));
}

void ProcessParams(const QStringList &arguments, ProcessState &state, ReportSessionActions &actions)
{
    CommandLineRun(state, actions).Process(arguments);
}

void ReportCommandLineError(const QString &text, ProcessState &state, ReportSessionActions &actions)
{
    CommandLineRun(state, actions).ReportError(text);
}

QStringList CommandLineSwitchNames()
{
    QStringList names;
    for (const SwitchRule &rule : SwitchTable())
        names << QLatin1String(rule.Name);
    return names;
}
