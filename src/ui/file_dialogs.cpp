/*
 * Turns a "|"-separated filter string into entries and name filters for the toolkit's QFileDialog,
 * and wraps that dialog for callers that set properties first and then call Execute. Execute runs
 * Prepare (title, name filters, start folder, proposed name, optional extension panel), then the
 * modal loop, then AfterOk, which reads back the full file name and the 1-based filter index,
 * reports the check box, stores the folder and may change the current directory. Prepare builds
 * nameFilters() from FEntries in order, and FilterChosen and AfterOk map a name filter back to its
 * entry by that position.
 */
#include "ui/file_dialogs.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

QList<FileFilterEntry> ParseFileFilter(const QString &filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QList<FileFilterEntry> entries;
    // Parts are read two at a time, so a trailing description without a pattern part is ignored:
    // "A|*.a|B" gives one entry.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        FileFilterEntry entry;
        entry.Description = parts[i].trimmed();
        // Empty and blank patterns are skipped, so "*.a;;*.b" gives two patterns.
        for (const QString &pattern : parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts))
            if (!pattern.trimmed().isEmpty())
                entry.Patterns << pattern.trimmed();
        if (!entry.Description.isEmpty() && !entry.Patterns.isEmpty())
            entries << entry;
    }
    return entries;
}

QString NameFilterOf(const FileFilterEntry &entry)
{
    QString description = entry.Description;
    const QString listed = entry.Patterns.join(QLatin1Char(' '));
    // Example: "Templates (*.dtt)" with patterns {"*.dtt"} has "*.dtt" inside the brackets, equal
    // to the listed text, so the description becomes "Templates" and the result is "Templates
    // (*.dtt)" rather than "Templates (*.dtt) (*.dtt)".
    const qsizetype open = description.lastIndexOf(QLatin1Char('('));
    if (open >= 0 && description.endsWith(QLatin1Char(')'))) {
        QString inside = description.mid(open + 1, description.size() - open - 2);
        inside.replace(QLatin1Char(';'), QLatin1Char(' '));
        if (inside.simplified() == listed)
            description = description.left(open).trimmed();
    }
    return description + QStringLiteral(" (") + listed + QLatin1Char(')');
}

QString FilterExtension(const FileFilterEntry &entry)
{
    if (entry.Patterns.isEmpty())
        return {};
    const QString &first = entry.Patterns.front();
    // "*.dtt" gives "dtt"; "*.*" gives "*", which is wild and so yields empty; "README" has no dot
    // and yields empty.
    const qsizetype dot = first.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return {};
    const QString extension = first.mid(dot + 1);
    const bool wild = extension.contains(QLatin1Char('*')) || extension.contains(QLatin1Char('?'));
    return wild ? QString() : extension;
}

// ---- TKZOpenDialog ----

TKZOpenDialog::TKZOpenDialog(QWidget *parent) : TKZOpenDialog(parent, AcceptOpen)
{
}

TKZOpenDialog::TKZOpenDialog(QWidget *parent, AcceptMode mode) : QFileDialog(parent)
{
    setOption(DontUseNativeDialog, true);
    setAcceptMode(mode);
    // Save mode accepts a name that does not exist yet; open mode only an existing file.
    setFileMode(mode == AcceptOpen ? ExistingFile : AnyFile);

    ExtensionPanel = new QWidget(this);
    ExtensionPanel->setObjectName(QStringLiteral("ExtensionPanel"));
    auto *column = new QVBoxLayout(ExtensionPanel);
    column->setContentsMargins(0, 4, 0, 0);
    CheckBox = new QCheckBox(ExtensionPanel);
    InfoLabel = new QLabel(ExtensionPanel);
    InfoLabel->setWordWrap(true);
    InfoLabel->hide();
    column->addWidget(CheckBox);
    column->addWidget(InfoLabel);
    ExtensionPanel->hide();
    // The panel spans a new row below the dialog's grid; with any other layout it is never placed.
    if (auto *grid = qobject_cast<QGridLayout *>(layout()))
        grid->addWidget(ExtensionPanel, grid->rowCount(), 0, 1, grid->columnCount());

    connect(this, &QFileDialog::filterSelected, this, &TKZOpenDialog::FilterChosen);
    connect(this, &QFileDialog::currentChanged, this, &TKZOpenDialog::SelectionChanged);
}

