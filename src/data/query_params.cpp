#include "data/query_params.h"

#include "data/sql_parser.h"
#include "model/engine_state.h"
#include "model/trozedazi.h"

#include <QRegularExpression>

int ParamTypeFromName(const QString &typeName)
{
    static const char *const names[] = {
        "string",     "smallint", "integer",     "word",      "boolean",   "float",
        "currency",   "bcd",      "date",        "time",      "datetime",  "bytes",
        "varbytes",   "autoinc",  "blob",        "memo",      "graphic",   "fmtmemo",
        "paradoxole", "dbaseole", "typedbinary", nullptr,     "fixedchar", "widestring",
        "largeint",   "adt",      "array",       "reference", "dataset",   "orablob",
        "oraclob",    "variant",  "interface",   "idispatch", "guid",      "timestamp",
        "fmtbcd"};
    const QString wanted = typeName.trimmed();
    // Codes are positions plus one, so "string" is 1; the null entry takes position 22, so later
    // names keep their codes, such as "fixedchar" at 23.
    for (int i = 0; i < int(std::size(names)); ++i)
        if (names[i] && wanted.compare(QLatin1String(names[i]), Qt::CaseInsensitive) == 0)
            return i + 1;
    return 0;
}

int ParamCommentType(const QString &sql, const QString &name)
{
    // The parameter itself, not a longer one that starts with the same name.
    static const QRegularExpression comment(QStringLiteral("^\\s*/\\*\\s*paramtype=(.*?)\\*/"),
                                            QRegularExpression::CaseInsensitiveOption |
                                                QRegularExpression::DotMatchesEverythingOption);
    const QString token = u':' + name;
    for (qsizetype at = sql.indexOf(token); at >= 0; at = sql.indexOf(token, at + 1)) {
        const qsizetype end = at + token.size();
        if (end < sql.size() && (sql[end].isLetterOrNumber() || sql[end] == u'_'))
            continue;
        const QRegularExpressionMatch match = comment.match(sql.mid(end));
        return match.hasMatch() ? ParamTypeFromName(match.captured(1)) : 0;
    }
    return 0;
}

void TROZedazi::UpdateParams()
{
    // Nothing changes while loading.
    if (LoadContext().Loading)
        return;
    if (!IsSelectStatement(DSName())) {
        Parameters().Clear();
        return;
    }
    const QStringList names = SqlParamNames(DSName());
    // Deleting backwards keeps the indexes still to visit valid; parameters still named in the SQL
    // keep their settings.
    for (int i = Parameters().Count() - 1; i >= 0; --i)
        if (!names.contains(Parameters()[i]->Name(), Qt::CaseInsensitive))
            Parameters().Delete(i);
    for (const QString &name : names)
        if (Parameters().IndexOf(name) < 0)
            Parameters().AddItem(name, QString(), QStringLiteral("0"), false, true,
                                 ParamCommentType(DSName(), name));
}
