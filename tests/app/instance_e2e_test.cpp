// One player per user, with the program itself: a second `zorbu FILE` hands FILE to the window
// that is open and ends, over a session bus of the test's own and over the local socket where
// there is no bus; --new-window opts out; a window that does not answer or that died is no
// obstacle to a new one.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <list>
#include <mutex>
#include <string>
#include <thread>

#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "e2e_support.h"
#include "module_builder.h"
#include "profile.h"

namespace {

using namespace e2e;
using namespace std::chrono_literals;

constexpr char kServiceName[] = "org.zorbu.Zorbu";

enum class Transport { bus, socket };

// A song that plays for a minute: the windows are closed long before it ends.
modbuild::ModuleBuilder LongSong()
{
    modbuild::ModuleBuilder m(4);
    const int s = m.AddSample(modbuild::Sample::Square("lead", 64, 16).Loop(0, 64));
    m.SetCell(0, 0, 0, modbuild::Note(428, static_cast<std::uint8_t>(s)));
    m.SetOrders(std::vector<std::uint8_t>(8, 0));
    return m;
}

// Whether a window listens at the socket: a connection is taken (and dropped again at once).
bool Listening(const fs::path& socket)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, socket.c_str(), sizeof address.sun_path - 1);
    const bool taken = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return taken;
}

class InstanceTest : public testing::TestWithParam<Transport> {
protected:
    void SetUp() override
    {
        m_env = DesktopEnvironment(m_scratch.Path());
        m_env["SDL_AUDIODRIVER"] = "dummy";
        if (GetParam() == Transport::bus) {
            m_bus = std::make_unique<PrivateSessionBus>();
            ASSERT_TRUE(m_bus->Started()) << "dbus-daemon could not be started (is it installed?)";
            m_env["DBUS_SESSION_BUS_ADDRESS"] = m_bus->Address();
        }
        for (const char* name : {"a.mod", "b.mod", "c.mod"})
            ASSERT_TRUE(LongSong().WriteTo(Module(name)));
    }
    void TearDown() override
    {
        for (Child& c : m_children) {
            if (IsRunning(c.pid)) {
                kill(c.pid, SIGCONT);
                kill(c.pid, SIGKILL);
                Wait(c.pid, 10s);
            }
        }
    }

    std::string Module(const char* name) const { return (m_scratch.Path() / name).string(); }
    Child& Start(const std::vector<std::string>& args)
    {
        m_children.push_back(Spawn(args, m_env));
        return m_children.back();
    }
    // Every window writes the document type's desktop entry as it starts, just before it can be
    // closed the ordinary way.
    fs::path DesktopEntry() const { return m_scratch.Path() / "data" / "applications" / "ZORBU.Document.desktop"; }
    // Starts a window and waits until it is up.
    Child& StartWindow(const std::vector<std::string>& args)
    {
        std::error_code error;
        fs::remove(DesktopEntry(), error);
        Child& child = Start(args);
        EXPECT_TRUE(WaitFor([&] { return fs::exists(DesktopEntry()); }, 60s)) << "no window came up";
        return child;
    }
    // The first window is ready for later starts once it serves: its name is on the bus, or its
    // socket is there.
    bool Serving() const
    {
        if (m_bus)
            return m_bus->HasOwner(kServiceName);
        return fs::exists(m_scratch.Path() / "run" / "zorbu" / "instance");
    }
    // Closes the window as a desktop session does; its settings are written.
    int Close(Child& child)
    {
        kill(child.pid, SIGTERM);
        const int code = Wait(child.pid, 20s);
        ReadAll(child.output);
        return code;
    }
    std::string Queued(int entry) const
    {
        CProfile profile(SettingsFile(m_env).string());
        profile.Load();
        return profile.GetLongString("Play Queue", "File" + std::to_string(entry), "<absent>");
    }
    std::string QueueSetting(const char* key) const
    {
        CProfile profile(SettingsFile(m_env).string());
        profile.Load();
        return profile.GetString("Play Queue", key, "<absent>");
    }

    Scratch m_scratch;
    std::map<std::string, std::string> m_env;
    std::unique_ptr<PrivateSessionBus> m_bus;
    std::list<Child> m_children;  // a list: references to its entries stay good
};

