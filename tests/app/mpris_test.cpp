// The window as an MPRIS 2 player on a session bus of the test's own, asked and driven from
// another connection as the desktop's sound menu and media keys would: its properties, the
// announcements of their changes, Play, Pause, Stop, Next, Previous, Seek and SetPosition.
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <QFile>

#include <gtest/gtest.h>

#include <memory>

#include "app_fixture.h"
#include "main_frame.h"
#include "module_doc.h"
#include "module_file.h"
#include "command_ids.h"
#include "volume_control.h"
#include "mpris_service.h"
#include "mpris_signal_spy.h"
#include "play_queue.h"
#include "session_bus.h"

namespace {

constexpr char kService[] = "org.mpris.MediaPlayer2.zorbu";
constexpr char kPath[] = "/org/mpris/MediaPlayer2";
constexpr char kRoot[] = "org.mpris.MediaPlayer2";
constexpr char kPlayer[] = "org.mpris.MediaPlayer2.Player";
constexpr char kProperties[] = "org.freedesktop.DBus.Properties";

QString Text(const char* ascii)
{
    return QString::fromLatin1(ascii);
}

// A song of `orders` orders of 7.68 s each.
modbuild::ModuleBuilder Tune(const std::string& title, unsigned orders)
{
    return Song(orders, title);
}

class MprisTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        ASSERT_TRUE(m_bus.Started()) << "dbus-daemon could not be started (is it installed?)";
        m_serviceBus = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(
            QString::fromStdString(m_bus.Address()), QStringLiteral("mpris-test-window")));
        m_client = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(
            QString::fromStdString(m_bus.Address()), QStringLiteral("mpris-test-client")));
        ASSERT_TRUE(m_serviceBus->isConnected());
        ASSERT_TRUE(m_client->isConnected());
    }
    void TearDown() override
    {
        m_mpris.reset();
        m_spy.reset();
        m_serviceBus.reset();
        m_client.reset();
        QDBusConnection::disconnectFromBus(QStringLiteral("mpris-test-window"));
        QDBusConnection::disconnectFromBus(QStringLiteral("mpris-test-client"));
        AppTest::TearDown();
    }

    // Starts the window with these modules and puts it on the bus.
    void StartOnBus(const std::vector<std::pair<std::string, unsigned>>& songs)
    {
        std::vector<std::string> args;
        for (const auto& [name, orders] : songs)
            args.push_back(WriteModule(name, Tune(name, orders)).toStdString());
        Start(args);
        m_mpris = std::make_unique<CMprisService>(*m_app, *m_serviceBus);
        ASSERT_EQ(m_mpris->ServiceName().toStdString(), kService);
        m_spy = std::make_unique<MprisSignalSpy>(*m_client, Text(kService), Text(kPath));
        Settle();
    }
    // Lets the window answer and announce.
    void Settle()
    {
        for (int i = 0; i < 5; ++i)
            Deliver();
    }

    QDBusMessage Call(const char* interface, const char* method, const QVariantList& args = {})
    {
        QDBusMessage message =
            QDBusMessage::createMethodCall(Text(kService), Text(kPath), Text(interface), Text(method));
        message.setArguments(args);
        // The window answers on this thread: wait with the event loop running.
        QDBusPendingCall call = m_client->asyncCall(message);
        EXPECT_TRUE(RunEventsUntil([&] { return call.isFinished(); }, 10000)) << method;
        Settle();
        return call.reply();
    }
    QVariant Get(const char* interface, const char* property)
    {
        const QDBusMessage reply = Call(kProperties, "Get", {Text(interface), Text(property)});
        EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << property << " " << reply.errorMessage().toStdString();
        if (reply.arguments().isEmpty())
            return {};
        return reply.arguments().constFirst().value<QDBusVariant>().variant();
    }
    QString Status() { return Get(kPlayer, "PlaybackStatus").toString(); }
    qlonglong Position() { return Get(kPlayer, "Position").toLongLong(); }
    QVariantMap Metadata()
    {
        QVariantMap map;
        Get(kPlayer, "Metadata").value<QDBusArgument>() >> map;
        return map;
    }
    QString MetaText(const char* key) { return Metadata().value(Text(key)).toString(); }
    QDBusObjectPath TrackId() { return Metadata().value(QStringLiteral("mpris:trackid")).value<QDBusObjectPath>(); }
    std::string Url(const char* name) const
    {
        return "file://" + (QFile::encodeName(Folder()) + '/' + name).toPercentEncoding("/").toStdString();
    }

    e2e::PrivateSessionBus m_bus;
    std::unique_ptr<QDBusConnection> m_serviceBus;
    std::unique_ptr<QDBusConnection> m_client;
    std::unique_ptr<CMprisService> m_mpris;
    std::unique_ptr<MprisSignalSpy> m_spy;
};

