// Stand-in library until the built-in functions and system variables land:
// no variable is known and every call stays unevaluated in the text.
#include "expr/function_library.h"

namespace expr {

std::optional<ExprValue> SystemVariableValue(EvaluationContext &, const QString &)
{
    return std::nullopt;
}

FunctionResult CallLibraryFunction(EvaluationContext &, const FunctionCall &)
{
    return FunctionResult::Unevaluated();
}

} // namespace expr
