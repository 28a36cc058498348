#pragma once

// The library's own helpers, shared by the groups of built-in functions.

#include "expr/function_library.h"

#include <QString>
#include <optional>
#include <span>

namespace Functions {

// One pair of enclosing single quotes removed, when there is one.
QString Dequote(const QString &text);
// Enclosed in single quotes unless it already is.
QString Quote(const QString &text);
// Inner quotes doubled (enclosing ones kept), then quoted.
QString EscapeAndQuote(const QString &text);

// A whole number written in the language's form; nullopt otherwise.
std::optional<qint64> ParseInteger(const QString &text);

using Handler = expr::FunctionResult (*)(expr::EvaluationContext &, const expr::FunctionCall &);
struct Entry
{
    const char *Name;
    Handler Call;
};

// The groups of the library, each a table of names and handlers.
std::span<const Entry> TextFunctions();
std::span<const Entry> MathFunctions();
std::span<const Entry> DateFunctions();
std::span<const Entry> DataFunctions();
std::span<const Entry> FileFunctions();

// Shorthands for the handlers.
inline expr::FunctionResult Value(QString text, int kind)
{
    return expr::FunctionResult::Of(std::move(text), kind);
}
inline expr::FunctionResult Fails()
{
    return expr::FunctionResult::Unevaluated();
}

} // namespace Functions
