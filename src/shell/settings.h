#pragma once

#include <QRect>
#include <QString>
#include <QStringList>
#include <memory>

class QSettings;

// The per-user settings store: an INI file in the user's configuration folder
// (FOLIOSCOPE_CONFIG_HOME when set, else the system's per-user folder). A root
// key such as "Software/Folioscope/Folioscope Viewer/0" becomes the file
// "Folioscope/Folioscope Viewer/0.ini" there; its sections hold named values.
// Values are written as text (integers in decimal, Booleans as "0" and "1") and
// read back with the default when missing or not a number.
class SettingsStore
{
public:
    explicit SettingsStore(const QString &rootKey);
    ~SettingsStore();
    SettingsStore(const SettingsStore &) = delete;
    SettingsStore &operator=(const SettingsStore &) = delete;

    static QString ConfigFolder();
    QString FileName() const;

    int ReadInteger(const QString &section, const QString &name, int defaultValue) const;
    bool ReadBool(const QString &section, const QString &name, bool defaultValue) const;
    QString ReadString(const QString &section, const QString &name,
                       const QString &defaultValue = QString()) const;
    // Names of the section's values in the order the file holds them.
    QStringList ValueNames(const QString &section) const;

    void WriteInteger(const QString &section, const QString &name, int value);
    void WriteBool(const QString &section, const QString &name, bool value);
    void WriteString(const QString &section, const QString &name, const QString &value);
    void EraseSection(const QString &section);
    // Writes pending changes to the file.
    void Flush();

private:
    std::unique_ptr<QSettings> m_settings;
};

// The vendor's key under "Software/".
inline const QString SettingsVendorKey = QStringLiteral("Folioscope");

// The report designer's program file: the read-only value "Folioscope" of the
// section "Locations" under the vendor's key.
QString ReadDesignerProgram();

// Language index from the "Settings" section: 0 English, 1 Ukrainian, 2 German;
// any other saved value becomes 0.
int ReadLanguageIndex(const SettingsStore &store);
void WriteLanguageIndex(SettingsStore &store, int index);
// The code page that "CodePage" in the "Settings" section forces on exports
// and on files without a mark of their encoding; empty when none.
QString ReadCodePageSetting(const SettingsStore &store);

// The main window's normal-state rectangle and whether it was maximized.
struct WindowPlacement
{
    QRect Normal;
    bool Maximized = false;
};
// Each edge missing from the store keeps the one of the current rectangle.
WindowPlacement ReadWindowPlacement(const SettingsStore &store, const QRect &current);
void WriteWindowPlacement(SettingsStore &store, const QRect &normal, bool maximized);

// The recent-file list as saved in "Recent Reports", newest ("0") first.
QStringList ReadRecentFileValues(const SettingsStore &store);
// Erases the section and writes each file, the oldest first, under its position.
void WriteRecentFileValues(SettingsStore &store, const QStringList &newestFirst);
