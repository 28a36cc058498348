/*
 * Reads language packs from the program folder into the active UI text source and compares a
 * pack's version with CurrentPackVersion. LoadLanguagePack picks the pack file for the index, may
 * fall back to English, clears the current source before reading, and installs the parsed pack
 * only when the read succeeds. Error boxes appear only when the process was started without
 * arguments. Parse turns UTF-8 text into a map from identifier to text and rejects the whole pack
 * at the first malformed line.
 */
#include "shell/language.h"

#include "shell/startup.h"
#include "ui/prompt.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

namespace {

// Ordered to match the Language indexes 0, 1 and 2.
const QString PackNames[] = {QStringLiteral("english.lng"), QStringLiteral("ukrainian.lng"),
                             QStringLiteral("german.lng")};

// A backslash takes the next character: "n" gives CR LF, "t" a tab, any other character itself, so
// "\\" gives "\" and "\=" gives "=". A lone backslash at the very end is kept. "a\nb" becomes "a",
// CR, LF, "b".
QString Unescaped(QStringView text)
{
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c != QLatin1Char('\\') || i + 1 >= text.size()) {
            result += c;
            continue;
        }
        const QChar next = text[++i];
        if (next == QLatin1Char('n'))
            result += QStringLiteral("\r\n");
        else if (next == QLatin1Char('t'))
            result += QLatin1Char('\t');
        else
            result += next;
    }
    return result;
}

QString PackFilePath(const QString &folder, int index)
{
    return folder + QLatin1Char('/') + LanguagePackName(index);
}

} // namespace

QString NativeLanguageName(int index)
{
    switch (index) {
    case Language::Ukrainian:
        return QStringLiteral("Українська");
    case Language::German:
        return QStringLiteral("Deutsch");
    default:
        return QStringLiteral("English");
    }
}

QString LanguagePackName(int index)
{
    // Any index outside 0 to 2 names the English pack, for example 5 gives "english.lng".
    return index >= 0 && index <= 2 ? PackNames[index] : PackNames[0];
}

std::shared_ptr<LanguagePack> LanguagePack::Read(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return nullptr;
    return Parse(file.readAll());
}

std::shared_ptr<LanguagePack> LanguagePack::Parse(const QByteArray &content)
{
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder.decode(content);
    // Invalid UTF-8 rejects the whole pack rather than loading replacement characters.
    if (decoder.hasError())
        return nullptr;
    auto pack = std::make_shared<LanguagePack>();
    for (QStringView line : QStringView(text).split(QLatin1Char('\n'))) {
        // Dropping a trailing CR lets both LF and CR LF files parse the same.
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        // "#" marks a comment only as the very first character; " # x=1" is parsed as a message
        // and fails on its identifier.
        if (line.trimmed().isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // No "=" (-1) or "=" first (0, an empty identifier) rejects the pack.
        if (eq <= 0)
            return nullptr;
        bool ok = false;
        const int id = line.left(eq).trimmed().toInt(&ok);
        if (!ok || id < 0 || id > 0xFFFF)
            return nullptr;
        // The text after "=" is not trimmed. For a repeated identifier, insert replaces the
        // earlier entry, so the later line wins.
        pack->m_texts.insert(id, Unescaped(line.mid(eq + 1)));
    }
    return pack;
}

bool IsPackOutOfDate(const QString &version)
{
    if (version.isEmpty())
        return true;
    const QStringList have = version.split(QLatin1Char('.'));
    const QStringList want = CurrentPackVersion.split(QLatin1Char('.'));
    for (qsizetype i = 0; i < have.size() && i < want.size(); ++i) {
        bool okHave = false;
        bool okWant = false;
        const int h = have[i].toInt(&okHave);
        const int w = want[i].toInt(&okWant);
        if (!okHave || !okWant)
            return false;
        if (h != w)
            return h < w;
    }
    return false;
}

bool LoadLanguagePack(bool AllowFallback, int &Index, const LanguageEnvironment &environment)
{
    const QString &title = ApplicationTitle;
    QString file = PackFilePath(environment.ProgramFolder, Index);
    if (!QFileInfo::exists(file)) {
        if (!environment.HasArguments) {
            const QString missing = UIString(117);
            // When the active source has no text 117, a built-in English message is shown instead.
            if (!missing.isEmpty())
                ShowErrorBox(missing + QStringLiteral("\r\n") + file + QStringLiteral("\r\n") +
                             FormatUiText(UIString(130), {title}));
            else
                ShowErrorBox(QStringLiteral("File does not exist:\r\n") + file +
                             QStringLiteral("\r\nIt can be found on ") + title +
                             QStringLiteral(" web page."));
        }
        file = PackFilePath(environment.ProgramFolder, Language::English);
        // The fallback is refused when the pack wanted is already English, a pack is already
        // active, fallback is off, or the English file is missing too; Index is then left
        // unchanged.
        if (Index == Language::English || LanguagePackLoaded() || !AllowFallback ||
            !QFileInfo::exists(file))
            return false;
        Index = Language::English;
    }
    // Cleared first, so after a failed read no pack is active and LanguagePackLoaded answers
    // false.
    SetUiTextSource(nullptr);
    if (auto pack = LanguagePack::Read(file)) {
        SetUiTextSource(std::move(pack));
        return true;
    }
    if (!environment.HasArguments) {
        QString text = UIString(129);
        if (text.isEmpty())
            text = QStringLiteral("Unable to load the file:");
        ShowErrorBox(text + QStringLiteral("\r\n") + file);
    }
    return false;
}

bool LanguagePackLoaded()
{
    return CurrentUiTextSource() != nullptr;
}

QString OutOfDatePackMessage(const QString &version, const QString &applicationTitle)
{
    if (!IsPackOutOfDate(version))
        return QString();
    // A pack without a version text gets a built-in English message; otherwise texts 131 and 132
    // are used.
    if (version.isEmpty())
        return QStringLiteral(
                   "Language pack is obsolete.\r\nPlease download its newer version from ") +
               applicationTitle + QStringLiteral(" web page.");
    return UIString(131) + QStringLiteral("\r\n") + FormatUiText(UIString(132), {applicationTitle});
}
