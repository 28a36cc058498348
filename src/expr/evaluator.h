#pragma once

// The expression evaluator: a rewriting engine over token lists. Each pass
// substitutes system variables, then replaces every function call, operator
// and parenthesis whose operands are plain values by the resulting value, and
// writes the tokens back into a text; passes repeat until the text stops
// changing. Texts that cannot be reduced come out as their tokens joined by
// blanks, and calls that cannot be evaluated stay in the text.

#include "expr/function_library.h"

#include <QHash>
#include <QString>
#include <QVarLengthArray>
#include <functional>
#include <optional>
#include <vector>

class TKZComponent;

namespace expr {

struct TextPlan;
struct CallPlan;
struct ArgumentShortcut;

// What the expression language puts before a failure: the name of the object
// whose text failed, so the user can find it in the template.
QString FailurePrefix(const TROZedazi &report, const TKZComponent *component);

// Tells the asking report of a failure that the evaluation got past (an
// argument left as it was or blank, an aggregate of no field), for its warnings.
void NoteGotPast(const EvaluationContext &context, const QString &message);

struct Entry
{
    QString Text;
    int Kind = 0;
    // What a freshly scanned identifier is (WordFlag bits), found once when
    // the text is tokenized; 0 for values made while evaluating.
    unsigned Word = 0;
};
using Entries = std::vector<Entry>;

class ExpressionEvaluator
{
public:
    using VariableHook =
        std::function<std::optional<ExprValue>(EvaluationContext &, const QString &)>;
    using FunctionHook = std::function<FunctionResult(EvaluationContext &, const FunctionCall &)>;
    struct Library
    {
        VariableHook Variable;
        FunctionHook Call;
    };

    // Uses the built-in function library.
    explicit ExpressionEvaluator(EvaluationContext &context);
    ExpressionEvaluator(EvaluationContext &context, Library library);

    // The user's decimal separator: a result that is a number gets it in
    // place of ".". Evaluation itself always uses ".".
    void SetDecimalSeparator(const QString &separator) { m_separator = separator; }
    const QString &DecimalSeparator() const { return m_separator; }

    // The value of a whole expression, embedded "<<<...>>>" expressions
    // included. Throws ExpressionFailure (unprefixed) when a variable cannot
    // be substituted or a function must fail the whole evaluation.
    QString ExpressionValue(const QString &expression);

    // The pass loop on a text that is not a whole expression (an argument or
    // an embedded expression).
    QString EvaluateText(const QString &text);

    // A condition's value as a number: empty 0, "true" 1, "false" 0 (any
    // case), otherwise the number written with the given decimal separator;
    // nullopt when it is none of these.
    static std::optional<double> ConditionNumber(const QString &value, const QString &separator);

private:
    struct TextResult
    {
        QString Text;
        bool Literal = false;
    };
    struct PassFlags
    {
        int RecordDependent = 0;
        bool PlaceholderSeen = false;
        bool HoldsPageCount() const { return PlaceholderSeen && RecordDependent == 0; }
    };

    TextResult EvaluateText(const QString &text, bool whole);
    static TextResult SingleValue(const Entry &only, const QString &current, const QString &text,
                                  bool whole);
    Entries Substitute(const Entries &tokens, PassFlags &flags);
    const Entries &Substitute(const TextPlan &plan, PassFlags &flags, Entries &own);
    // A plan, when given, is the one whose substituted list is the input.
    Entries ReducePass(const Entries &input, const PassFlags &flags, const TextPlan *plan);
    size_t Reduce(const Entries &in, size_t i, Entries &out, const TextPlan *plan);
    size_t ReduceOperator(const Entries &in, size_t i, Entries &out);
    size_t CallFunction(const Entries &in, size_t i, Entries &out, const TextPlan *plan);
    QString EvaluateArgument(const QString &argument, const ArgumentShortcut *shortcut);
    FunctionResult CallThrough(const CallPlan *known, FunctionCall &call);
    static QStringList ArgumentList(const CallPlan *known,
                                    const QVarLengthArray<QString, 4> &arguments);
    bool TryParenthesis(const Entry &value, const Entries &in, size_t &next, Entries &out) const;

    struct Memo
    {
        QString Text;
        int CalcType = 0;
        std::optional<QString> Failure;
    };
    TextResult EvaluateTextOnce(const QString &text, bool whole);

    EvaluationContext &m_context;
    Library m_library;
    // Calls go straight to the built-in library's handlers kept in the plans.
    bool m_builtInLibrary = false;
    QString m_separator = QStringLiteral(".");
    int m_depth = 0;
    qint64 m_work = 0;
    // Arguments and embedded expressions already evaluated in this call: a
    // call that stays unevaluated has its arguments reduced again as plain
    // tokens, which without this would redo nested calls over and over.
    QHash<QString, Memo> m_memo;
    qsizetype m_memoSize = 0;
    // The token count of the whole expression, known from its first pass.
    std::optional<int> m_wholeTokenCount;
};

} // namespace expr
