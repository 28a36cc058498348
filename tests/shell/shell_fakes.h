#pragma once

// Fakes that stand in for the report session and the message box, so that a
// command-line run can be followed call by call.

#include "shell/process_state.h"
#include "shell/session_actions.h"
#include "shell/unattended.h"
#include "ui/prompt.h"
#include "ui/ui_string.h"

#include <QDir>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <memory>

// Records every call as a short line; what LoadAndFormatReport and the print
// and export steps do is up to the test.
class FakeSession : public ReportSessionActions
{
public:
    explicit FakeSession(ProcessState &state) : m_state(state) {}

    QStringList Calls;
    int PageCount = 1;
    // Runs inside LoadAndFormatReport; by default the run formats and goes on
    // to the unattended actions, as the report session does.
    std::function<void()> OnLoad = [this] { RunUnattendedActions(m_state, *this); };
    std::function<void()> OnPrint;
    std::function<void()> OnExport;

    void LoadAndFormatReport() override
    {
        Calls << QStringLiteral("load %1 unattended=%2")
                     .arg(QDir(m_state.CurrentFileName).dirName())
                     .arg(m_state.UnattendedRun);
        if (OnLoad)
            OnLoad();
    }
    int ReportPageCount() const override { return PageCount; }
    void ApplyPrinterOptions() override { Calls << QStringLiteral("apply printer options"); }
    void PrintReport(const QString &aPages, int aCopies, bool aCollate, bool aStretchPrint) override
    {
        Calls << QStringLiteral("print pages=%1 copies=%2 collate=%3 stretch=%4")
                     .arg(aPages)
                     .arg(aCopies)
                     .arg(aCollate)
                     .arg(aStretchPrint);
        if (OnPrint)
            OnPrint();
    }
    void ShowPrinterSetup() override { Calls << QStringLiteral("printer setup"); }
    void ExportReport(const QString &FileName, int ExpType, const ExportOptions &o) override
    {
        Calls << QStringLiteral("export %1 kind=%2 files=%3 pages=%4 gray=%5 email=%6 "
                                "range=%7-%8 cells=%9x%10 sep=%11 eol=%12 enc=%13")
                     .arg(FileName)
                     .arg(ExpType)
                     .arg(o.ExportSeparateFiles)
                     .arg(o.ExportSeparatePages)
                     .arg(o.ExportGrayScale)
                     .arg(o.ExportEmail)
                     .arg(o.ExportPageStart)
                     .arg(o.ExportPageEnd)
                     .arg(o.ExportHorzCellDiff)
                     .arg(o.ExportVertCellDiff)
                     .arg(QString::number(o.ExportTextSeparator.unicode()),
                          o.ExportLineSeparator == QLatin1String("\n") ? QStringLiteral("LF")
                                                                       : QStringLiteral("CRLF"),
                          o.ExportEncoding);
        if (OnExport)
            OnExport();
    }
    void RestoreMinimizedWindow() override { Calls << QStringLiteral("restore window"); }
    void CloseMainWindow() override { Calls << QStringLiteral("close window"); }

private:
    ProcessState &m_state;
};

// Collects the texts of the message boxes instead of showing them.
struct PromptRecorder
{
    QStringList Texts;
    ScopedPromptHandler Handler{[this](const PromptRequest &request) {
        Texts << request.Text;
        return DefaultPromptAnswer(request.Buttons);
    }};
};

// Language texts for the messages of the command line, so that tests see
// which message was chosen.
inline std::shared_ptr<const UiTextSource> CommandLineTexts()
{
    return std::make_shared<UiTextTable>(QHash<int, QString>{
        {26, QStringLiteral("Bad command line.")},
        {28, QStringLiteral("File not found:")},
        {29, QStringLiteral("Folder not found:")},
        {82, QStringLiteral("Cannot change folder.")},
    });
}

// A temporary folder that is the current directory while the object lives.
class TemporaryWorkingFolder
{
public:
    TemporaryWorkingFolder() : m_previous(QDir::currentPath()) { QDir::setCurrent(m_dir.path()); }
    ~TemporaryWorkingFolder() { QDir::setCurrent(m_previous); }
    TemporaryWorkingFolder(const TemporaryWorkingFolder &) = delete;
    TemporaryWorkingFolder &operator=(const TemporaryWorkingFolder &) = delete;

    QString Path(const QString &name = QString()) const
    {
        return name.isEmpty() ? m_dir.path() : m_dir.filePath(name);
    }
    // Creates an empty file (and its folders) under the folder.
    QString Touch(const QString &name) const;
    QString MakeFolder(const QString &name) const;

private:
    QTemporaryDir m_dir;
    QString m_previous;
};
