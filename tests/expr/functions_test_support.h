#pragma once

#include "expr/function_library.h"

#include <QStringList>
#include <ostream>

// Readable QString values in test failures.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

// Calls a library function the way the evaluator does: arguments already
// evaluated (Separate style) or the one evaluated argument (Single style).
inline expr::FunctionResult CallFunction(const QString &name, const QStringList &arguments,
                                         expr::EvaluationContext context = {})
{
    expr::FunctionCall call;
    call.Name = name;
    call.Style = arguments.size() > 1 ? expr::ArgumentStyle::Separate : expr::ArgumentStyle::Single;
    call.RawArguments = arguments.isEmpty() ? QStringList{QString()} : arguments;
    call.Arguments = call.RawArguments;
    call.Collected = call.RawArguments.join(expr::ParamBreak);
    return expr::CallLibraryFunction(context, call);
}

// "text/kind" of a value, or "<unevaluated>" / "<name only>".
inline QString Outcome(const expr::FunctionResult &result)
{
    switch (result.Outcome) {
    case expr::FunctionOutcome::Value:
        return result.Result.Text + u'/' + QString::number(result.Result.Kind);
    case expr::FunctionOutcome::Unevaluated:
        return QStringLiteral("<unevaluated>");
    case expr::FunctionOutcome::UnevaluatedArgumentsConsumed:
        return QStringLiteral("<name only>");
    }
    return {};
}
