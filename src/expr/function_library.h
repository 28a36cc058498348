#pragma once

// The seam between the expression evaluator and the library of built-in
// functions and system variables.
//
// The evaluator owns tokenizing, substitution, the pass loop, operators and
// the argument collector. When the substitution step meets an identifier it
// asks SystemVariableValue(); when the reducer meets a function name followed
// by "(" it collects the arguments and asks CallLibraryFunction(). Both are
// declared here and defined by the function library; the evaluator never
// names a single function itself beyond the fixed word lists it needs to
// scan the text.
//
// Rules both sides keep:
// - Texts are the evaluator's texts: strings keep their enclosing single
//   quotes and doubled inner quotes; numbers use "." as decimal separator and
//   print with at most 15 significant digits (FormatNumber below).
// - Kinds are the token kinds: 1 identifier/Boolean word, 2 string,
//   3 integer, 4 float, 5 wide string.
// - A function that cannot be evaluated returns an Unevaluated outcome; it
//   never throws for that. Throw ExpressionFailure only where the failure must
//   leave the whole evaluation (e.g. ORDINALNUMBER of a non-integer): the
//   evaluator then raises it with the asking object's name, ":" and a line
//   break in front, exactly like a failed substitution.
// - PAGECOUNT while formatting yields PageCountPlaceholder with kind 1; the
//   evaluator notices the word PAGECOUNT itself and applies the placeholder
//   rules (no reduction in that pass, "{{{...}}}" wrapping of embedded
//   expressions). The library only returns the value.

#include "platform/errors.h"

#include <QString>
#include <QStringList>
#include <optional>

class TROZedazi;
class TKZPrintable;
class RecordField;

namespace expr {

// Token kinds of the evaluator's values (the tokenizer's kinds reused).
enum ValueKind : int
{
    kindSymbol = 1,
    kindString = 2,
    kindInteger = 3,
    kindFloat = 4,
    kindWideString = 5,
};

// Stands in for the page count until formatting knows it; the formatter
// replaces it and evaluates such texts again.
inline const QString PageCountPlaceholder = QStringLiteral("M4SRC67V09ML2AQ@12T");

// Separates the arguments of multi-argument functions in collected texts.
inline const QString ParamBreak = QStringLiteral("<ParamBreak>");

struct ExprValue
{
    QString Text;
    int Kind = kindString;
};

// Who asks, and at which calculation level. One context lives for one
// ExpressionValue call and is shared by everything evaluated inside it
// (embedded expressions, arguments), so a change made by GROUPNUMBER to
// CalcType holds for the rest of that evaluation.
struct EvaluationContext
{
    TROZedazi *Report = nullptr;
    // 0 report, 1 page, 2 group, 3 subgroup 1, 4 subgroup 2; selects the
    // record counters and the aggregate collection.
    int CalcType = 0;
    // The asking printable object (band or object), or null when the report
    // itself or nobody asks.
    TKZPrintable *Object = nullptr;
    bool AskedByReport = false;
};

// How the evaluator prepared the arguments of a call, decided by the
// function's name from the fixed lists of the language.
enum class ArgumentStyle
{
    // One argument: the whole collected text evaluated once (empty when that
    // evaluation failed).
    Single,
    // POS, POWER, ADDDATETIME, COMPAREDATETIME, DATETIMEDIFF, FORMATDATETIME,
    // NVL, NUMTOWORDS, SUBSTRCOUNT, CONCAT, SUBSTR, IIF, REPLACE: split at the
    // outer commas, each argument evaluated on its own (one whose evaluation
    // failed stays as collected).
    Separate,
    // The conditional aggregates: split at the outer commas, not evaluated.
    Raw,
};

// What a call may keep between evaluations of the same text; the evaluator
// keeps it with the text's plan, the library fills it.
struct CallMemory
{
    // A field argument as found on a record set: it holds while the record
    // set's fields stamp and the argument stay the same.
    quint64 FieldsStamp = 0;
    QString FieldArgument;
    RecordField *Field = nullptr;
};

struct FunctionCall
{
    // The function's name as written (names are compared exactly, in
    // capitals).
    QString Name;
    ArgumentStyle Style = ArgumentStyle::Single;
    // The collected text before evaluation: tokens between "(" and the
    // matching ")" joined without blanks, strings after the first token
    // quoted, outer commas replaced by ParamBreak for Separate and Raw.
    QString Collected;
    // Collected split at ParamBreak (one entry for Single); never empty, an
    // empty argument list gives one empty entry.
    QStringList RawArguments;
    // What the function works on: for Single one entry, the evaluated text;
    // for Separate one evaluated text per argument; for Raw the same as
    // RawArguments.
    QStringList Arguments;
    // Kept with the text when the call stands in a planned text; may be null.
    CallMemory *Memory = nullptr;
};

enum class FunctionOutcome
{
    // Result holds the value that replaces the whole call.
    Value,
    // The call cannot be evaluated: the name stays in the text and its
    // arguments stay to be copied and reduced like any other tokens.
    Unevaluated,
    // The name stays in the text but its arguments are consumed (an
    // aggregate without a matching accumulator).
    UnevaluatedArgumentsConsumed,
};

struct FunctionResult
{
    FunctionOutcome Outcome = FunctionOutcome::Unevaluated;
    ExprValue Result;

    static FunctionResult Of(QString text, int kind)
    {
        return {FunctionOutcome::Value, {std::move(text), kind}};
    }
    static FunctionResult Unevaluated() { return {}; }
    static FunctionResult NameOnly() { return {FunctionOutcome::UnevaluatedArgumentsConsumed, {}}; }
};

// A failure that must leave the evaluation; its message is the plain failure
// text, the evaluator adds the object's name.
class ExpressionFailure : public FscError
{
public:
    using FscError::FscError;
};

// Defined by the function library. Called for every identifier that the
// substitution step meets which is neither a function name nor an operator
// word (so also for True, False and unknown words: return nullopt quickly).
// May change context.CalcType (GROUPNUMBER).
std::optional<ExprValue> SystemVariableValue(EvaluationContext &context, const QString &name);

// Defined by the function library. Called for a function name followed by
// "(" after its arguments were collected.
FunctionResult CallLibraryFunction(EvaluationContext &context, const FunctionCall &call);

// The library's handler of a name, found once and kept with a text's plan;
// null for names the library does not know (their calls stay unevaluated).
using LibraryFunction = FunctionResult (*)(EvaluationContext &, const FunctionCall &);
LibraryFunction FindLibraryFunction(const QString &name);

// Number text as the language prints it: "." as separator, at most 15
// significant digits without trailing zeros ("3", "0.5", "0.3" for
// 0.1 + 0.2, "1e+21"). Defined by the evaluator.
QString FormatNumber(double value);

// Reads a number in the language's format ("." separator, optional sign and
// exponent, surrounding blanks allowed); nullopt when the text is not wholly
// a number. Defined by the evaluator.
std::optional<double> ParseNumber(const QString &text);

} // namespace expr
