#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <memory>

// Where the user-interface texts come from: the active language pack maps
// numeric identifiers to texts. Until a pack is loaded there is no source and
// every text is empty.
class UiTextSource
{
public:
    virtual ~UiTextSource() = default;
    // The text with that identifier, or an empty string when there is none.
    virtual QString Text(int Id) const = 0;
};

// A fixed table of texts; serves tests and any pack read into memory.
class UiTextTable : public UiTextSource
{
public:
    UiTextTable() = default;
    explicit UiTextTable(QHash<int, QString> texts) : m_texts(std::move(texts)) {}
    QString Text(int Id) const override { return m_texts.value(Id); }

private:
    QHash<int, QString> m_texts;
};

// Installs the source of the process (none clears it) and returns the one it replaces.
std::shared_ptr<const UiTextSource> SetUiTextSource(std::shared_ptr<const UiTextSource> source);

// The source installed now, or none.
std::shared_ptr<const UiTextSource> CurrentUiTextSource();

// The text with identifier Id from the active source, at most 1023 characters;
// empty when there is no source or no such text.
QString UIString(int Id);

// The text with identifier Id, or the English text when the active pack
// has none (packs older than the window's own texts).
QString UIStringOr(int Id, const QString &english);

// Installs a source for the lifetime of the object and puts the previous one back.
class ScopedUiTextSource
{
public:
    explicit ScopedUiTextSource(std::shared_ptr<const UiTextSource> source)
        : m_previous(SetUiTextSource(std::move(source)))
    {
    }
    ~ScopedUiTextSource() { SetUiTextSource(std::move(m_previous)); }
    ScopedUiTextSource(const ScopedUiTextSource &) = delete;
    ScopedUiTextSource &operator=(const ScopedUiTextSource &) = delete;

private:
    std::shared_ptr<const UiTextSource> m_previous;
};

// Fills a pack text used as a format: each "%s" or "%d" takes the next
// argument, "%%" is a percent sign. Missing arguments leave the rest empty.
QString FormatUiText(const QString &format, const QStringList &arguments);

// A pack text with its first "&" (the accelerator mark) removed.
QString WithoutAccelerator(const QString &text);

// The part of a pack text before its first "|".
QString ShortForm(const QString &text);
