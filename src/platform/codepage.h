#pragma once

#include <QByteArray>
#include <QString>

// Two code pages matter on Linux. What people read (text exports, the HTML
// export's default) is written in SystemCodePage(): UTF-8 when the locale's
// character set is UTF-8, else the legacy 8-bit page. Files that came from
// Windows without a mark of their encoding fall back to LegacyCodePage().
// The FOLIOSCOPE_CODEPAGE environment variable or the settings force one page
// for both, for consumers that need it. Names may be ICU names
// ("windows-1251", "ISO-8859-2", "IBM850") or bare numbers ("1250", "850").
QString SystemCodePage();
// The forced page unless that is UTF-8; else Windows-1252.
QString LegacyCodePage();
// The page that FOLIOSCOPE_CODEPAGE or the settings force; empty for none.
QString ForcedCodePage();
// Whether LC_ALL, LC_CTYPE or LANG (the first one set) names UTF-8.
bool LocaleIsUtf8();
// The settings' choice; the environment variable wins over it. An empty or
// unknown name means none.
void SetCodePageSetting(const QString &name);
// A usable converter name for a code page name or number; empty if unknown.
QString NormalizeCodePageName(const QString &name);

// Conversions of 8-bit text in the legacy page (strings of old binary files).
// Characters the code page lacks become "?", as the original conversions
// made them.
QString DecodeAnsi(const QByteArray &bytes);
QByteArray EncodeAnsi(const QString &text);
// The same in a named code page; an unknown name throws FscError. With
// `replaced`, the number of characters that became "?" is added to it.
QString DecodeCodePage(const QByteArray &bytes, const QString &codePage);
QByteArray EncodeCodePage(const QString &text, const QString &codePage,
                          qsizetype *replaced = nullptr);
bool IsUtf8CodePage(const QString &codePage);

// The code page a font charset stands for (204 Cyrillic → 1251 ...); 0 for
// charsets without one of their own (ANSI, default, symbol).
int CodePageOfCharset(int charset);

enum class TextEncoding
{
    Ansi,
    Utf8,
    Utf16LE,
    Utf16BE
};

struct ByteOrderMark
{
    TextEncoding encoding = TextEncoding::Ansi;
    int length = 0; // bytes of the mark, 0 without one
};

// Recognises the UTF-8 and UTF-16 byte-order marks at the start of bytes.
ByteOrderMark DetectByteOrderMark(const QByteArray &bytes);
bool HasUtf8Bom(const QByteArray &bytes);
// Decodes a whole file's content by its mark; without one, text that is
// valid UTF-8 is UTF-8 and anything else is in the legacy page.
QString DecodeTextWithBom(const QByteArray &bytes);
bool IsValidUtf8(QByteArrayView bytes);
