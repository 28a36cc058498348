#pragma once
// Runs the built program headless the way a user does, for the end-to-end
// suites of the exports.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

inline const QString Fixtures = QStringLiteral(TEST_DATA_DIR "/e2e/");

struct ProgramRun
{
    int ExitCode = -1;
    QString StandardError;
};

// Runs fscview in an empty working folder, so that no file there is taken
// for a data file, with the page stores going to their own folder.
class E2eExport : public ::testing::Test
{
protected:
    ProgramRun Fscview(const QStringList &arguments)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        environment.insert("TMPDIR", Stores.path());
        QProcess program;
        program.setProcessEnvironment(environment);
        program.setWorkingDirectory(Work.path());
        program.start(FSC_BINARY_DIR "/fscview", arguments);
        EXPECT_TRUE(program.waitForFinished(60000)) << "the program must end by itself";
        return {program.exitCode(), QString::fromLocal8Bit(program.readAllStandardError())};
    }

    QString Out(const QString &name) const { return Output.filePath(name); }

    static QByteArray Read(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    bool NoStoreLeft() const { return QDir(Stores.path()).entryList(QDir::Files).isEmpty(); }

    QTemporaryDir Work;
    QTemporaryDir Output;
    QTemporaryDir Stores;
};
