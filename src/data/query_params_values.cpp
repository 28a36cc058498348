/*
 * Supplies values for a query's parameters and macros. Where each applies, the order is: a
 * "/queryparam_" or "/querymacro_" command-line argument, a system name, the stored parameter
 * list, and last the caller's prompt callbacks in QueryPrompts. ApplyQueryParameters writes each
 * result into every RecordSet parameter of that name, and for engines other than ADO it removes
 * parameters the SQL no longer names.
 */
#include "data/query_params_values.h"

#include "data/query_params.h"
#include "data/sql_parser.h"
#include "model/params.h"
#include "platform/recordset.h"

#include <QDateTime>
#include <QLocale>

namespace {

struct PromptType
{
    const char *name;
    int code;
};

// Codes agree with ParamTypeFromName, Integer 3 and Date 9; only these types are offered in a
// prompt.
const PromptType PromptTypes[] = {
    {"Boolean", 5}, {"Currency", 7}, {"Date", 9},   {"DateTime", 11}, {"Float", 6},
    {"Integer", 3}, {"SmallInt", 2}, {"String", 1}, {"Time", 10},     {"Word", 4}};

bool IsPromptType(int code)
{
    for (const PromptType &t : PromptTypes)
        if (t.code == code)
            return true;
    return false;
}

// The text after "/" + Switch of the first argument that has it.
QStringList SwitchValues(const QStringList &arguments, const QString &name)
{
    QStringList values;
    for (const QString &argument : arguments) {
        // An argument may start with "-" or "/"; the rest is lower-cased for the prefix test, so
        // Name must be lower-case. Every match is returned, in order and in its own case.
        if (argument.size() < 2 || (argument[0] != u'-' && argument[0] != u'/'))
            continue;
        if (argument.mid(1).toLower().startsWith(name))
            values << argument.mid(1 + name.size());
    }
    return values;
}

QString SystemValue(const QString &name, int &type)
{
    const QLocale locale = QLocale::system();
    const QDateTime now = QDateTime::currentDateTime();
    if (name == QLatin1String("SYSTEM_DATE")) {
        // Dates and times use the system locale's short format; year, month and day come out as
        // plain numbers with type 3.
        type = 9;
        return locale.toString(now.date(), QLocale::ShortFormat);
    }
    if (name == QLatin1String("SYSTEM_DATETIME")) {
        type = 11;
        return locale.toString(now, QLocale::ShortFormat);
    }
    if (name == QLatin1String("SYSTEM_TIME")) {
        type = 11;
        return locale.toString(now.time(), QLocale::ShortFormat);
    }
    type = 3;
    if (name == QLatin1String("SYSTEM_YEAR"))
        return QString::number(now.date().year());
    if (name == QLatin1String("SYSTEM_MONTH"))
        return QString::number(now.date().month());
    if (name == QLatin1String("SYSTEM_DAY"))
        return QString::number(now.date().day());
    // An unknown name gives empty text, which callers treat as no value.
    return QString();
}

QString ParamText(const RecordSetParam &param)
{
    if (param.IsNull())
        return QString();
    // Code 5 is Boolean, shown as "True" or "False".
    if (param.DataType == 5)
        return param.Value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    return param.AsString();
}

void SetAll(RecordSet &set, const QString &name, int type, const std::optional<QString> &value)
{
    const QString upper = name.toUpper();
    // Every parameter of that name is set, case ignored, since a name may appear more than once;
    // with no value it is cleared.
    for (int i = 0; i < set.ParamCount(); ++i) {
        RecordSetParam &p = set.Param(i);
        if (p.Name.toUpper() != upper)
            continue;
        p.DataType = static_cast<TFieldType>(type);
        if (value)
            p.SetAsString(*value);
        else
            p.Clear();
    }
}

} // namespace

int PromptTypeFromName(const QString &name)
{
    for (const PromptType &t : PromptTypes)
        if (name.compare(QLatin1String(t.name), Qt::CaseInsensitive) == 0)
            return t.code;
    return 0;
}

bool QueryParamValue(const QStringList &arguments, const QString &name, int &type, QString &value)
{
    // "/queryparam_id=[Integer][42]" gives rest "id=[Integer][42]", close 8, type Integer (3) and
    // value "42".
    for (const QString &rest : SwitchValues(arguments, QStringLiteral("queryparam_"))) {
        const qsizetype equals = rest.indexOf(u'=');
        if (equals < 0 || rest.left(equals).compare(name, Qt::CaseInsensitive) != 0)
            continue;
        const QString typedValue = rest.mid(equals + 1);
        const qsizetype close = typedValue.indexOf(u']');
        // The "]" must sit at 5 or later, which needs a type name of at least four characters, the
        // shortest in PromptTypes; a malformed argument is skipped.
        if (!typedValue.startsWith(u'[') || close < 5)
            continue;
        const int code = PromptTypeFromName(typedValue.mid(1, close - 1));
        const QString valuePart = typedValue.mid(close + 1);
        if (code == 0 || valuePart.size() < 2 || !valuePart.startsWith(u'[') ||
            !valuePart.endsWith(u']'))
            continue;
        type = code;
        value = valuePart.mid(1, valuePart.size() - 2);
        return true;
    }
    const QString upper = name.toUpper();
    // A name written as "<<SYSTEM_DATE>>" takes the current date when no argument gives it.
    if (upper.startsWith(QLatin1String("<<")) && upper.endsWith(QLatin1String(">>"))) {
        int systemType = 0;
        const QString text = SystemValue(upper.mid(2, upper.size() - 4), systemType);
        if (!text.isEmpty()) {
            type = systemType;
            value = text;
            return true;
        }
    }
    return false;
}

