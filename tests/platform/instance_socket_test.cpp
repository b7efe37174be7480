// The single instance over the local socket cannot be taken over: while the window that serves
// lives, a later start whose connection is refused (the window's backlog full, its descriptors
// run out) leaves that window's socket alone and opens a window of its own; once the window is
// gone, a later start serves in its place.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "instance_channel.h"
#include "instance_message.h"
#include "settings_test_support.h"

namespace {

using settings_test::ScopedEnv;
using settings_test::TempFolder;

// Connections the window never accepts (its event loop does not run) until the socket's backlog
// is full and the next connect is refused.
std::vector<int> FillBacklog(const std::string& socketPath)
{
    std::vector<int> fds;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, socketPath.c_str(), sizeof address.sun_path - 1);
    for (int i = 0; i < 10000; ++i) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
            ::close(fd);
            break;
        }
        fds.push_back(fd);
    }
    return fds;
}

ino_t InodeOf(const std::string& path)
{
    struct stat st { };
    return ::lstat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

// A later start, in a thread of Qt's own while this one serves.
CInstanceChannel::Claim HandOverWhileServing(const QByteArrayList& paths)
{
    CInstanceChannel::Claim claim;
    std::unique_ptr<QThread> start(QThread::create([&] { claim = CInstanceChannel::ClaimOrHandOver(paths); }));
    start->start();
    while (!start->wait(5))
        QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    return claim;
}

class InstanceSocket : public testing::Test {
protected:
    TempFolder m_scratch;
    ScopedEnv m_noBus{"DBUS_SESSION_BUS_ADDRESS", "unix:path=" + m_scratch.Path("no-bus")};
    ScopedEnv m_runtime{"XDG_RUNTIME_DIR", MakeRuntime()};
    std::string m_socket = m_scratch.Path("run/zorbu/instance");

    std::string MakeRuntime()
    {
        ::mkdir(m_scratch.Path("run").c_str(), 0700);
        return m_scratch.Path("run");
    }
};

TEST_F(InstanceSocket, ARefusedConnectionDoesNotTakeTheLivingWindowsSocket)
{
    CInstanceChannel::Claim first = CInstanceChannel::ClaimOrHandOver({});
    ASSERT_EQ(first.outcome, CInstanceChannel::Outcome::serving);
    ASSERT_EQ(first.channel->GetTransport(), CInstanceChannel::Transport::localSocket);
    const ino_t served = InodeOf(m_socket);
    ASSERT_NE(served, 0u);

    std::vector<int> backlog = FillBacklog(m_socket);
    ASSERT_FALSE(backlog.empty());
    QElapsedTimer waited;
    waited.start();
    const CInstanceChannel::Claim second = CInstanceChannel::ClaimOrHandOver({"/a.mod"});
    EXPECT_EQ(second.outcome, CInstanceChannel::Outcome::alone);
    EXPECT_EQ(second.channel, nullptr);
    EXPECT_NE(second.note.indexOf(QStringLiteral("does not take connections")), -1) << second.note.toStdString();
    EXPECT_GE(waited.elapsed(), CInstanceChannel::kHandOverTimeoutMs - 100) << "it did not wait for the window";
    EXPECT_EQ(InodeOf(m_socket), served) << "the living window's socket was replaced";
    for (int fd : backlog)
        ::close(fd);

    // The window, free again, takes the next start's files.
    std::vector<QByteArrayList> handed;
    QObject::connect(first.channel.get(), &CInstanceChannel::filesHandedOver,
        [&](const QByteArrayList& paths) { handed.push_back(paths); });
    first.channel->SetReady();
    EXPECT_EQ(HandOverWhileServing({"/b.mod"}).outcome, CInstanceChannel::Outcome::handedOver);
    ASSERT_FALSE(handed.empty());
    EXPECT_EQ(handed.back(), QByteArrayList{"/b.mod"});
}

TEST_F(InstanceSocket, ManyFilesGoOverInSeveralMessagesAndAnUnopenablePathIsLeftOut)
{
    CInstanceChannel::Claim first = CInstanceChannel::ClaimOrHandOver({});
    ASSERT_EQ(first.outcome, CInstanceChannel::Outcome::serving);
    QByteArrayList handed;
    QObject::connect(
        first.channel.get(), &CInstanceChannel::filesHandedOver, [&](const QByteArrayList& paths) { handed += paths; });
    first.channel->SetReady();
    QByteArrayList paths;
    for (int i = 0; i < 2500; ++i)
        paths.append("/music/" + QByteArray::number(i) + ".mod");
    QByteArrayList sent = paths;
    sent.insert(7, "/" + QByteArray(kMaxInstancePathBytes, 'a'));
    const CInstanceChannel::Claim later = HandOverWhileServing(sent);
    EXPECT_EQ(later.outcome, CInstanceChannel::Outcome::handedOver);
    EXPECT_EQ(handed, paths);
    EXPECT_NE(later.note.indexOf(QStringLiteral("left out 1 of the files")), -1) << later.note.toStdString();

    // The bus's method holds a caller to the same bounds.
    handed.clear();
    first.channel->Open(QByteArrayList(kMaxInstancePaths + 1, "/a.mod"));
    first.channel->Open({"/" + QByteArray(kMaxInstancePathBytes, 'a')});
    EXPECT_TRUE(handed.isEmpty());
    first.channel->Open(QByteArrayList(kMaxInstancePaths, "/a.mod"));
    EXPECT_EQ(handed.size(), qsizetype(kMaxInstancePaths));
}

TEST_F(InstanceSocket, AMessageBeyondTheBoundIsRefusedAtOnceAndTheWindowServesOn)
{
    CInstanceChannel::Claim first = CInstanceChannel::ClaimOrHandOver({});
    ASSERT_EQ(first.outcome, CInstanceChannel::Outcome::serving);
    first.channel->SetReady();

    // 16 MB announced, and sent for as long as the window reads.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, m_socket.c_str(), sizeof address.sun_path - 1);
    ASSERT_EQ(::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    const QByteArray frame
        = QByteArray("\x01\x00\x00\x00ZRB1\x00\x00\x00\x01\x00\xff\xff\xf4", 16) + QByteArray((16 << 20) - 12, 'a');
    ::fcntl(fd, F_SETFL, O_NONBLOCK);
    QElapsedTimer taken;
    taken.start();
    qsizetype sent = 0;
    bool refused = false;
    while (!refused && taken.elapsed() < 5000) {
        const ssize_t n
            = ::send(fd, frame.constData() + sent, static_cast<std::size_t>(frame.size() - sent), MSG_NOSIGNAL);
        if (n > 0)
            sent += n;
        refused = n < 0 && errno == EPIPE;
        char byte;
        refused = refused || ::recv(fd, &byte, 1, MSG_DONTWAIT) == 0;
        QCoreApplication::processEvents();
    }
    ::close(fd);
    EXPECT_TRUE(refused) << "the window read on";
    EXPECT_LT(taken.elapsed(), 1000);
    EXPECT_LT(sent, frame.size()) << "the window took the whole of it";

    const CInstanceChannel::Claim later = HandOverWhileServing({"/a.mod"});
    EXPECT_EQ(later.outcome, CInstanceChannel::Outcome::handedOver);
}

TEST_F(InstanceSocket, ASocketLeftByAWindowThatEndedIsServedAnew)
{
    {
        CInstanceChannel::Claim first = CInstanceChannel::ClaimOrHandOver({});
        ASSERT_EQ(first.outcome, CInstanceChannel::Outcome::serving);
    }
    // A window killed outright leaves its socket file, bound to nothing.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, m_socket.c_str(), sizeof address.sun_path - 1);
    ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ::close(fd);

    QElapsedTimer waited;
    waited.start();
    const CInstanceChannel::Claim next = CInstanceChannel::ClaimOrHandOver({});
    EXPECT_EQ(next.outcome, CInstanceChannel::Outcome::serving);
    EXPECT_LT(waited.elapsed(), CInstanceChannel::kHandOverTimeoutMs) << "it waited for a window that is gone";
}

} // namespace
