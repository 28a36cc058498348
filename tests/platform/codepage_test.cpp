/*
 * Tests how the program picks and applies code pages. With nothing forced, the locale variables
 * decide the system page. FOLIOSCOPE_CODEPAGE or SetCodePageSetting can force one page instead.
 * Further tests cover name and number normalization, byte round trips, counting of replaced
 * characters, charset numbers, byte-order-mark detection and UTF-8 validation. The code page
 * setting is shared state, so the tests clear it with SetCodePageSetting(QString()) before relying
 * on the locale and again after forcing a page.
 */
#include "env_guard.h"
#include "platform/codepage.h"
#include "platform/errors.h"

#include <gtest/gtest.h>

// Locale variables as the C library reads them: the first one set decides.
struct Locale
{
    // Each guard takes an optional value, and nullopt stands for the variable being absent. The
    // case with all three absent still expects a system page.
    EnvGuard All, Type, Lang;
    Locale(std::optional<QByteArray> all, std::optional<QByteArray> type,
           std::optional<QByteArray> lang)
        : All("LC_ALL", all), Type("LC_CTYPE", type), Lang("LANG", lang)
    {
    }
};

TEST(CodePage, TheLocaleDecidesUnlessAPageIsForced)
{
    // The variable and the setting are both cleared here, so only the locale decides.
    EnvGuard env("FOLIOSCOPE_CODEPAGE", std::nullopt);
    SetCodePageSetting(QString());
    struct Case
    {
        std::optional<QByteArray> All, Type, Lang;
        const char *System;
    } cases[] = {
        {"C.UTF-8", std::nullopt, std::nullopt, "UTF-8"},
        {std::nullopt, std::nullopt, "de_DE.utf8", "UTF-8"},
        {std::nullopt, "ru_RU.UTF-8@euro", "C", "UTF-8"},
        {"C", std::nullopt, "en_US.UTF-8", "windows-1252"}, // LC_ALL wins
        {std::nullopt, std::nullopt, "en_US.ISO-8859-1", "windows-1252"},
        {std::nullopt, std::nullopt, "POSIX", "windows-1252"},
        {std::nullopt, std::nullopt, std::nullopt, "windows-1252"},
    };
    for (const Case &c : cases) {
        const Locale locale(c.All, c.Type, c.Lang);
        EXPECT_EQ(SystemCodePage(), QString::fromLatin1(c.System))
            << c.All.value_or("-").constData() << " " << c.Lang.value_or("-").constData();
        // LegacyCodePage stays windows-1252 whatever the locale says, and EncodeAnsi follows it.
        EXPECT_EQ(LegacyCodePage(), QStringLiteral("windows-1252"));
        EXPECT_EQ(EncodeAnsi(QStringLiteral("\u20ac")), QByteArray("\x80"));
    }
}

// The order of precedence is the variable first, then the setting, then the locale. A forced 8-bit
// page also becomes the legacy page, but a forced UTF-8 leaves the legacy page at windows-1252.
TEST(CodePage, EnvironmentOrSettingForcesOnePage)
{
    const Locale utf8("C.UTF-8", std::nullopt, std::nullopt);
    EnvGuard env("FOLIOSCOPE_CODEPAGE", std::nullopt);
    SetCodePageSetting(QStringLiteral("1250"));
    EXPECT_EQ(SystemCodePage(), QStringLiteral("windows-1250"));
    EXPECT_EQ(LegacyCodePage(), QStringLiteral("windows-1250"));
    {
        EnvGuard cyrillic("FOLIOSCOPE_CODEPAGE", QByteArray("windows-1251"));
        EXPECT_EQ(SystemCodePage(), QStringLiteral("windows-1251")); // the variable wins
        EXPECT_EQ(DecodeAnsi(QByteArray("\xC0\xE1")), QStringLiteral("\u0410\u0431"));
    }
    {
        // An unknown name in the variable leaves the setting in force.
        EnvGuard bogus("FOLIOSCOPE_CODEPAGE", QByteArray("no-such-page"));
        EXPECT_EQ(SystemCodePage(), QStringLiteral("windows-1250"));
    }
    {
        // UTF-8 forced on a non-UTF-8 locale; 8-bit files still read as Windows-1252.
        const Locale plain("C", std::nullopt, std::nullopt);
        EnvGuard unicode("FOLIOSCOPE_CODEPAGE", QByteArray("65001"));
        EXPECT_EQ(SystemCodePage(), QStringLiteral("UTF-8"));
        EXPECT_EQ(LegacyCodePage(), QStringLiteral("windows-1252"));
    }
    SetCodePageSetting(QString());
    // Clearing the setting hands control back to the locale. The utf8 guard is still alive, so the
    // result is UTF-8.
    EXPECT_EQ(SystemCodePage(), QStringLiteral("UTF-8"));
}

