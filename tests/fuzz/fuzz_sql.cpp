// Feeds arbitrary statements to the SQL tokenizer and the helpers built on it:
// comments, ORDER BY, parameter names and replacement, macros and the
// parameter-type comments. The first byte picks the database kind; the rest,
// as bytes, goes through FromBytes. Tokenizer errors are expected; anything
// else is a finding.
#include "data/dbkinds.h"
#include "data/query_params.h"
#include "data/query_params_values.h"
#include "data/sql_parser.h"
#include "platform/errors.h"

#include <QByteArray>
#include <cstddef>
#include <cstdint>

namespace {

void Tokenize(const QByteArray &bytes, TDBDrv drv)
{
    TKZSQLParser parser = TKZSQLParser::FromBytes(bytes, drv);
    for (int guard = 0; parser.Token() != tokenEnd && guard < 100000; ++guard) {
        parser.TokenString();
        parser.TokenBlanks();
        parser.LinePos();
        try {
            if (parser.Token() == tokenInteger)
                parser.TokenInt();
            else if (parser.Token() == tokenFloat)
                parser.TokenFloat();
        } catch (const FscError &) {
        }
        parser.NextToken();
    }
}

void Helpers(const QString &sql, TDBDrv drv)
{
    QStringList tokens;
    SqlTokens(sql, drv, 0, tokens, true, true, false);
    StripComments(sql, drv);
    RemoveOrderBy(sql, drv);
    ReplaceOrderBy(sql, QStringLiteral("Name DESC"));
    IsSelectStatement(sql);
    const QStringList names = SqlParamNames(sql, drv);
    for (const QString &name : names.mid(0, 8))
        ParamCommentType(sql, name);
    ReplaceSqlParams(sql, [](const QString &name) { return QStringLiteral("'%1'").arg(name); });
    SqlMacroTokens(sql, drv);
    QueryPrompts prompts;
    prompts.AskParameter = [](ParamPromptData &) { return false; };
    prompts.AskMacro = [](const QString &) -> std::optional<QString> {
        return QStringLiteral("M");
    };
    ExpandQueryMacros(sql, {QStringLiteral("/querymacro_Region=North")}, prompts);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const auto drv = static_cast<TDBDrv>(data[0] % (ddFB + 1));
    const QByteArray bytes(reinterpret_cast<const char *>(data + 1),
                           static_cast<qsizetype>(size - 1));
    try {
        Tokenize(bytes, drv);
    } catch (const FscError &) {
    }
    try {
        Helpers(QString::fromUtf8(bytes), drv);
    } catch (const FscError &) {
    }
    return 0;
}