TEST_F(MprisTest, ThePlayerIsOnTheBusWithWhatTheDesktopAsksOfIt)
{
    StartOnBus({{"a.mod", 1}});
    EXPECT_EQ(Get(kRoot, "Identity").toString().toStdString(), "ZORBU");
    EXPECT_EQ(Get(kRoot, "DesktopEntry").toString().toStdString(), "zorbu");
    EXPECT_TRUE(Get(kRoot, "CanQuit").toBool());
    EXPECT_TRUE(Get(kRoot, "CanRaise").toBool());
    EXPECT_FALSE(Get(kRoot, "HasTrackList").toBool());
    EXPECT_EQ(Get(kRoot, "SupportedMimeTypes").toStringList(), QStringList{QStringLiteral("audio/x-mod")});
    EXPECT_EQ(Get(kRoot, "SupportedUriSchemes").toStringList(), QStringList{QStringLiteral("file")});
    EXPECT_TRUE(Get(kPlayer, "CanControl").toBool());
    EXPECT_DOUBLE_EQ(Get(kPlayer, "Rate").toDouble(), 1.0);
}

TEST_F(MprisTest, StatusAndMetadataAreThoseOfTheSongPlayingAndNextMovesOn)
{
    StartOnBus({{"a.mod", 1}, {"b.mod", 2}});
    EXPECT_EQ(Status().toStdString(), "Playing");
    EXPECT_EQ(MetaText("xesam:title").toStdString(), "a.mod");
    EXPECT_EQ(MetaText("xesam:url").toStdString(), Url("a.mod"));
    EXPECT_EQ(Metadata().value(QStringLiteral("mpris:length")).toLongLong(), 7680000);
    const QDBusObjectPath first = TrackId();
    EXPECT_TRUE(first.path().startsWith(QStringLiteral("/org/zorbu/Zorbu/track/")));
    EXPECT_TRUE(Get(kPlayer, "CanGoNext").toBool());
    EXPECT_FALSE(Get(kPlayer, "CanGoPrevious").toBool());

    m_spy->Clear();
    Call(kPlayer, "Next");
    EXPECT_EQ(MetaText("xesam:url").toStdString(), Url("b.mod"));
    EXPECT_EQ(Metadata().value(QStringLiteral("mpris:length")).toLongLong(), 15360000);
    EXPECT_NE(TrackId(), first);
    EXPECT_FALSE(Get(kPlayer, "CanGoNext").toBool());
    EXPECT_TRUE(Get(kPlayer, "CanGoPrevious").toBool());
    // The change was announced, with the new values.
    ASSERT_TRUE(RunEventsUntil([&] { return m_spy->Changed().contains(QStringLiteral("CanGoPrevious")); }, 5000));
    EXPECT_TRUE(m_spy->Changed().value(QStringLiteral("CanGoPrevious")).toBool());
    EXPECT_TRUE(m_spy->Changed().contains(QStringLiteral("Metadata")));

    Call(kPlayer, "Previous");
    EXPECT_EQ(TrackId(), first);
}

TEST_F(MprisTest, PauseKeepsThePlaceStopGoesBackToTheTopAndEachIsAnnounced)
{
    StartOnBus({{"a.mod", 2}});
    SongPosition heard = 0;
    // Some way into the song.
    Doc().SetPlayPosition(70);
    Call(kPlayer, "Pause");
    EXPECT_EQ(Status().toStdString(), "Paused");
    EXPECT_FALSE(Doc().m_bPlaying);
    heard = Doc().HeardPosition();
    EXPECT_EQ(Position(), static_cast<qlonglong>(Doc().m_pModule->TimeAtPositionMs(heard)) * 1000);
    EXPECT_GE(Position(), 70 * 120000);
    EXPECT_EQ(m_spy->Changed().value(QStringLiteral("PlaybackStatus")).toString().toStdString(), "Paused");

    Call(kPlayer, "PlayPause");
    EXPECT_EQ(Status().toStdString(), "Playing");
    EXPECT_EQ(Doc().HeardPosition(), heard) << "it goes on from where it paused";

    Call(kPlayer, "Stop");
    EXPECT_EQ(Status().toStdString(), "Stopped");
    EXPECT_EQ(Position(), 0);
    EXPECT_EQ(m_spy->Changed().value(QStringLiteral("PlaybackStatus")).toString().toStdString(), "Stopped");
    Call(kPlayer, "Play");
    EXPECT_EQ(Status().toStdString(), "Playing");
    EXPECT_EQ(Doc().HeardPosition(), 0u);
}

