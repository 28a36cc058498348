// The dispatch of built-in function calls to the library's groups.
#include "expr/functions.h"

#include <QHash>

namespace Functions {

// Only a pair at both ends is removed, and only one pair: "'a'" gives "a", "''x''" gives "'x'",
// and a lone "'" stays as it is because the size check keeps one character from serving as both
// quotes.
QString Dequote(const QString &text)
{
    if (text.size() >= 2 && text.startsWith(u'\'') && text.endsWith(u'\''))
        return text.mid(1, text.size() - 2);
    return text;
}

QString Quote(const QString &text)
{
    // The same test as Dequote, so "''" already counts as quoted and is returned unchanged.
    if (text.size() >= 2 && text.startsWith(u'\'') && text.endsWith(u'\''))
        return text;
    return u'\'' + text + u'\'';
}

QString EscapeAndQuote(const QString &text)
{
    // Stripping the outer pair first keeps it from being doubled: "'it's'" becomes "it's", then
    // "it''s", then "'it''s'".
    QString inner = Dequote(text);
    inner.replace(QStringLiteral("'"), QStringLiteral("''"));
    return u'\'' + inner + u'\'';
}

std::optional<qint64> ParseInteger(const QString &text)
{
    bool ok = false;
    // Blanks around the number are allowed; decimals, exponents, empty text and values beyond
    // qint64 all fail the conversion.
    const qint64 value = text.trimmed().toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return value;
}

namespace {

QHash<QString, Handler> BuildTable()
{
    QHash<QString, Handler> table;
    for (auto group :
         {TextFunctions(), MathFunctions(), DateFunctions(), DataFunctions(), FileFunctions()}) {
        for (const Entry &entry : group)
            table.insert(QString::fromLatin1(entry.Name), entry.Call);
    }
    return table;
}

} // namespace
} // namespace Functions

namespace expr {

LibraryFunction FindLibraryFunction(const QString &name)
{
    // Built once, on the first lookup; names match exactly, so a lower-case name finds nothing and
    // yields null.
    static const QHash<QString, Functions::Handler> table = Functions::BuildTable();
    return table.value(name, nullptr);
}

FunctionResult CallLibraryFunction(EvaluationContext &context, const FunctionCall &call)
{
    const LibraryFunction handler = FindLibraryFunction(call.Name);
    return handler ? handler(context, call) : FunctionResult::Unevaluated();
}

} // namespace expr
