/*
 * Gives the non-virtual parts shared by every record set: the text of a held value, stamps for
 * field rebuilds, and name lookups built on the engines' FindField, ParamCount and Param. An
 * unknown name in FieldByName or ParamByName throws RecordSetError.
 */
#include "platform/recordset.h"

#include "platform/number_text.h"

#include <atomic>

using namespace Qt::StringLiterals;

QString HeldValueText(const HeldValue &value)
{
    switch (value.Held) {
    case HeldValue::Form::Integer:
        return IntegerText(value.Integer);
    case HeldValue::Form::Double:
        return DoubleText(value.Number);
    case HeldValue::Form::Latin1Text:
        // An empty text is returned as u"", so it stays distinct from the null QString returned
        // for Null and Unknown.
        if (value.Length == 0)
            return u""_s;
        return QString::fromLatin1(value.Latin1, value.Length);
    case HeldValue::Form::Utf16Text:
        if (value.Length == 0)
            return u""_s;
        return QString(reinterpret_cast<const QChar *>(value.Utf16), value.Length);
    case HeldValue::Form::Null:
    case HeldValue::Form::Unknown:
        break;
    }
    return QString();
}

quint64 RecordSet::NextFieldsStamp()
{
    // One counter is shared by all record sets, and increments start from 1, so no stamp is 0 and
    // no two calls return the same stamp.
    static std::atomic<quint64> last{0};
    return ++last;
}

RecordField &RecordSet::FieldByName(const QString &name)
{
    if (RecordField *field = FindField(name))
        return *field;
    throw RecordSetError(QStringLiteral("Field '%1' not found").arg(name));
}

RecordSetParam *RecordSet::FindParam(const QString &name, Qt::CaseSensitivity cs)
{
    // A linear scan that returns the first match, which matters for the ADO kind where several
    // parameters share a name.
    for (int i = 0; i < ParamCount(); ++i) {
        RecordSetParam &param = Param(i);
        if (param.Name.compare(name, cs) == 0)
            return &param;
    }
    return nullptr;
}

RecordSetParam &RecordSet::ParamByName(const QString &name)
{
    if (RecordSetParam *param = FindParam(name))
        return *param;
    throw RecordSetError(QStringLiteral("Parameter '%1' not found").arg(name));
}