TEST(CodePage, NamesAndNumbers)
{
    // Bare numbers become windows-N, except 850 and 65001, which have their own names. Blanks are
    // trimmed, known names are kept as given, and unknown numbers or names give an empty string.
    struct Case
    {
        const char *in, *out;
    } cases[] = {{"1251", "windows-1251"},
                 {" 1252 ", "windows-1252"},
                 {"850", "IBM850"},
                 {"65001", "UTF-8"},
                 {"ISO-8859-2", "ISO-8859-2"},
                 {"CP1250", "CP1250"},
                 {"", ""},
                 {"12345", ""},
                 {"bogus", ""}};
    for (const Case &c : cases)
        EXPECT_EQ(NormalizeCodePageName(QString::fromLatin1(c.in)), QString::fromLatin1(c.out))
            << c.in;
    // An unknown page name makes decoding throw FscError rather than fall back.
    EXPECT_THROW(DecodeCodePage(QByteArray("x"), QStringLiteral("bogus")), FscError);
}

// Every byte survives decoding and encoding again, the five bytes 1252
// leaves undefined included, so 8-bit strings of old files are not damaged.
TEST(CodePage, AllBytesRoundTrip)
{
    for (const char *page : {"windows-1252", "windows-1251", "windows-1250"}) {
        QByteArray all;
        // The loop starts at 1, so byte zero is left out. Each other byte must decode to exactly
        // one character and encode back to the same byte.
        for (int b = 1; b < 256; ++b)
            all.append(static_cast<char>(b));
        const QString text = DecodeCodePage(all, QString::fromLatin1(page));
        EXPECT_EQ(text.size(), all.size()) << page;
        EXPECT_EQ(EncodeCodePage(text, QString::fromLatin1(page)), all) << page;
    }
}

TEST(CodePage, CharactersOutsideTheCodePageBecomeQuestionMarksAndAreCounted)
{
    // The emoji is a surrogate pair in QString, yet it becomes one '?' and counts once. With the
    // Cyrillic letter, that makes 2. é exists in windows-1252, so it is kept.
    const QString text = QStringLiteral("a\u0416b\U0001F600c\u00e9");
    qsizetype replaced = 0;
    EXPECT_EQ(EncodeCodePage(text, QStringLiteral("windows-1252"), &replaced),
              QByteArray("a?b?c\xE9"));
    EXPECT_EQ(replaced, 2);
    replaced = 0;
    EXPECT_EQ(EncodeCodePage(text, QStringLiteral("UTF-8"), &replaced), text.toUtf8());
    EXPECT_EQ(replaced, 0);
}

TEST(CodePage, CharsetsName)
{
    // Charset numbers without a page of their own, such as 0 and 1, give 0.
    EXPECT_EQ(CodePageOfCharset(204), 1251);
    EXPECT_EQ(CodePageOfCharset(238), 1250);
    EXPECT_EQ(CodePageOfCharset(0), 0);
    EXPECT_EQ(CodePageOfCharset(1), 0);
}