TEST_F(MprisTest, VolumeIsTheWindowsAndASetOneMovesItsSlider)
{
    StartOnBus({{"a.mod", 1}});
    EXPECT_DOUBLE_EQ(Get(kPlayer, "Volume").toDouble(), 1.0);
    const QDBusMessage reply =
        Call(kProperties, "Set", {Text(kPlayer), Text("Volume"), QVariant::fromValue(QDBusVariant(0.5))});
    EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
    EXPECT_EQ(Frame().m_pVolume->Percent(), 50);
    EXPECT_EQ(Doc().Volume(), 50);
    EXPECT_DOUBLE_EQ(m_spy->Changed().value(QStringLiteral("Volume")).toDouble(), 0.5);

    // The window's own keys are announced as well; out of range is the nearest end.
    Frame().Action(ID_VOLUME_DOWN)->trigger();
    Settle();
    EXPECT_DOUBLE_EQ(Get(kPlayer, "Volume").toDouble(), 0.45);
    EXPECT_DOUBLE_EQ(m_spy->Changed().value(QStringLiteral("Volume")).toDouble(), 0.45);
    Call(kProperties, "Set", {Text(kPlayer), Text("Volume"), QVariant::fromValue(QDBusVariant(3.0))});
    EXPECT_EQ(Frame().m_pVolume->Percent(), 100);
    Call(kProperties, "Set", {Text(kPlayer), Text("Volume"), QVariant::fromValue(QDBusVariant(-1.0))});
    EXPECT_EQ(Frame().m_pVolume->Percent(), 0);
}

TEST_F(MprisTest, PausedAtTheVeryStartIsPausedAndASongPlayedToItsEndIsStopped)
{
    StartOnBus({{"a.mod", 1}});
    Call(kPlayer, "Pause");
    EXPECT_EQ(Status().toStdString(), "Paused");
    Call(kPlayer, "Play");
    for (int n = 0; Doc().m_bPlaying && n < 1000; ++n) {
        m_script->Complete(1);
        Deliver();
    }
    Settle();
    EXPECT_EQ(Status().toStdString(), "Stopped");
    EXPECT_TRUE(Get(kPlayer, "CanPlay").toBool()) << "it plays again from the top";
}

TEST_F(MprisTest, SetPositionAndSeekMoveTheSongBySongTimeAndSaySo)
{
    StartOnBus({{"a.mod", 3}, {"b.mod", 1}});
    const QDBusObjectPath track = TrackId();
    Call(kPlayer, "SetPosition", {QVariant::fromValue(track), qlonglong(7680000 + 5 * 120000 + 60000)});
    EXPECT_EQ(Doc().HeardPosition(), 64u + 5);
    EXPECT_EQ(Position(), (7680 + 5 * 120) * 1000);
    ASSERT_TRUE(RunEventsUntil([&] { return !m_spy->Seeks().isEmpty(); }, 5000));
    EXPECT_EQ(m_spy->Seeks().constLast(), (7680 + 5 * 120) * 1000);

    // For another song, or beyond this one, or before it: nothing.
    const QDBusObjectPath other(QStringLiteral("/org/zorbu/Zorbu/track/999"));
    Call(kPlayer, "SetPosition", {QVariant::fromValue(other), qlonglong(0)});
    Call(kPlayer, "SetPosition", {QVariant::fromValue(track), qlonglong(3 * 7680000 + 1)});
    Call(kPlayer, "SetPosition", {QVariant::fromValue(track), qlonglong(-1)});
    EXPECT_EQ(Doc().HeardPosition(), 64u + 5);

    Call(kPlayer, "Seek", {qlonglong(-600000)});
    EXPECT_EQ(Doc().HeardPosition(), 64u);
    Call(kPlayer, "Seek", {qlonglong(-100000000)});
    EXPECT_EQ(Doc().HeardPosition(), 0u) << "before the start is the start";
    // Past the end is the next song.
    Call(kPlayer, "Seek", {qlonglong(4 * 7680000)});
    EXPECT_EQ(MetaText("xesam:title").toStdString(), "b.mod");
}

TEST_F(MprisTest, ASecondWindowTakesANameOfItsOwnAndWithoutABusNothingIsThere)
{
    StartOnBus({{"a.mod", 1}});
    QDBusConnection other =
        QDBusConnection::connectToBus(QString::fromStdString(m_bus.Address()), QStringLiteral("mpris-test-other"));
    {
        const CMprisService second(*m_app, other);
        EXPECT_EQ(second.ServiceName().toStdString(), std::string(kService) + ".instance" + std::to_string(::getpid()));
    }
    QDBusConnection::disconnectFromBus(QStringLiteral("mpris-test-other"));

    const QDBusConnection none =
        QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/bus"), QStringLiteral("mpris-test-none"));
    const CMprisService alone(*m_app, none);
    EXPECT_TRUE(alone.ServiceName().isEmpty());
    QDBusConnection::disconnectFromBus(QStringLiteral("mpris-test-none"));
}

TEST_F(MprisTest, QuitClosesTheWindowAndRaiseBringsItForward)
{
    StartOnBus({{"a.mod", 1}});
    Call(kRoot, "Raise");
    EXPECT_TRUE(Frame().isVisible());
    Call(kRoot, "Quit");
    EXPECT_FALSE(Frame().isVisible());
    EXPECT_EQ(Setting("Window", "ToolBar"), "1") << "closed the ordinary way, settings written";
}

}  // namespace
