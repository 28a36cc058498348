#pragma once

#include <QByteArray>
#include <QString>

// The system ANSI code page: Windows-1252 unless the FOLIOSCOPE_CODEPAGE
// environment variable or the settings name another. Names may be ICU names
// ("windows-1251", "ISO-8859-2", "IBM850") or bare numbers ("1250", "850").
QString SystemCodePage();
// The settings' choice; the environment variable wins over it. An empty or
// unknown name means the default.
void SetCodePageSetting(const QString &name);
// A usable converter name for a code page name or number; empty if unknown.
QString NormalizeCodePageName(const QString &name);

// Conversions in the system code page. Characters the code page lacks
// become "?", as the original conversions made them.
QString DecodeAnsi(const QByteArray &bytes);
QByteArray EncodeAnsi(const QString &text);
// The same in a named code page; an unknown name throws FscError.
QString DecodeCodePage(const QByteArray &bytes, const QString &codePage);
QByteArray EncodeCodePage(const QString &text, const QString &codePage);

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
// Decodes a whole file's content by its mark, else in the system code page.
QString DecodeTextWithBom(const QByteArray &bytes);
