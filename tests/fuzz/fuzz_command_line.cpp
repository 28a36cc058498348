// Feeds arbitrary argument lists (one argument a line) to the command-line
// reader, the file-name joining and the query parameter and macro switches.
// Nothing is opened or shown: only what reading the arguments decides.
#include "data/query_params_values.h"
#include "shell/command_line.h"
#include "shell/process_state.h"

#include <QCoreApplication>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text =
        QString::fromUtf8(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    QStringList arguments = text.split(u'\n');
    if (arguments.size() > 64)
        return 0;
    arguments.prepend(QStringLiteral("fscview"));
    ProcessState state;
    state.Arguments = arguments;
    const ReadArgumentsResult read = ReadArguments(arguments, state);
    JoinNamePieces(read.NamePieces);
    QueryPrompts prompts;
    prompts.AskParameter = [](ParamPromptData &) { return false; };
    prompts.AskMacro = [](const QString &) -> std::optional<QString> { return std::nullopt; };
    for (const QString &name : {QStringLiteral("Region"), QStringLiteral("From"), QString()}) {
        int type = 0;
        QString value;
        QueryParamValue(arguments, name, type, value);
        QueryMacroValue(arguments, name, value, prompts);
    }
    return 0;
}
