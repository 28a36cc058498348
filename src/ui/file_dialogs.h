#pragma once

#include <QFileDialog>
#include <QStringList>
#include <functional>

class QCheckBox;
class QLabel;

// One entry of a dialog filter: "Report templates (*.dtt)" with its patterns.
struct FileFilterEntry
{
    QString Description;
    QStringList Patterns;
};

// A filter as the language packs write it: descriptions and patterns
// alternating, separated by "|", several patterns of one entry by ";"
// ("Templates (*.dtt)|*.dtt|All files (*.*)|*.*"). An entry without a pattern
// or without a description is dropped.
QList<FileFilterEntry> ParseFileFilter(const QString &filter);

// The entry as the file dialog lists it: the description, with the patterns in
// parentheses (replacing a parenthesised copy of them that ends the description).
QString NameFilterOf(const FileFilterEntry &entry);

// The extension a typed name without one receives under this entry: that of
// its first pattern when the pattern names one ("*.dtt" gives "dtt"), else empty.
QString FilterExtension(const FileFilterEntry &entry);

class TKZOpenDialog;
using TOnGetCheckParamsEvent = std::function<void(TKZOpenDialog &Sender, QCheckBox &CheckBox)>;
using TOnGetCheckedEvent = std::function<void(TKZOpenDialog &Sender, bool Checked)>;
using TOnGetFileInfoEvent =
    std::function<void(TKZOpenDialog &Sender, const QString &FileName, QLabel &InfoLabel)>;

// Where the file dialogs start when no initial folder is given, and where they
// keep the folder of the file chosen last; the shell backs it with the settings.
struct TKZFolderMemory
{
    std::function<QString()> Read;
    std::function<void(const QString &Folder)> Write;
};

// The open dialog: the toolkit's own file dialog (never the desktop's, so that
// the extension panel can sit in it) with the filter, default extension and
// initial folder of the common dialogs. With OnGetCheckParams assigned the
// extension panel below the file list shows a check box and an information
// label; OnGetFileInfo hears of every change of selection and OnGetChecked of
// the check box's state after OK.
class TKZOpenDialog : public QFileDialog
{
    Q_OBJECT
public:
    explicit TKZOpenDialog(QWidget *parent = nullptr);

    QString Title() const { return FTitle; }
    void SetTitle(const QString &value) { FTitle = value; }
    // Descriptions and patterns separated by "|" (see ParseFileFilter).
    QString Filter() const { return FFilter; }
    void SetFilter(const QString &value);
    // 1-based; after OK the index of the filter in use.
    int FilterIndex() const { return FFilterIndex; }
    void SetFilterIndex(int value) { FFilterIndex = value; }
    // Without the dot; appended to a typed name without extension when the
    // chosen filter names no extension of its own.
    QString DefaultExt() const { return FDefaultExt; }
    void SetDefaultExt(const QString &value);
    QString InitialDir() const { return FInitialDir; }
    void SetInitialDir(const QString &value) { FInitialDir = value; }
    // Before Execute: the name proposed; after OK: the full name chosen.
    QString FileName() const { return FFileName; }
    void SetFileName(const QString &value) { FFileName = value; }
    // The common dialogs make the chosen file's folder the current one unless told not to.
    bool NoChangeDir() const { return FNoChangeDir; }
    void SetNoChangeDir(bool value) { FNoChangeDir = value; }

    TOnGetCheckParamsEvent OnGetCheckParams;
    TOnGetCheckedEvent OnGetChecked;
    TOnGetFileInfoEvent OnGetFileInfo;
    TKZFolderMemory FolderMemory;

    // The folder the dialog opens in: InitialDir when it is an existing
    // folder, else the remembered one when it still exists, else the current one.
    QString StartFolder() const;

    // Shows the dialog modally; true when a file was chosen with OK.
    bool Execute();

    QWidget *ExtensionPanel;
    QCheckBox *CheckBox;
    QLabel *InfoLabel;

protected:
    TKZOpenDialog(QWidget *parent, AcceptMode mode);

private:
    void Prepare();
    void AfterOk();
    void FilterChosen(const QString &nameFilter);
    void SelectionChanged(const QString &path);

    QString FTitle;
    QString FFilter;
    QList<FileFilterEntry> FEntries;
    int FFilterIndex = 1;
    QString FDefaultExt;
    QString FInitialDir;
    QString FFileName;
    bool FNoChangeDir = false;
    bool FPanelInUse = false;
};

// The save dialog: the open dialog for a new or replaced file, asking before
// it replaces one when OverwritePrompt is set.
class TKZSaveDialog : public TKZOpenDialog
{
    Q_OBJECT
public:
    explicit TKZSaveDialog(QWidget *parent = nullptr);

    bool OverwritePrompt() const { return !testOption(DontConfirmOverwrite); }
    void SetOverwritePrompt(bool value) { setOption(DontConfirmOverwrite, !value); }
};
