#pragma once

#include "expr/function_library.h"
#include "platform/fieldtypes.h"

// How the expression language treats the record set's field type codes.
namespace FieldTypes {

// Codes the record sets of other engines may report beyond the shared enum.
inline constexpr int ftFixedWideChar = 38;
inline constexpr int ftWideMemo = 39;

inline bool IsDateTime(int type)
{
    return type == ftDate || type == ftTime || type == ftDateTime;
}

// Types whose values the aggregates add up (strings are read as numbers).
inline bool IsSummable(int type)
{
    switch (type) {
    case ftString:
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftFloat:
    case ftCurrency:
    case ftBCD:
    case ftAutoInc:
    case ftFixedChar:
    case ftWideString:
    case ftLargeint:
    case ftFMTBcd:
    case ftFixedWideChar:
        return true;
    default:
        return false;
    }
}

// The kind a field's value carries in an expression.
inline int KindOf(int type)
{
    switch (type) {
    case ftString:
    case ftFixedChar:
    case ftWideString:
    case ftFixedWideChar:
    case ftDate:
    case ftTime:
    case ftDateTime:
        return expr::kindString;
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc:
    case ftLargeint:
        return expr::kindInteger;
    case ftFloat:
    case ftCurrency:
    case ftBCD:
    case ftFMTBcd:
        return expr::kindFloat;
    default:
        return expr::kindSymbol;
    }
}

// Types whose text FIELDVAL may show; pictures and other binary values fail.
inline bool IsShowable(int type)
{
    switch (type) {
    case ftString:
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftBoolean:
    case ftFloat:
    case ftCurrency:
    case ftBCD:
    case ftDate:
    case ftTime:
    case ftDateTime:
    case ftAutoInc:
    case ftMemo:
    case ftFixedChar:
    case ftWideString:
    case ftLargeint:
    case ftFMTBcd:
    case ftFixedWideChar:
    case ftWideMemo:
        return true;
    default:
        return false;
    }
}

} // namespace FieldTypes
