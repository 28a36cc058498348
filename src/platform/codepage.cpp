#include "platform/codepage.h"

#include "platform/errors.h"

#include <QHash>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QStringList>
#include <optional>

namespace {
const QString DefaultCodePage = QStringLiteral("windows-1252");
constexpr char Substitute = '?';

std::optional<QString> &SettingCodePage()
{
    static std::optional<QString> setting;
    return setting;
}

// Asking the converter library about a name costs as much as making a
// converter, and every 8-bit string of a binary template asks: remember the
// answers. A process meets only a handful of names.
bool IsUsable(const QString &name)
{
    constexpr qsizetype MaxRemembered = 64;
    thread_local QHash<QString, bool> known;
    const auto found = known.constFind(name);
    if (found != known.constEnd())
        return *found;
    const bool usable = QStringDecoder(name.toLatin1().constData()).isValid();
    if (known.size() >= MaxRemembered)
        known.clear();
    known.insert(name, usable);
    return usable;
}

// Decoders are costly to make; keep the last one. Encoders are made per call
// because their error flag cannot be cleared.
QStringDecoder &DecoderFor(const QString &name)
{
    thread_local QString cachedName;
    thread_local std::optional<QStringDecoder> decoder;
    if (!decoder || cachedName != name) {
        decoder.emplace(name.toLatin1().constData(), QStringDecoder::Flag::Stateless);
        cachedName = name;
    }
    return *decoder;
}

QString RequireKnown(const QString &codePage)
{
    const QString name = NormalizeCodePageName(codePage);
    if (name.isEmpty())
        throw FscError(QStringLiteral("Unknown code page \"%1\".").arg(codePage));
    return name;
}
} // namespace

QString NormalizeCodePageName(const QString &name)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return {};
    bool isNumber = false;
    const int number = trimmed.toInt(&isNumber);
    if (!isNumber)
        return IsUsable(trimmed) ? trimmed : QString();
    if (number == 65001)
        return QStringLiteral("UTF-8");
    // Windows numbers the ANSI pages 874 and 125x; the others are OEM pages.
    const bool ansi = number == 874 || (number >= 1250 && number <= 1258);
    const QString windows = QStringLiteral("windows-%1").arg(number);
    const QString ibm = QStringLiteral("IBM%1").arg(number);
    for (const QString &candidate : ansi ? QStringList{windows, ibm} : QStringList{ibm, windows}) {
        if (IsUsable(candidate))
            return candidate;
    }
    return {};
}

void SetCodePageSetting(const QString &name)
{
    const QString normalized = NormalizeCodePageName(name);
    if (normalized.isEmpty())
        SettingCodePage().reset();
    else
        SettingCodePage() = normalized;
}

QString ForcedCodePage()
{
    const QString fromEnvironment =
        NormalizeCodePageName(qEnvironmentVariable("FOLIOSCOPE_CODEPAGE"));
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    return SettingCodePage().value_or(QString());
}

bool LocaleIsUtf8()
{
    // The first of these that is set decides, as it does for the C library.
    for (const char *variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const QByteArray locale = qgetenv(variable);
        if (locale.isEmpty())
            continue;
        const qsizetype dot = locale.indexOf('.');
        if (dot < 0)
            return false;
        QByteArray charset = locale.mid(dot + 1);
        const qsizetype modifier = charset.indexOf('@');
        if (modifier >= 0)
            charset.truncate(modifier);
        return charset.toLower().replace('-', "") == "utf8";
    }
    return false;
}

QString SystemCodePage()
{
    const QString forced = ForcedCodePage();
    if (!forced.isEmpty())
        return forced;
    return LocaleIsUtf8() ? QStringLiteral("UTF-8") : DefaultCodePage;
}

QString LegacyCodePage()
{
    const QString forced = ForcedCodePage();
    return forced.isEmpty() || IsUtf8CodePage(forced) ? DefaultCodePage : forced;
}

bool IsUtf8CodePage(const QString &codePage)
{
    return codePage.compare(QLatin1String("UTF-8"), Qt::CaseInsensitive) == 0 ||
           codePage.compare(QLatin1String("UTF8"), Qt::CaseInsensitive) == 0;
}

QString DecodeCodePage(const QByteArray &bytes, const QString &codePage)
{
    QStringDecoder &decoder = DecoderFor(RequireKnown(codePage));
    return decoder.decode(bytes);
}

QByteArray EncodeCodePage(const QString &text, const QString &codePage, qsizetype *replaced)
{
    QStringEncoder encoder(RequireKnown(codePage).toLatin1().constData());
    QByteArray bytes = encoder.encode(text);
    if (!encoder.hasError())
        return bytes;
    // Redo it one character at a time so that each one the code page lacks
    // becomes the substitute, not the converter's control character.
    const QByteArray converterSubstitute("\x1A");
    bytes.clear();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const qsizetype length = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QStringView one = QStringView(text).mid(i, length);
        const QByteArray encoded = encoder.encode(one);
        const bool lacking = encoded == converterSubstitute && one != u"\x1A";
        bytes.append(lacking ? QByteArray(1, Substitute) : encoded);
        if (lacking && replaced)
            ++*replaced;
        i += length - 1;
    }
    return bytes;
}

QString DecodeAnsi(const QByteArray &bytes)
{
    return DecodeCodePage(bytes, LegacyCodePage());
}

QByteArray EncodeAnsi(const QString &text)
{
    return EncodeCodePage(text, LegacyCodePage());
}

int CodePageOfCharset(int charset)
{
    switch (charset) {
    case 128:
        return 932; // Shift-JIS
    case 129:
        return 949; // Hangul
    case 134:
        return 936; // GB2312
    case 136:
        return 950; // Big5
    case 161:
        return 1253; // Greek
    case 162:
        return 1254; // Turkish
    case 163:
        return 1258; // Vietnamese
    case 177:
        return 1255; // Hebrew
    case 178:
        return 1256; // Arabic
    case 186:
        return 1257; // Baltic
    case 204:
        return 1251; // Cyrillic
    case 222:
        return 874; // Thai
    case 238:
        return 1250; // Central European
    default:
        return 0;
    }
}

ByteOrderMark DetectByteOrderMark(const QByteArray &bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return {TextEncoding::Utf8, 3};
    if (bytes.startsWith("\xFF\xFE"))
        return {TextEncoding::Utf16LE, 2};
    if (bytes.startsWith("\xFE\xFF"))
        return {TextEncoding::Utf16BE, 2};
    return {};
}

bool HasUtf8Bom(const QByteArray &bytes)
{
    return DetectByteOrderMark(bytes).encoding == TextEncoding::Utf8;
}

QString DecodeTextWithBom(const QByteArray &bytes)
{
    const ByteOrderMark mark = DetectByteOrderMark(bytes);
    const QByteArray body = bytes.mid(mark.length);
    switch (mark.encoding) {
    case TextEncoding::Utf8:
        return QString::fromUtf8(body);
    case TextEncoding::Utf16LE:
        return QStringDecoder(QStringDecoder::Utf16LE).decode(body);
    case TextEncoding::Utf16BE:
        return QStringDecoder(QStringDecoder::Utf16BE).decode(body);
    case TextEncoding::Ansi:
        break;
    }
    if (IsValidUtf8(bytes))
        return QString::fromUtf8(bytes);
    return DecodeAnsi(bytes);
}

bool IsValidUtf8(QByteArrayView bytes)
{
    // Checked in place: decoding only to look for errors would build a copy
    // of the whole text.
    return bytes.isValidUtf8();
}
