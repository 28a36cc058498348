#pragma once

#include <QString>

class RecordField;

// A record-set field found by its name, to be used again for as long as the
// record set's fields stamp (RecordSet::FieldsStamp) and the name stay: a
// report asks for the same field on every record.
struct FoundField
{
    quint64 FieldsStamp = 0;
    QString Name;
    RecordField *Field = nullptr;
};
