// The window on a real sound server of the test's own (PulseAudio with one null sink, through
// SDL): the output goes away mid-song, by its sink being unloaded or the server dying. Playback
// stops, the window says so once without a box, Play works again once there is an output, and
// the settings are saved at close as always.
#include <QApplication>
#include <QStatusBar>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "app_fixture.h"
#include "command_ids.h"
#include "main_frame.h"
#include "module_doc.h"
#include "notice_bar.h"
#include "pulse_server.h"
#include "sdl_wave_out.h"

namespace {

// Hang guards only: each wait ends as soon as its condition holds.
constexpr int kGuardMs = 10000;

enum class Loss { kSinkUnloaded, kServerKilled };

class LostDeviceTest : public AppTest, public testing::WithParamInterface<Loss> {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        if (!PulseServer::Available())
            GTEST_SKIP() << "pulseaudio and pactl are not installed";
        m_server = std::make_unique<PulseServer>(Folder().toStdString());
        ASSERT_TRUE(m_server->Running()) << m_server->Log();
        m_server->ExportClientEnvironment();
        setenv("SDL_AUDIODRIVER", "pulseaudio", 1);
        m_waveOut = [] { return std::make_unique<CSdlWaveOut>(); };
    }
    void TearDown() override
    {
        AppTest::TearDown();
        m_server.reset();
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        for (const char* name : {"PULSE_SERVER", "PULSE_CLIENTCONFIG"})
            unsetenv(name);
    }
    bool WaitFor(const std::function<bool()>& condition) { return QTest::qWaitFor(condition, kGuardMs); }

    std::unique_ptr<PulseServer> m_server;
};

TEST_P(LostDeviceTest, PlaybackStopsTheWindowSaysSoOnceAndPlayWorksOnceTheOutputIsBack)
{
    Start();
    ASSERT_NE(m_app->OpenDocumentFile(WriteModule("long.mod", Song(20))), nullptr);
    Deliver();
    ASSERT_TRUE(Doc().m_bPlaying) << Frame().statusBar()->currentMessage().toStdString() << m_server->Log();
    QTest::qWait(300);  // well into the song

    if (GetParam() == Loss::kSinkUnloaded)
        ASSERT_TRUE(m_server->UnloadSink());
    else
        m_server->Kill();
    ASSERT_TRUE(WaitFor([&] { return !Doc().m_bPlaying; }));
    const QString message = Frame().statusBar()->currentMessage();
    EXPECT_TRUE(message.contains(QStringLiteral("sound device went away"))) << message.toStdString();
    EXPECT_EQ(Frame().Notice()->Lines().size(), 1) << "said once";
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_TRUE(Frame().Action(ID_MODULE_PLAY)->isEnabled());
    QTest::qWait(500);
    EXPECT_EQ(Frame().Notice()->Lines().size(), 1) << "said once";

    // The output is back: Play plays again, without restarting the program.
    if (GetParam() == Loss::kSinkUnloaded)
        ASSERT_TRUE(m_server->LoadSink());
    else
        ASSERT_TRUE(m_server->Start()) << m_server->Log();
    Frame().Action(ID_MODULE_PLAY)->trigger();
    Deliver();
    EXPECT_TRUE(Doc().m_bPlaying) << Frame().statusBar()->currentMessage().toStdString();
    QTest::qWait(300);
    EXPECT_TRUE(Doc().m_bPlaying);

    Quit();
    EXPECT_NE(Setting("Window", "Position"), "<absent>") << "the settings are saved at close as always";
    EXPECT_EQ(Setting("Audio", "Quality"), std::to_string(CMainFrame::kNewInstallQuality)) << "a new install's choice, kept";
}

INSTANTIATE_TEST_SUITE_P(Losses, LostDeviceTest, testing::Values(Loss::kSinkUnloaded, Loss::kServerKilled),
                         [](const auto& info) {
                             return std::string(info.param == Loss::kSinkUnloaded ? "SinkUnloaded" : "ServerKilled");
                         });

}  // namespace