TEST_P(InstanceTest, ALaterStartHandsItsFileToTheOpenWindowAndEnds)
{
    Child& first = StartWindow({Module("a.mod")});
    ASSERT_TRUE(WaitFor([&] { return Serving(); }, 20s));

    Child& second = Start({Module("b.mod")});
    EXPECT_EQ(Wait(second.pid, 20s), 0);
    EXPECT_EQ(ReadAll(second.output), "");
    // Without files it only brings the window forward.
    Child& third = Start({});
    EXPECT_EQ(Wait(third.pid, 20s), 0);
    EXPECT_TRUE(IsRunning(first.pid));

    EXPECT_EQ(Close(first), 0);
    EXPECT_EQ(QueueSetting("Count"), "2");
    EXPECT_EQ(Queued(1), Module("a.mod"));
    EXPECT_EQ(Queued(2), Module("b.mod"));
    EXPECT_EQ(QueueSetting("Current"), "2");  // the file handed over plays
}

TEST_P(InstanceTest, AWindowKilledAfterAFileWasQueuedComesBackWithIt)
{
    Child& first = StartWindow({Module("a.mod")});
    ASSERT_TRUE(WaitFor([&] { return Serving(); }, 20s));
    Child& second = Start({Module("b.mod")});
    ASSERT_EQ(Wait(second.pid, 20s), 0);
    // Saved a moment after the change, with the window still open.
    EXPECT_TRUE(WaitFor([&] { return Queued(2) == Module("b.mod"); }, 20s));
    kill(first.pid, SIGKILL);
    Wait(first.pid, 10s);
    ReadAll(first.output);

    Child& again = StartWindow({});
    EXPECT_EQ(Close(again), 0);
    EXPECT_EQ(QueueSetting("Count"), "2");
    EXPECT_EQ(Queued(1), Module("a.mod"));
    EXPECT_EQ(Queued(2), Module("b.mod"));
}

TEST_P(InstanceTest, NewWindowOptsOutAndStaysAWindowOfItsOwn)
{
    Child& first = StartWindow({Module("a.mod")});
    ASSERT_TRUE(WaitFor([&] { return Serving(); }, 20s));
    Child& own = StartWindow({"--new-window", Module("b.mod")});
    EXPECT_TRUE(IsRunning(own.pid));
    // It does not serve either: a later start still goes to the first window.
    Child& later = Start({Module("c.mod")});
    EXPECT_EQ(Wait(later.pid, 20s), 0);

    EXPECT_EQ(Close(own), 0);
    EXPECT_EQ(Close(first), 0);  // the last to close writes its queue
    EXPECT_EQ(Queued(1), Module("a.mod"));
    EXPECT_EQ(Queued(2), Module("c.mod"));
    EXPECT_EQ(QueueSetting("Count"), "2");
}

TEST_P(InstanceTest, AWindowThatDoesNotAnswerIsWaitedForAWhileThenANewOneOpens)
{
    Child& first = StartWindow({Module("a.mod")});
    ASSERT_TRUE(WaitFor([&] { return Serving(); }, 20s));
    const fs::path entry = DesktopEntry();
    ASSERT_TRUE(fs::remove(entry));
    ASSERT_EQ(kill(first.pid, SIGSTOP), 0);
    const auto before = std::chrono::steady_clock::now();
    Child& second = Start({Module("b.mod")});
    // It says why once it gives up waiting, and goes on as a window of its own.
    std::mutex lock;
    std::string said;
    std::thread reader([&, fd = second.output] {
        char c = 0;
        while (read(fd, &c, 1) == 1) {
            std::lock_guard guard(lock);
            said += c;
        }
        close(fd);
    });
    const auto saidIt = [&] {
        std::lock_guard guard(lock);
        return said.find("did not take the files in time") != std::string::npos;
    };
    EXPECT_TRUE(WaitFor([&] { return saidIt() && fs::exists(entry); }, 60s));
    EXPECT_GE(std::chrono::steady_clock::now() - before, 4s) << "it did not wait for the window";
    std::this_thread::sleep_for(500ms);
    EXPECT_TRUE(IsRunning(second.pid));
    kill(second.pid, SIGTERM);
    EXPECT_EQ(Wait(second.pid, 20s), 0);
    reader.join();
    EXPECT_TRUE(saidIt()) << said;
    kill(first.pid, SIGCONT);
}

