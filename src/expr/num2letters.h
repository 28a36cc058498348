#pragma once

#include <QString>
#include <cstdint>
#include <optional>

// English words for amounts, as printed on cheques and invoices: the whole
// part spelled out, the fraction as digits, placed into a caller's pattern.
namespace Num2Letters {

// Words for a whole number. Parts are joined with their scale words and
// blanks are never merged, so empty parts leave double blanks inside and a
// trailing blank may remain ("twenty ").
QString Spell(uint32_t n);

// The text of NUMTOWORDS(format, x). In the format every "N" receives the
// words and the first run of "0" both fixes the number of decimals and
// receives the fraction digits; an empty format means "words 00".
// Empty when the amount cannot be spelled: not finite, or a whole part
// beyond the 32-bit range that Spell covers.
std::optional<QString> NumberToWords(const QString &format, double x);

} // namespace Num2Letters
