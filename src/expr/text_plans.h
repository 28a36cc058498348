#pragma once

// What the evaluator can work out from an expression text alone, kept per
// text so that evaluating the same text for every record does not redo it:
// the token list, the classification of its words, the list as it stands
// when none of its names is a variable, and for each call in that list the
// collected arguments and how each argument evaluates when it is one value
// or one name.

#include "expr/evaluator.h"

#include <QStringList>
#include <functional>
#include <memory>

namespace expr {

// What a scanned identifier is, found once when a text is tokenized.
enum WordFlag : unsigned
{
    wordFunction = 1,
    wordOperator = 2,
    wordConditionalAggregate = 4,
    wordRecordDependent = 8,
    // Set on every scanned identifier: the bits above are known for it.
    wordScanned = 16,
};

bool IsFunctionName(const QString &word);
// For a scanned identifier from its flags, otherwise from the word list.
bool NamesFunction(const Entry &e);
bool IsOperatorWord(const QString &word);
bool IsConditionalAggregate(const QString &word);
ArgumentStyle StyleOf(const QString &name);

inline bool IsNumber(const Entry &e)
{
    return e.Kind == kindInteger || e.Kind == kindFloat;
}

inline bool IsString(const Entry &e)
{
    return e.Kind == kindString || e.Kind == kindWideString;
}

bool IsTrueText(const QString &t);
bool IsBoolText(const QString &t);
bool IsQuoted(const QString &t);

// How an argument text evaluates when it is a single token: a value (a
// quoted text, a number, a function or operator word) is itself, a name is
// the variable's value or else the name. Other texts go through the passes.
struct ArgumentShortcut
{
    enum class Kind
    {
        None,
        Value,
        Name
    };
    Kind What = Kind::None;
    QString Text;
};

// A call's arguments as the collector gathers them from a token list; they
// depend on the list alone.
struct CollectedCall
{
    size_t Next = 0;
    // Token visits the collector counts towards the evaluation's work.
    qint64 Work = 0;
    QString Collected;
    QStringList RawArguments;
};

struct CallPlan : CollectedCall
{
    bool Known = false;
    ArgumentStyle Style = ArgumentStyle::Single;
    // One per raw argument for separate arguments, one for the whole
    // collected text otherwise; empty for unevaluated arguments.
    std::vector<ArgumentShortcut> Shortcuts;
    // Found on the first call through the built-in library.
    mutable bool FunctionLooked = false;
    mutable LibraryFunction Function = nullptr;
    mutable CallMemory Memory;
    // The arguments of the last evaluation, handed out again while they stay.
    mutable QStringList LastArguments;
};

struct TextPlan
{
    Entries Tokens;
    int Uses = 0;
    // The parts below are worked out on the second use: most texts that are
    // seen once are intermediate results of a single evaluation.
    bool Derived = false;
    // Tokens that the substitution step asks the variable hook about.
    std::vector<size_t> Names;
    // The substituted list when every such name is no variable.
    Entries Substituted;
    int RecordDependent = 0;
    // By position in Substituted; Known for every function call.
    std::vector<CallPlan> Calls;
};

// The token list of a text. The plan of a cached text is handed out as
// well, so that it stays alive while the evaluation of its text goes on;
// plain texts (numbers and operators) and long texts have none and their
// list is built into scratch.
const Entries &TokensOf(const QString &text, Entries &scratch,
                        std::shared_ptr<TextPlan> *plan = nullptr);

int TokenCountOf(const QString &text);

// Whether the entries, joined by blanks into a text of the given length,
// read back as exactly these entries: a pass that ends with plain numbers
// and operators can hand its list to the next pass as it is.
bool SplitsBackTheSame(const Entries &entries, qsizetype joinedLength);

// The substitution step over a token list: each identifier that is neither
// a function nor an operator word, outside a conditional aggregate's
// condition, is replaced by what ask gives for it, or becomes a text.
using AskVariable = std::function<std::optional<ExprValue>(size_t index, const Entry &token)>;
Entries SubstituteTokens(const Entries &tokens, int &recordDependent, const AskVariable &ask);

// Gathers the arguments of the call whose name stands at in[i]: the tokens
// between the "(" and its matching ")", joined without blanks, strings after
// the first token quoted, outer commas replaced by ParamBreak when the style
// splits at them.
CollectedCall CollectArguments(const Entries &in, size_t i, ArgumentStyle style);

} // namespace expr
