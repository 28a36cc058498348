#pragma once

#include <QString>

// A number as text wherever no mask decides: at most 15 significant digits
// with no trailing zeros ("9171.52", not "9171.519999999999"), "." as the
// decimal separator, as the platform the templates come from writes them.
// Integer fields are no doubles and keep every digit (their own text).
QString DoubleText(double number);