TEST(CodePage, ByteOrderMarksChooseTheDecoding)
{
    // Each case gives the encoding and the mark length in bytes that DetectByteOrderMark should
    // report, and the text that DecodeTextWithBom should produce. No mark means Ansi with length
    // 0. Two bytes of a three-byte mark are not a mark, and each byte decodes as one character.
    EnvGuard env("FOLIOSCOPE_CODEPAGE", std::nullopt);
    struct Case
    {
        QByteArray bytes;
        TextEncoding encoding;
        int length;
        QString text;
    } cases[] = {
        {QByteArray("\xEF\xBB\xBF\xC3\xA9t\xC3\xA9"), TextEncoding::Utf8, 3,
         QStringLiteral("\u00e9t\u00e9")},
        {QByteArray("\xFF\xFEh\0i\0", 6), TextEncoding::Utf16LE, 2, QStringLiteral("hi")},
        {QByteArray("\xFE\xFF\0h\0i", 6), TextEncoding::Utf16BE, 2, QStringLiteral("hi")},
        {QByteArray("\xE9t\xE9"), TextEncoding::Ansi, 0, QStringLiteral("\u00e9t\u00e9")},
        {QByteArray("\xEF\xBB"), TextEncoding::Ansi, 0, QStringLiteral("\u00ef\u00bb")},
        // Without a mark, text that is valid UTF-8 is UTF-8.
        {QByteArray("\xD0\x9F\xD1\x80\xD0\xB8 \xF0\x9F\x98\x80"), TextEncoding::Ansi, 0,
         QStringLiteral("\u041f\u0440\u0438 \U0001F600")},
        {QByteArray("caf\xC3\xA9"), TextEncoding::Ansi, 0, QStringLiteral("caf\u00e9")},
        {QByteArray(), TextEncoding::Ansi, 0, QString()},
    };
    // Without a mark, input that is valid UTF-8 decodes as UTF-8 and anything else goes through
    // the 8-bit page. Empty input gives an empty string.
    for (const Case &c : cases) {
        const ByteOrderMark mark = DetectByteOrderMark(c.bytes);
        EXPECT_EQ(mark.encoding, c.encoding) << c.bytes.toHex().constData();
        EXPECT_EQ(mark.length, c.length) << c.bytes.toHex().constData();
        EXPECT_EQ(DecodeTextWithBom(c.bytes), c.text) << c.bytes.toHex().constData();
    }
    EXPECT_TRUE(HasUtf8Bom(QByteArray("\xEF\xBB\xBFx")));
    // Only the UTF-8 mark counts here, and a UTF-16 mark does not.
    EXPECT_FALSE(HasUtf8Bom(QByteArray("\xFF\xFEx")));
}

// Valid means well formed. Overlong forms, encoded surrogates, code points past the last one, lone
// continuation bytes and sequences cut off at the end all fail. Empty input passes.
TEST(CodePage, OnlyWellFormedUtf8CountsAsUtf8)
{
    const struct
    {
        QByteArray bytes;
        bool valid;
    } cases[] = {
        {QByteArray(), true},
        {QByteArray("plain text"), true},
        {QByteArray("caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"), true},
        {QByteArray("\xF4\x8F\xBF\xBF"), true},  // the last code point
        {QByteArray("caf\xE9"), false},          // a legacy-page letter
        {QByteArray("\x80"), false},             // continuation byte alone
        {QByteArray("\xC0\xAF"), false},         // overlong "/"
        {QByteArray("\xED\xA0\x80"), false},     // an encoded surrogate
        {QByteArray("\xF4\x90\x80\x80"), false}, // past the last code point
        {QByteArray("ok \xE2\x82"), false},      // cut off at the end
    };
    for (const auto &c : cases)
        EXPECT_EQ(IsValidUtf8(c.bytes), c.valid) << c.bytes.toHex().constData();
}
