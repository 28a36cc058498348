/*
 * Empty data and file function tables, and a system-variable lookup that finds nothing, so none of
 * these names resolve.
 */
#include "expr/functions.h"

namespace Functions {
std::span<const Entry> DataFunctions()
{
    return {};
}
std::span<const Entry> FileFunctions()
{
    return {};
}
} // namespace Functions

namespace expr {
std::optional<ExprValue> SystemVariableValue(EvaluationContext &, const QString &)
{
    return std::nullopt;
}
} // namespace expr
