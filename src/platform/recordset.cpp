#include "platform/recordset.h"

#include <atomic>

quint64 RecordSet::NextFieldsStamp()
{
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
