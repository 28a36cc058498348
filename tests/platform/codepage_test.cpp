#include "env_guard.h"
#include "platform/codepage.h"
#include "platform/errors.h"

#include <gtest/gtest.h>

TEST(CodePage, DefaultIsWindows1252AndEnvironmentOrSettingChangesIt)
{
    EnvGuard env("FOLIOSCOPE_CODEPAGE", std::nullopt);
    SetCodePageSetting(QString());
    EXPECT_EQ(SystemCodePage(), QStringLiteral("windows-1252"));
    EXPECT_EQ(EncodeAnsi(QStringLiteral("\u20ac")), QByteArray("\x80"));

    SetCodePageSetting(QStringLiteral("1250"));
    EXPECT_EQ(SystemCodePage(), QStringLiteral("windows-1250"));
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
    SetCodePageSetting(QString());
}

TEST(CodePage, NamesAndNumbers)
{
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
    EXPECT_THROW(DecodeCodePage(QByteArray("x"), QStringLiteral("bogus")), FscError);
}

// Every byte survives decoding and encoding again, the five bytes 1252
// leaves undefined included, so 8-bit strings of old files are not damaged.
TEST(CodePage, AllBytesRoundTrip)
{
    for (const char *page : {"windows-1252", "windows-1251", "windows-1250"}) {
        QByteArray all;
        for (int b = 1; b < 256; ++b)
            all.append(static_cast<char>(b));
        const QString text = DecodeCodePage(all, QString::fromLatin1(page));
        EXPECT_EQ(text.size(), all.size()) << page;
        EXPECT_EQ(EncodeCodePage(text, QString::fromLatin1(page)), all) << page;
    }
}

TEST(CodePage, CharactersOutsideTheCodePageBecomeQuestionMarks)
{
    const QString text = QStringLiteral("a\u0416b\U0001F600c\u00e9");
    EXPECT_EQ(EncodeCodePage(text, QStringLiteral("windows-1252")), QByteArray("a?b?c\xE9"));
}

TEST(CodePage, CharsetsName)
{
    EXPECT_EQ(CodePageOfCharset(204), 1251);
    EXPECT_EQ(CodePageOfCharset(238), 1250);
    EXPECT_EQ(CodePageOfCharset(0), 0);
    EXPECT_EQ(CodePageOfCharset(1), 0);
}

TEST(CodePage, ByteOrderMarksChooseTheDecoding)
{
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
        {QByteArray(), TextEncoding::Ansi, 0, QString()},
    };
    for (const Case &c : cases) {
        const ByteOrderMark mark = DetectByteOrderMark(c.bytes);
        EXPECT_EQ(mark.encoding, c.encoding) << c.bytes.toHex().constData();
        EXPECT_EQ(mark.length, c.length) << c.bytes.toHex().constData();
        EXPECT_EQ(DecodeTextWithBom(c.bytes), c.text) << c.bytes.toHex().constData();
    }
    EXPECT_TRUE(HasUtf8Bom(QByteArray("\xEF\xBB\xBFx")));
    EXPECT_FALSE(HasUtf8Bom(QByteArray("\xFF\xFEx")));
}
