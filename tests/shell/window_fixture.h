/*
 * Gives each test a shown preview window set up the way the program starts it: a temporary config
 * home, a resource folder holding three language packs and the main help page, a reset process
 * state and no text pack. Every prompt the window raises is appended to prompts and answered Ok
 * instead of being shown. WhenModalShows lets a test act on a modal dialog from inside the loop
 * that dialog runs. OpenFruits, ZoomEntry and CheckedZoomEntries are shortcuts over the window's
 * members.
 */
#pragma once

// The main window as a user meets it: a fresh settings home, the language
// packs and help beside the program, and every prompt collected instead of shown.
#include "model/trozedazi.h"
#include "shell/preview_frm.h"
#include "shell/process_state.h"
#include "shell/report_session.h"
#include "ui/prompt.h"
#include "ui/ui_string.h"

#include <QActionGroup>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

inline const QString WindowData = QStringLiteral(TEST_DATA_DIR "/window");

// Runs act on the modal dialog of type T once it shows.
template <class T> void WhenModalShows(std::function<void(T &)> act)
{
    // Polls every 10 ms and re-arms itself until a modal widget of type T is active, then acts
    // once. If no such dialog ever shows, it keeps polling for as long as the event loop runs.
    QTimer::singleShot(10, [act] {
        if (auto *dialog = qobject_cast<T *>(QApplication::activeModalWidget()))
            act(*dialog);
        else
            WhenModalShows<T>(act);
    });
}

class WindowTest : public ::testing::Test
{
protected:
    QTemporaryDir home;
    QTemporaryDir resources;
    QStringList prompts;
    ScopedPromptHandler handler{[this](const PromptRequest &r) {
        prompts << r.Text;
        return PromptResult::Ok;
    }};
    ProcessState &state = Process();
    std::unique_ptr<TPreviewFrm> window;

    void SetUp() override
    {
        qputenv("FOLIOSCOPE_CONFIG_HOME", home.path().toUtf8());
        qputenv("FOLIOSCOPE_RESOURCE_DIR", resources.path().toUtf8());
        for (const QString name : {"english.lng", "german.lng", "ukrainian.lng"})
            QFile::copy(QStringLiteral(FSC_SOURCE_DIR "/resources/lang/") + name,
                        resources.filePath(name));
        QDir().mkpath(resources.filePath("help"));
        QFile::copy(QStringLiteral(FSC_SOURCE_DIR "/resources/help/fscview.html"),
                    resources.filePath("help/fscview.html"));
        // Each window starts as the process does: without a pack.
        SetUiTextSource(nullptr);
        state.Reset();
        state.SettingsRoot = "Software/Folioscope/Folioscope Viewer/0";
        state.Arguments = {"fscview"};
        window = std::make_unique<TPreviewFrm>(state);
        window->resize(700, 500);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
    void TearDown() override
    {
        window.reset();
        qunsetenv("FOLIOSCOPE_RESOURCE_DIR");
    }
    void OpenFruits() { window->OpenReport(WindowData + "/fruits.dtt"); }
    QAction *ZoomEntry(int zoom)
    {
        // Zoom entries keep their zoom as a negative number in their data, so ZoomEntry(150) finds
        // the entry holding -150. It returns nullptr when no entry has that value.
        for (QAction *a : window->ZoomGroup->actions())
            if (a->data().toInt() == -zoom)
                return a;
        return nullptr;
    }
    QStringList CheckedZoomEntries()
    {
        QStringList checked;
        for (QAction *a : window->ZoomGroup->actions())
            if (a->isChecked())
                checked << a->text();
        return checked;
    }
};
