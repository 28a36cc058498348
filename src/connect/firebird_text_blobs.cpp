/*
 * Turns Firebird text BLOBs back into text. FirebirdTextBlobColumns marks which columns of an
 * executed query are text BLOBs by asking the system catalog once per source table,
 * FirebirdCharacterSet maps the connection's LC_CTYPE option to a converter name, and
 * FirebirdBlobText decodes one value with that name. The flags depend only on the query's record,
 * so they hold for every row it returns.
 */
#include "connect/firebird_text_blobs.h"

#include "platform/codepage.h"

#include <QSqlField>
#include <QSqlRecord>
#include <QStringDecoder>
#include <map>
#include <set>

namespace {

// RDB$FIELD_TYPE 261 is a BLOB; sub-type 1 is text.
const QString TextBlobFieldsQuery = QStringLiteral(
    "select trim(rf.rdb$field_name) from rdb$relation_fields rf "
    "join rdb$fields f on f.rdb$field_name = rf.rdb$field_source "
    "where rf.rdb$relation_name = ? and f.rdb$field_type = 261 and f.rdb$field_sub_type = 1");

// A failed prepare or exec gives an empty set, so that table's BLOBs stay bytes; names come back
// trimmed by the query and are upper-cased here to match the lookup below.
std::set<QString> TextBlobFieldsOf(const QSqlDatabase &db, const QString &relation)
{
    std::set<QString> fields;
    QSqlQuery catalog(db);
    catalog.setForwardOnly(true);
    if (!catalog.prepare(TextBlobFieldsQuery))
        return fields;
    catalog.addBindValue(relation);
    if (!catalog.exec())
        return fields;
    while (catalog.next())
        fields.insert(catalog.value(0).toString().toUpper());
    return fields;
}

} // namespace

std::vector<bool> FirebirdTextBlobColumns(const QSqlQuery &query, const QSqlDatabase &db)
{
    const QSqlRecord record = query.record();
    std::vector<bool> columns(static_cast<size_t>(record.count()), false);
    // Caches each table's text BLOB names, so a table with several BLOB columns is looked up in
    // the catalog once.
    std::map<QString, std::set<QString>> byRelation;
    for (int i = 0; i < record.count(); ++i) {
        const QSqlField field = record.field(i);
        const QString relation = field.tableName().trimmed();
        // Only byte-typed columns with a known source table can be text BLOBs; every other column
        // stays false.
        if (field.metaType().id() != QMetaType::QByteArray || relation.isEmpty())
            continue;
        auto found = byRelation.find(relation);
        if (found == byRelation.end())
            found = byRelation.emplace(relation, TextBlobFieldsOf(db, relation)).first;
        // Both sides are trimmed and upper-cased, so a field "notes" matches a catalog entry
        // "NOTES".
        columns[static_cast<size_t>(i)] = found->second.count(field.name().trimmed().toUpper()) > 0;
    }
    return columns;
}

QString FirebirdCharacterSet(const QString &connectOptions)
{
    QString name = QStringLiteral("UTF8");
    // A later LC_CTYPE option overrides an earlier one; without any, UTF8 stands.
    for (const QString &option : connectOptions.split(u';', Qt::SkipEmptyParts)) {
        const qsizetype equals = option.indexOf(u'=');
        if (equals > 0 && option.left(equals).trimmed().compare(QLatin1String("ISC_DPB_LC_CTYPE"),
                                                                Qt::CaseInsensitive) == 0)
            name = option.mid(equals + 1).trimmed().toUpper();
    }
    if (name == QLatin1String("UTF8") || name == QLatin1String("UNICODE_FSS"))
        return QStringLiteral("UTF-8");
    // WIN1251 passes "1251" and DOS866 "866" on, ISO8859_5 becomes "ISO-8859-5" and KOI8R
    // "KOI8-R", before NormalizeCodePageName.
    if (name.startsWith(QLatin1String("WIN")))
        return NormalizeCodePageName(name.mid(3));
    if (name.startsWith(QLatin1String("DOS")))
        return NormalizeCodePageName(name.mid(3));
    if (name.startsWith(QLatin1String("ISO8859_")))
        return NormalizeCodePageName(QStringLiteral("ISO-8859-") + name.mid(8));
    if (name.startsWith(QLatin1String("KOI8")))
        return NormalizeCodePageName(QStringLiteral("KOI8-") + name.mid(4));
    // NONE and OCTETS hand the bytes over as they were stored.
    return LegacyCodePage();
}

QVariant FirebirdBlobText(const QVariant &bytes, const QString &characterSet)
{
    // Null values and anything that is not bytes come back unchanged, so text the driver already
    // decoded passes through.
    if (bytes.isNull() || bytes.typeId() != QMetaType::QByteArray)
        return bytes;
    const QString name = characterSet.isEmpty() ? LegacyCodePage() : characterSet;
    return DecodeCodePage(bytes.toByteArray(), name);
}