bool QueryMacroValue(const QStringList &arguments, const QString &name, QString &value,
                     const QueryPrompts &prompts)
{
    for (const QString &rest : SwitchValues(arguments, QStringLiteral("querymacro_"))) {
        const qsizetype equals = rest.indexOf(u'=');
        if (equals < 0 || rest.left(equals).compare(name, Qt::CaseInsensitive) != 0)
            continue;
        // The value must be bracketed, so "/querymacro_region=[North]" gives "North"; an
        // unbracketed value is ignored.
        const QString given = rest.mid(equals + 1).trimmed();
        if (given.size() >= 2 && given.startsWith(u'[') && given.endsWith(u']')) {
            value = given.mid(1, given.size() - 2);
            return true;
        }
    }
    int type = 0;
    const QString system = SystemValue(name, type);
    if (!system.isEmpty()) {
        value = system;
        return true;
    }
    // Without a macro prompt, or when the prompt returns nothing, the macro stays unresolved.
    if (!prompts.AskMacro)
        return false;
    const std::optional<QString> typed =
        prompts.AskMacro(QStringLiteral("<<") + name + QStringLiteral(">> :"));
    if (!typed)
        return false;
    value = *typed;
    return true;
}

QString ExpandQueryMacros(const QString &sql, const QStringList &arguments,
                          const QueryPrompts &prompts)
{
    QString result = sql;
    for (const QString &token : SqlMacroTokens(sql)) {
        // Two characters are cut from each end, so "<<REGION>>" gives "REGION"; tokens of four
        // characters or fewer hold no name. Every occurrence is replaced, case ignored.
        if (token.size() <= 4)
            continue;
        QString value;
        if (QueryMacroValue(arguments, token.mid(2, token.size() - 4), value, prompts))
            result.replace(token, value, Qt::CaseInsensitive);
    }
    return result;
}

bool ApplyQueryParameters(RecordSet &recordSet, const TkzParamList &parameters,
                          const QStringList &arguments, const QueryPrompts &prompts,
                          const QString &dialogCaption)
{
    const QString sql = recordSet.SQL().trimmed();
    const QStringList names = SqlParamNames(sql);
    const bool ado = recordSet.Engine() == RecordSetEngine::ADO;
    // n counts from 1 because it appears in the prompt caption.
    for (int n = 1; n <= names.size(); ++n) {
        const QString &name = names[n - 1];
        RecordSetParam &p = recordSet.ParamByName(name);
        int type = 0;
        QString value;
        // The text "NULL" clears the parameter instead of setting it.
        if (QueryParamValue(arguments, name.toUpper(), type, value)) {
            SetAll(recordSet, name, type,
                   value == QLatin1String("NULL") ? std::nullopt : std::optional(value));
            continue;
        }
        ParamPromptData prompt;
        const int index = parameters.IndexOf(name);
        const bool fromList = index >= 0;
        bool ask = true;
        if (fromList) {
            const TkzParam *item = parameters[index];
            // A listed parameter takes its stored type and value first; its ValuePrompt flag
            // decides whether the user is still asked.
            SetAll(recordSet, name, item->DataType(),
                   item->IsNull() ? std::nullopt : std::optional(item->Value()));
            ask = item->ValuePrompt();
            prompt.PromptText = item->PromptText();
        }
        if (!ask)
            continue;
        // With no prompt callback, a parameter that needs asking stops the run with an FscError
        // naming the switch to use.
        if (!prompts.AskParameter)
            throw FscError(QStringLiteral("A value for the query parameter %1 is needed; give it "
                                          "with /queryparam_%1=[type][value]")
                               .arg(name));
        prompt.Caption = dialogCaption + QStringLiteral(" (") + QString::number(n) +
                         QStringLiteral("): ") + name;
        // Even-numbered prompts are marked Shifted.
        prompt.Shifted = n % 2 == 0;
        const int commentType = ParamCommentType(sql, name);
        // A comment type counts only for parameters missing from the list; otherwise the
        // parameter's current type is offered if it is a prompt type, else 0.
        prompt.DataType = !fromList && IsPromptType(commentType) ? commentType
                          : IsPromptType(p.DataType)             ? int(p.DataType)
                                                                 : 0;
        prompt.IsNull = fromList && p.IsNull();
        // p was just set from the list, so the prompt shows the stored value.
        prompt.Value = ParamText(p);
        // A refused prompt returns false at once; parameters already set stay as they are.
        if (!prompts.AskParameter(prompt))
            return false;
        // A type still 0 after the prompt is stored as 5.
        SetAll(recordSet, name, prompt.DataType == 0 ? 5 : prompt.DataType,
               prompt.IsNull ? std::nullopt : std::optional(prompt.Value));
    }
    // Removal runs backwards so the indexes still to visit stay valid.
    if (!ado)
        for (int i = recordSet.ParamCount() - 1; i >= 0; --i)
            if (!names.contains(recordSet.Param(i).Name, Qt::CaseInsensitive))
                recordSet.RemoveParam(i);
    return true;
}
