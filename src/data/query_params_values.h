#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class RecordSet;
class TkzParamList;

// What the parameter prompt shows and gives back.
struct ParamPromptData
{
    QString Caption;
    QString PromptText;
    QString Value;
    int DataType = 0; // one of the ten prompt types, 0 for none chosen
    bool IsNull = false;
    bool Shifted = false; // placed 20 pixels right and down (even positions)
};

struct QueryPrompts
{
    // False when the user cancelled.
    std::function<bool(ParamPromptData &)> AskParameter;
    // The typed text, or nothing when cancelled.
    std::function<std::optional<QString>(const QString &label)> AskMacro;
};

// The type code of one of the ten prompt type names (without case); 0 else.
int PromptTypeFromName(const QString &name);

// Arguments are the program's arguments while the command-line report is
// opened, else empty.
bool QueryParamValue(const QStringList &arguments, const QString &name, int &type, QString &value);
bool QueryMacroValue(const QStringList &arguments, const QString &name, QString &value,
                     const QueryPrompts &prompts);
// Macros stay plain text substitution: that is what they are for.
QString ExpandQueryMacros(const QString &sql, const QStringList &arguments,
                          const QueryPrompts &prompts);
// Fills the record set's parameters; false when a prompt was cancelled.
bool ApplyQueryParameters(RecordSet &recordSet, const TkzParamList &parameters,
                          const QStringList &arguments, const QueryPrompts &prompts,
                          const QString &dialogCaption);
