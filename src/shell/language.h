#pragma once

#include "ui/ui_string.h"

#include <QHash>
#include <QString>
#include <memory>
#include <optional>

// Language indexes and their pack files, looked up in the program's folder.
namespace Language {
constexpr int English = 0;
constexpr int Ukrainian = 1;
constexpr int German = 2;
} // namespace Language
QString LanguagePackName(int index);
// The language's name in that language: "English", "Deutsch", "Українська".
QString NativeLanguageName(int index);

// A language pack read into memory. The file is UTF-8 text, one message a
// line: the decimal identifier (0 to 65535), "=", the text. In the text "\n"
// stands for a line break (CR LF), "\t" for a tab and "\\" for a backslash.
// Blank lines and lines starting with "#" are ignored. Text 50000 is the
// pack's version.
class LanguagePack : public UiTextSource
{
public:
    // None when the file cannot be read or holds a line of another form.
    static std::shared_ptr<LanguagePack> Read(const QString &fileName);
    static std::shared_ptr<LanguagePack> Parse(const QByteArray &content);

    QString Text(int Id) const override { return m_texts.value(Id); }
    const QHash<int, QString> &Texts() const { return m_texts; }

private:
    QHash<int, QString> m_texts;
};

inline constexpr int PackVersionId = 50000;
inline const QString CurrentPackVersion = QStringLiteral("4.0.0.50");

// The pack is out of date when its version text is empty, or when, compared
// with CurrentPackVersion number by number from the left, the first number
// that differs is smaller. The comparison stops without a difference at the
// first part that is missing on either side or is not a number.
bool IsPackOutOfDate(const QString &version);

// What loading needs to know of the process.
struct LanguageEnvironment
{
    QString ProgramFolder;
    // Problems are told to the user only when the process has no arguments.
    bool HasArguments = false;
};

// Loads the pack of Index as the active text source. A missing file falls back
// to English when AllowFallback is set and no pack is loaded yet (Index then
// becomes 0). Answers whether a pack was loaded.
bool LoadLanguagePack(bool AllowFallback, int &Index, const LanguageEnvironment &environment);

// Whether a pack is the active text source.
bool LanguagePackLoaded();

// The warning about an out-of-date pack (empty when the pack is current).
QString OutOfDatePackMessage(const QString &version, const QString &applicationTitle);
