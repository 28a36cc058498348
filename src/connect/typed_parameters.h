#pragma once

#include "platform/recordset.h"

#include <QVariant>

// Query parameter values arrive as text: from the command line, the prompt or
// the template's list. Each is bound as its type, read with the program's
// formats as the parameter prompt writes them (the short date format, the
// decimal separator), the ISO forms of dates and times and "." numbers
// accepted as well. Types without a reading of their own stay text.
enum class ParameterTarget
{
    Typed,
    // SQLite has no date type: dates and times go as the ISO text that its
    // date functions compare correctly.
    SQLite
};

// The value to bind; a null parameter gives a null value. Throws FscError
// naming the parameter and the value when the text does not read as its type.
QVariant TypedParameterValue(const RecordSetParam &param, ParameterTarget target);

// Reads every parameter of the record set, so that a bad value fails before
// any query runs.
void CheckParameterValues(RecordSet &recordSet);
