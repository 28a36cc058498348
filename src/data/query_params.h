#pragma once

#include <QString>

// The field type code of a parameter-comment type name ("integer" gives 3,
// "fmtbcd" 37); 0 for an unknown name.
int ParamTypeFromName(const QString &typeName);

// The type given by the comment "/* paramtype=NAME */" right after the
// parameter Name (without ":") in SQL; 0 when there is none.
int ParamCommentType(const QString &sql, const QString &name);
