/*
 * Wraps one QSettings INI file per root key and keeps every value as text under a "section/name"
 * key. The free functions on top give the viewer's fixed sections their meaning: language, code
 * page, window placement and the numbered recent-file list. Writes go to QSettings in memory and
 * reach the file on Flush or when QSettings syncs by itself.
 */
#include "shell/settings.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>
#include <algorithm>

namespace {

const QString SettingsSection = QStringLiteral("Settings");
const QString PlacementSection = QStringLiteral("Placement");
const QString RecentSection = QStringLiteral("Recent Reports");

QString KeyOf(const QString &section, const QString &name)
{
    return section + QLatin1Char('/') + name;
}

} // namespace

// Backslashes become slashes and a leading "Software/" in any letter case is cut (its 9
// characters), so "Software\Folioscope\Folioscope Viewer\0" and "software/Folioscope/Folioscope
// Viewer/0" name the same file.
SettingsStore::SettingsStore(const QString &rootKey)
{
    QString relative = rootKey;
    relative.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (relative.startsWith(QLatin1String("Software/"), Qt::CaseInsensitive))
        relative = relative.mid(9);
    const QString file = ConfigFolder() + QLatin1Char('/') + relative + QStringLiteral(".ini");
    m_settings = std::make_unique<QSettings>(file, QSettings::IniFormat);
}

SettingsStore::~SettingsStore() = default;

QString SettingsStore::ConfigFolder()
{
    // An empty variable counts as unset.
    const QString overridden = qEnvironmentVariable("FOLIOSCOPE_CONFIG_HOME");
    if (!overridden.isEmpty())
        return QDir::cleanPath(overridden);
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
}

QString SettingsStore::FileName() const
{
    return m_settings->fileName();
}

int SettingsStore::ReadInteger(const QString &section, const QString &name, int defaultValue) const
{
    bool ok = false;
    // The text is trimmed before parsing: " 12 " gives 12, while a missing key or "12a" gives
    // defaultValue.
    const int value = m_settings->value(KeyOf(section, name)).toString().trimmed().toInt(&ok);
    return ok ? value : defaultValue;
}

bool SettingsStore::ReadBool(const QString &section, const QString &name, bool defaultValue) const
{
    // Any non-zero integer counts as true, so a stored "2" reads as true.
    return ReadInteger(section, name, defaultValue ? 1 : 0) != 0;
}

QString SettingsStore::ReadString(const QString &section, const QString &name,
                                  const QString &defaultValue) const
{
    const QVariant value = m_settings->value(KeyOf(section, name));
    // Only a missing key gives defaultValue; a key stored with an empty value comes back empty.
    return value.isValid() ? value.toString() : defaultValue;
}

QStringList SettingsStore::ValueNames(const QString &section) const
{
    m_settings->beginGroup(section);
    const QStringList names = m_settings->childKeys();
    m_settings->endGroup();
    return names;
}

void SettingsStore::WriteInteger(const QString &section, const QString &name, int value)
{
    // Stored as decimal text so that ReadInteger's parsing of text reads it back.
    m_settings->setValue(KeyOf(section, name), QString::number(value));
}

void SettingsStore::WriteBool(const QString &section, const QString &name, bool value)
{
    WriteInteger(section, name, value ? 1 : 0);
}

void SettingsStore::WriteString(const QString &section, const QString &name, const QString &value)
{
    m_settings->setValue(KeyOf(section, name), value);
}

void SettingsStore::EraseSection(const QString &section)
{
    m_settings->remove(section);
}

void SettingsStore::Flush()
{
    m_settings->sync();
}

QString ReadDesignerProgram()
{
    // The root "Software/Folioscope" maps to "Folioscope.ini" directly in the configuration
    // folder, a file separate from the viewer's own store.
    const SettingsStore vendor(QStringLiteral("Software/") + SettingsVendorKey);
    return vendor.ReadString(QStringLiteral("Locations"), QStringLiteral("Folioscope"));
}

int ReadLanguageIndex(const SettingsStore &store)
{
    const int index = store.ReadInteger(SettingsSection, QStringLiteral("Language"), 0);
    // Saved values such as 3 or -1 fall back to 0.
    return index >= 0 && index <= 2 ? index : 0;
}

void WriteLanguageIndex(SettingsStore &store, int index)
{
    store.WriteInteger(SettingsSection, QStringLiteral("Language"), index);
}

QString ReadCodePageSetting(const SettingsStore &store)
{
    return store.ReadString(SettingsSection, QStringLiteral("CodePage"), QString());
}

WindowPlacement ReadWindowPlacement(const SettingsStore &store, const QRect &current)
{
    WindowPlacement placement;
    // With nothing stored and current at (10,20) sized 800x600, the edges read as 10, 20, 810 and
    // 620, and the rectangle comes back unchanged; if only RPreviewLeft were stored as 100, right
    // stays 810 and the width becomes 710.
    const int left =
        store.ReadInteger(PlacementSection, QStringLiteral("RPreviewLeft"), current.left());
    const int top =
        store.ReadInteger(PlacementSection, QStringLiteral("RPreviewTop"), current.top());
    // Right and bottom are exclusive edges, as the window system keeps them.
    const int right = store.ReadInteger(PlacementSection, QStringLiteral("RPreviewRight"),
                                        current.left() + current.width());
    const int bottom = store.ReadInteger(PlacementSection, QStringLiteral("RPreviewBottom"),
                                         current.top() + current.height());
    placement.Normal = QRect(left, top, right - left, bottom - top);
    placement.Maximized =
        store.ReadBool(PlacementSection, QStringLiteral("RPreviewMaximized"), false);
    return placement;
}

void WriteWindowPlacement(SettingsStore &store, const QRect &normal, bool maximized)
{
    store.WriteBool(PlacementSection, QStringLiteral("RPreviewMaximized"), maximized);
    store.WriteInteger(PlacementSection, QStringLiteral("RPreviewLeft"), normal.left());
    store.WriteInteger(PlacementSection, QStringLiteral("RPreviewTop"), normal.top());
    // left plus width rather than QRect::right(), which is one less, keeps the exclusive edge that
    // ReadWindowPlacement expects.
    store.WriteInteger(PlacementSection, QStringLiteral("RPreviewRight"),
                       normal.left() + normal.width());
    store.WriteInteger(PlacementSection, QStringLiteral("RPreviewBottom"),
                       normal.top() + normal.height());
}

QStringList ReadRecentFileValues(const SettingsStore &store)
{
    struct Entry
    {
        int Position;
        QString Name;
    };
    std::vector<Entry> entries;
    // Names that are not integers are skipped; the rest are sorted by number, not as text, so "10"
    // follows "9".
    for (const QString &name : store.ValueNames(RecentSection)) {
        bool ok = false;
        const int position = name.toInt(&ok);
        if (ok)
            entries.push_back({position, store.ReadString(RecentSection, name)});
    }
    std::sort(entries.begin(), entries.end(),
              [](const Entry &a, const Entry &b) { return a.Position < b.Position; });
    QStringList files;
    for (const Entry &e : entries)
        files << e.Name;
    return files;
}

void WriteRecentFileValues(SettingsStore &store, const QStringList &newestFirst)
{
    // Erasing first drops entries beyond the new list's length; an empty list leaves no section at
    // all.
    store.EraseSection(RecentSection);
    // Position i holds newestFirst[i], so the newest file is "0"; counting down from the highest
    // index puts the oldest first in the file.
    for (qsizetype i = newestFirst.size() - 1; i >= 0; --i)
        store.WriteString(RecentSection, QString::number(i), newestFirst[i]);
}