TEST_P(InstanceTest, AWindowThatDiedLeavesNothingInTheWayOfTheNext)
{
    Child& first = StartWindow({Module("a.mod")});
    ASSERT_TRUE(WaitFor([&] { return Serving(); }, 20s));
    const fs::path socket = m_scratch.Path() / "run" / "zorbu" / "instance";
    kill(first.pid, SIGKILL);
    Wait(first.pid, 10s);
    ReadAll(first.output);
    // The bus lets the name go with the connection; the socket stays where it was.
    ASSERT_TRUE(WaitFor([&] { return m_bus ? !Serving() : fs::exists(socket); }, 20s));
    if (!m_bus) {
        EXPECT_FALSE(Listening(socket)) << "the dead window's socket still answers";
    }

    Child& second = StartWindow({Module("b.mod")});
    ASSERT_TRUE(WaitFor([&] { return m_bus ? Serving() : Listening(socket); }, 20s));
    EXPECT_TRUE(IsRunning(second.pid)) << "the second start did not open a window of its own";
    Child& third = Start({Module("c.mod")});
    EXPECT_EQ(Wait(third.pid, 20s), 0) << "the second window does not serve";
    EXPECT_EQ(Close(second), 0);
    EXPECT_EQ(Queued(2), Module("c.mod"));
}

INSTANTIATE_TEST_SUITE_P(Transports, InstanceTest, testing::Values(Transport::bus, Transport::socket),
                         [](const auto& info) { return info.param == Transport::bus ? "SessionBus" : "LocalSocket"; });

}  // namespace

namespace {

// The window as the desktop's sound menu sees it: the program itself with several files, asked
// and driven over a session bus of the test's own with dbus-send, as another program would.
class MprisEndToEndTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_bus.Started()) << "dbus-daemon could not be started (is it installed?)";
        m_env = DesktopEnvironment(m_scratch.Path());
        m_env["SDL_AUDIODRIVER"] = "dummy";
        m_env["DBUS_SESSION_BUS_ADDRESS"] = m_bus.Address();
    }
    std::string Property(const std::string& name) const
    {
        return m_bus.Send({"--dest=org.mpris.MediaPlayer2.zorbu", "/org/mpris/MediaPlayer2",
                           "org.freedesktop.DBus.Properties.Get", "string:org.mpris.MediaPlayer2.Player",
                           "string:" + name});
    }
    void Call(const std::string& method) const
    {
        m_bus.Send({"--dest=org.mpris.MediaPlayer2.zorbu", "/org/mpris/MediaPlayer2",
                    "org.mpris.MediaPlayer2.Player." + method});
    }
    bool Has(const std::string& text, const std::string& part) const { return text.find(part) != std::string::npos; }

    Scratch m_scratch;
    PrivateSessionBus m_bus;
    std::map<std::string, std::string> m_env;
};

TEST_F(MprisEndToEndTest, SeveralFilesQueuedAreShownAndDrivenFromOutside)
{
    std::vector<std::string> paths;
    for (const char* name : {"first.mod", "second.mod", "third.mod"}) {
        paths.push_back((m_scratch.Path() / name).string());
        ASSERT_TRUE(LongSong().WriteTo(paths.back()));
    }
    Child window = Spawn(paths, m_env);
    std::thread drain([fd = window.output] { ReadAll(fd); });
    ASSERT_TRUE(WaitFor([&] { return m_bus.HasOwner("org.mpris.MediaPlayer2.zorbu"); }, 30s));
    ASSERT_TRUE(WaitFor([&] { return Has(Property("PlaybackStatus"), "\"Playing\""); }, 30s));
    EXPECT_TRUE(Has(Property("Metadata"), "file://" + paths[0])) << Property("Metadata");
    EXPECT_TRUE(Has(Property("Metadata"), "mpris:length"));
    EXPECT_TRUE(Has(Property("CanGoNext"), "boolean true"));

    Call("Next");
    EXPECT_TRUE(WaitFor([&] { return Has(Property("Metadata"), "file://" + paths[1]); }, 10s)) << Property("Metadata");
    EXPECT_TRUE(WaitFor([&] { return Has(Property("PlaybackStatus"), "\"Playing\""); }, 10s));
    Call("Pause");
    EXPECT_TRUE(WaitFor([&] { return Has(Property("PlaybackStatus"), "\"Paused\""); }, 10s));
    Call("Next");
    EXPECT_TRUE(WaitFor([&] { return Has(Property("Metadata"), "file://" + paths[2]); }, 10s));
    EXPECT_TRUE(Has(Property("CanGoNext"), "boolean false"));

    kill(window.pid, SIGTERM);
    EXPECT_EQ(Wait(window.pid, 20s), 0);
    drain.join();
}

}  // namespace
