// What the window tests share: a fresh application per test with its own settings and data
// folders and a scripted sound device, modules built in code, and a way to drive modal dialogs.
#pragma once

#include <QByteArrayList>
#include <QList>
#include <QUrl>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "fake_wave_out.h"
#include "mod_app.h"
#include "module_builder.h"
#include "queue_fixture.h"

class CMainFrame;
class CModView;
class CModuleDoc;

class AppTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Starts the program as the desktop would, with these arguments after the program's name.
    CModApp& Start(const std::vector<std::string>& args = {});
    // With one argument, as a shell association passes one file.
    CModApp& Start(const std::string& arg) { return Start(std::vector<std::string>{arg}); }
    // Closes the main window (settings written) and ends the program (recent files written).
    void Quit();

    // Delivers events until the folders handed to the queue have been looked through (or a
    // generous while has passed, which fails the test).
    void WaitForImports();

    CMainFrame& Frame() const;
    CModView& View() const;
    // Drops the files on the main window as a file manager would; true if the window took them.
    bool Drop(const QList<QUrl>& urls, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    CModuleDoc& Doc() const;

    // The settings file of a program named zorbu, and its contents.
    std::string SettingsPath() const;
    void WriteSettings(const std::string& text) const;
    std::string Setting(const std::string& section, const std::string& key) const;  // "<absent>" if missing

    // A module file in the test's folder.
    QString WriteModule(const std::string& name, const modbuild::ModuleBuilder& module) const;
    QString Folder() const { return m_dir.path(); }

    // Where the program lives: its name gives the settings file's, its folder tells an install.
    QString m_exePath;
    std::shared_ptr<FakeWaveOutScript> m_script;
    // The sound device the program gets; the scripted one unless a test sets another before Start.
    WaveOutFactory m_waveOut;
    std::unique_ptr<CModApp> m_app;

private:
    QTemporaryDir m_dir;
    QByteArray m_oldConfig, m_oldData;
    int m_nNice = 0;
};

// A song of `orders` orders of pattern 0 at speed 6, one note on channel 0, and named samples.
modbuild::ModuleBuilder Song(unsigned orders, const std::string& title = "song");

// Runs open(), which starts a modal dialog, and calls drive() with that dialog once it shows;
// drive must end the dialog. Fails the test if no modal dialog appears.
void WithModal(const std::function<void()>& open, const std::function<void(QWidget*)>& drive);

// Paths as the file system's bytes, as the document and the recent-file list hold them.
QByteArrayList NativePaths(const QStringList& paths);

// Delivers the posted events (the device's completions, the Play command, queued calls).
void Deliver();
