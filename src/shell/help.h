#pragma once

#include <QString>
#include <QUrl>
#include <functional>

// The help file of a language: "fscview_ukr.html" for Ukrainian, otherwise
// "fscview.html". The file is the table of contents; the topic pages
// ("general.htm", "export.htm", ...) lie beside it.
QString HelpFileNameFor(int languageIndex);

// The page a topic opens: Topic is a page name, optionally followed by "|"
// and a suffix appended after ".htm" (an anchor, for example). An empty page
// opens the help file itself.
QUrl HelpTopicUrl(const QString &helpFile, const QString &Topic);

// The process's help: the application's help file, the help hook that
// reports a missing file, and the help windows that show pages.
class HelpSystem
{
public:
    static HelpSystem &Instance();

    const QString &HelpFile() const { return m_helpFile; }
    void SetHelpFile(const QString &fileName) { m_helpFile = fileName; }

    // Whether the main window is showing; the missing-file message needs one.
    std::function<bool()> MainWindowShowing;
    // Shows a page; by default a help window of the program. Tests replace it.
    std::function<void(const QUrl &)> Viewer;

    // The application's help hook: with the main window showing and no help
    // file, an error box with message 93 formatted with the file's name.
    void AppOnHelp();
    void ShowHelpTopic(const QString &Topic);
    // At process end: closes every help window, when the help file exists.
    void CloseAll();

private:
    QString m_helpFile;
};

// ShowHelpTopic of the process's help system.
void ShowHelpTopic(const QString &Topic);