void TKZOpenDialog::SetFilter(const QString &value)
{
    FFilter = value;
    // The entries reach the dialog only in Prepare, not here.
    FEntries = ParseFileFilter(value);
}

void TKZOpenDialog::SetDefaultExt(const QString &value)
{
    // ".txt" and "txt" both store "txt".
    FDefaultExt = value.startsWith(QLatin1Char('.')) ? value.mid(1) : value;
}

QString TKZOpenDialog::StartFolder() const
{
    // Each candidate must still be an existing folder; a stale remembered folder falls through to
    // the process's current directory.
    if (!FInitialDir.isEmpty() && QFileInfo(FInitialDir).isDir())
        return QFileInfo(FInitialDir).absoluteFilePath();
    if (FolderMemory.Read) {
        const QString remembered = FolderMemory.Read();
        if (!remembered.isEmpty() && QFileInfo(remembered).isDir())
            return QFileInfo(remembered).absoluteFilePath();
    }
    return QDir::currentPath();
}

void TKZOpenDialog::Prepare()
{
    if (!FTitle.isEmpty())
        setWindowTitle(FTitle);
    QStringList names;
    for (const FileFilterEntry &entry : FEntries)
        names << NameFilterOf(entry);
    setNameFilters(names);
    // An index of 0 or past the entry count falls back to the first filter: index 3 with two
    // filters selects the first.
    const int index = FFilterIndex >= 1 && FFilterIndex <= names.size() ? FFilterIndex : 1;
    if (!names.isEmpty()) {
        selectNameFilter(names[index - 1]);
        // Called directly so the default suffix follows the initial filter without waiting for a
        // change by the user.
        FilterChosen(names[index - 1]);
    } else {
        setDefaultSuffix(FDefaultExt);
    }
    setDirectory(StartFolder());
    if (!FFileName.isEmpty())
        selectFile(FFileName);

    // The panel appears only when OnGetCheckParams is assigned; the check box and label are reset
    // on each run before the callback sets them up.
    FPanelInUse = static_cast<bool>(OnGetCheckParams);
    if (FPanelInUse) {
        CheckBox->setText(QString());
        CheckBox->setChecked(false);
        CheckBox->setEnabled(true);
        CheckBox->show();
        InfoLabel->clear();
        InfoLabel->hide();
        OnGetCheckParams(*this, *CheckBox);
    }
    ExtensionPanel->setVisible(FPanelInUse);
}

void TKZOpenDialog::FilterChosen(const QString &nameFilter)
{
    const QStringList names = nameFilters();
    const qsizetype index = names.indexOf(nameFilter);
    QString extension;
    if (index >= 0 && index < FEntries.size())
        extension = FilterExtension(FEntries[index]);
    // The chosen filter's own extension wins; a wild or missing one falls back to DefaultExt.
    setDefaultSuffix(extension.isEmpty() ? FDefaultExt : extension);
}

void TKZOpenDialog::SelectionChanged(const QString &path)
{
    if (FPanelInUse && OnGetFileInfo)
        OnGetFileInfo(*this, path, *InfoLabel);
}

void TKZOpenDialog::AfterOk()
{
    const QStringList chosen = selectedFiles();
    // Empty when nothing is selected, otherwise made absolute.
    FFileName = chosen.isEmpty() ? QString() : QFileInfo(chosen.front()).absoluteFilePath();
    const qsizetype index = nameFilters().indexOf(selectedNameFilter());
    if (index >= 0)
        FFilterIndex = int(index) + 1;
    if (FPanelInUse && OnGetChecked)
        OnGetChecked(*this, CheckBox->isChecked());
    const QString folder = QFileInfo(FFileName).absolutePath();
    if (FolderMemory.Write)
        FolderMemory.Write(folder);
    if (!FNoChangeDir)
        QDir::setCurrent(folder);
}

bool TKZOpenDialog::Execute()
{
    Prepare();
    const bool chosen = exec() == QDialog::Accepted;
    if (chosen)
        AfterOk();
    // Cleared so SelectionChanged stops calling OnGetFileInfo outside a run.
    FPanelInUse = false;
    return chosen;
}

// ---- TKZSaveDialog ----

TKZSaveDialog::TKZSaveDialog(QWidget *parent) : TKZOpenDialog(parent, AcceptSave)
{
    // The save dialog starts without overwrite confirmation until SetOverwritePrompt(true) is
    // called.
    SetOverwritePrompt(false);
}
