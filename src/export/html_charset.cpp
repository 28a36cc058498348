/*
 * Turns an export's encoding name into a byte encoder for HTML text. The constructor picks a kind:
 * UTF-8, UTF-16 in either byte order, 7-bit ASCII, or a code page through QStringEncoder. A name
 * that resolves to no code page falls back to the system code page. Unicode kinds are written
 * directly. For ASCII and code pages, Encode copies pure-ASCII text unchanged when the page maps
 * ASCII to itself. Otherwise it goes character by character and turns each character the set
 * cannot hold into a numeric character reference. The encoder keeps state between calls, so Encode
 * is not const.
 */
#include "export/html_charset.h"

#include "platform/codepage.h"

namespace {

bool IsAscii(const QString &text)
{
    for (const QChar c : text) {
        if (c.unicode() >= 0x80)
            return false;
    }
    return true;
}

// Decimal form, for example U+20AC gives "&#8364;".
QByteArray CharacterReference(char32_t code)
{
    return "&#" + QByteArray::number(static_cast<uint>(code)) + ';';
}

// Each UTF-16 code unit becomes two bytes, so surrogate pairs pass through as two units; no
// byte-order mark is added here.
QByteArray Utf16(const QString &text, bool bigEndian)
{
    QByteArray bytes;
    bytes.reserve(text.size() * 2);
    for (const QChar c : text) {
        const char high = static_cast<char>(c.unicode() >> 8);
        const char low = static_cast<char>(c.unicode() & 0xFF);
        bytes += bigEndian ? high : low;
        bytes += bigEndian ? low : high;
    }
    return bytes;
}

} // namespace

QStringList HtmlEncodingNames()
{
    return {QString(),
            QStringLiteral("UTF-8"),
            QStringLiteral("UTF-16"),
            QStringLiteral("UTF-16BE"),
            QStringLiteral("ASCII"),
            QStringLiteral("windows-1250"),
            QStringLiteral("windows-1251"),
            QStringLiteral("windows-1252"),
            QStringLiteral("ISO-8859-1"),
            QStringLiteral("ISO-8859-2"),
            QStringLiteral("ISO-8859-15"),
            QStringLiteral("KOI8-R"),
            QStringLiteral("IBM850")};
}

HtmlCharset::HtmlCharset(const QString &encodingName)
{
    // Names are compared trimmed and upper-cased, so " utf8 " selects UTF-8.
    const QString given = encodingName.trimmed().toUpper();
    if (given == QLatin1String("UTF-8") || given == QLatin1String("UTF8")) {
        m_kind = Kind::Utf8;
        m_name = QStringLiteral("UTF-8");
        m_byteOrderMark = true;
    } else if (given == QLatin1String("UTF-16") || given == QLatin1String("UTF16") ||
               given == QLatin1String("UTF-16LE") || given == QLatin1String("UNICODELITTLE")) {
        m_kind = Kind::Utf16LE;
        m_name = QStringLiteral("UTF-16");
        m_byteOrderMark = true;
    } else if (given == QLatin1String("UTF-16BE") || given == QLatin1String("UNICODEBIG")) {
        m_kind = Kind::Utf16BE;
        m_name = QStringLiteral("UTF-16BE");
        m_byteOrderMark = true;
    } else if (given == QLatin1String("ASCII")) {
        m_kind = Kind::Ascii;
        m_name = QStringLiteral("ASCII");
    } else {
        // The name as given goes to the code page lookup; an empty result means the system code
        // page is used.
        const QString known = NormalizeCodePageName(encodingName);
        UseCodePage(known.isEmpty() ? SystemCodePage() : known);
    }
}

void HtmlCharset::UseCodePage(const QString &codePage)
{
    m_name = NormalizeCodePageName(codePage);
    // A code page that resolves to UTF-8 gets the UTF-8 kind without a byte-order mark, because
    // m_byteOrderMark keeps its false default on this path.
    if (m_name.compare(QLatin1String("UTF-8"), Qt::CaseInsensitive) == 0) {
        m_kind = Kind::Utf8;
        m_name = QStringLiteral("UTF-8");
        return;
    }
    m_kind = Kind::CodePage;
    m_encoder = QStringEncoder(m_name.toLatin1().constData());
    QString sample;
    // Encodes all 128 ASCII characters once. m_asciiAsIs is true only when the page gives each one
    // its own byte, which lets Encode copy ASCII text without a pass per character. The reset
    // keeps this probe from leaving state in later encodes.
    for (char16_t c = 0; c < 0x80; ++c)
        sample += QChar(c);
    m_asciiAsIs = QByteArray(m_encoder.encode(sample)) == sample.toLatin1();
    m_encoder.resetState();
}

QByteArray HtmlCharset::ByteOrderMark() const
{
    if (!m_byteOrderMark)
        return {};
    switch (m_kind) {
    case Kind::Utf8:
        return QByteArray("\xEF\xBB\xBF");
    case Kind::Utf16LE:
        return QByteArray("\xFF\xFE", 2);
    case Kind::Utf16BE:
        return QByteArray("\xFE\xFF", 2);
    default:
        return {};
    }
}

QByteArray HtmlCharset::Encode(const QString &text)
{
    switch (m_kind) {
    case Kind::Utf8:
        return text.toUtf8();
    case Kind::Utf16LE:
        return Utf16(text, false);
    case Kind::Utf16BE:
        return Utf16(text, true);
    case Kind::Ascii:
    case Kind::CodePage:
        break;
    }
    // Fast path: text with no character at or above 0x80 is copied byte for byte.
    if ((m_kind == Kind::Ascii || m_asciiAsIs) && IsAscii(text))
        return text.toLatin1();
    return EncodeByCharacter(text);
}

QByteArray HtmlCharset::EncodeByCharacter(const QString &text)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // A high surrogate followed by a low one is read as one code point, and i then skips the
        // low unit; a lone surrogate is handled as a unit of its own.
        const bool pair =
            c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
        const char32_t code = pair ? QChar::surrogateToUcs4(c, text[i + 1]) : c.unicode();
        const QStringView one = QStringView(text).mid(i, pair ? 2 : 1);
        i += pair ? 1 : 0;
        // ASCII characters are copied only where the set is known to keep them unchanged;
        // otherwise even they go through the encoder.
        if (code < 0x80 && (m_kind == Kind::Ascii || m_asciiAsIs)) {
            bytes += static_cast<char>(code);
            continue;
        }
        if (m_kind == Kind::Ascii) {
            bytes += CharacterReference(code);
            continue;
        }
        const QByteArray encoded = m_encoder.encode(one);
        // The converter marks a character its page lacks with SUB or an error.
        if (m_encoder.hasError() || encoded.isEmpty() || (encoded == "\x1A" && code != 0x1A)) {
            // The error state is reset so that the next character is encoded afresh.
            m_encoder.resetState();
            bytes += CharacterReference(code);
        } else {
            bytes += encoded;
        }
    }
    return bytes;
}
