#include "instance_channel.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusReply>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>

#include <chrono>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "instance_message.h"
#include "runtime_folder.h"

namespace {

constexpr char kOpenMethod[] = "Open";
// A client that says nothing for this long is given up, so that it holds nothing up.
constexpr int kClientTimeoutMs = 10000;
constexpr int kConnectTimeoutMs = 1000;
constexpr int kRetryMs = 100;

QString Text(const char* ascii)
{
    return QString::fromLatin1(ascii);
}

// The lock that makes "is a window listening? if not, listen" one step among the starts of one user.
class FolderLock {
public:
    explicit FolderLock(const std::string& folder) : m_fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
    {
        if (m_fd >= 0)
            ::flock(m_fd, LOCK_EX);
    }
    ~FolderLock()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

private:
    int m_fd;
};

// The lock the serving window holds on a file beside its socket for its whole life. The system
// drops it however the window ends, so a start that can take it knows that nobody serves, and
// one that cannot knows that a window lives even when its socket does not take a connection (the
// window's descriptors run out, its backlog is full): that socket must not be removed then.
int TakeOwnerLock(const std::string& folder, bool& held)
{
    held = false;
    const int fd = ::open((folder + "/instance.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return -1;
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        held = true;
        return fd;
    }
    ::close(fd);
    return -1;
}

const QString& Unreachable()
{
    static const QString text = QStringLiteral(
        "the window that is open does not take connections now; this one opens a window of its own");
    return text;
}

// What a later start hands over: the paths a message may hold, in messages within the bounds.
// A longer path could not be opened by the window either; it is left out, and the user told.
struct HandOver {
    explicit HandOver(const QByteArrayList& paths)
    {
        QByteArrayList sendable;
        qsizetype left = 0;
        for (const QByteArray& path : paths) {
            if (IsInstancePath(path))
                sendable.append(path);
            else
                ++left;
        }
        batches = InstanceMessageBatches(sendable);
        if (left > 0)
            note = QStringLiteral("left out %1 of the files: a path longer than the system takes (%2 bytes) cannot be "
                                  "opened")
                       .arg(left)
                       .arg(kMaxInstancePathBytes);
    }
    std::vector<QByteArrayList> batches;
    QString note;
};

const QString& NotAnswered()
{
    static const QString text =
        QStringLiteral("the window that is open did not take the files in time; this one opens a window of its own");
    return text;
}

}  // namespace

CInstanceChannel::CInstanceChannel(Transport transport) : m_transport(transport)
{
    qDBusRegisterMetaType<QByteArrayList>();
}

CInstanceChannel::~CInstanceChannel()
{
    m_pServer.reset();  // its socket goes before the lock that guards it
    if (m_nOwnerLock >= 0)
        ::close(m_nOwnerLock);
    if (m_transport == Transport::sessionBus) {
        QDBusConnection bus = QDBusConnection::sessionBus();
        bus.unregisterObject(Text(kObjectPath));
        bus.unregisterService(Text(kServiceName));
    }
}

CInstanceChannel::Claim CInstanceChannel::ClaimOrHandOver(const QByteArrayList& paths)
{
    if (QDBusConnection::sessionBus().isConnected())
        return ClaimOnBus(paths);
    return ClaimOnSocket(paths);
}

CInstanceChannel::Claim CInstanceChannel::ClaimOnBus(const QByteArrayList& paths)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    // The object is there before the name is, so that a start that finds the name finds it too.
    std::unique_ptr<CInstanceChannel> channel(new CInstanceChannel(Transport::sessionBus));
    if (!bus.registerObject(Text(kObjectPath), channel.get(), QDBusConnection::ExportScriptableSlots))
        return {};
    const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply = bus.interface()->registerService(
        Text(kServiceName), QDBusConnectionInterface::DontQueueService, QDBusConnectionInterface::DontAllowReplacement);
    if (reply.isValid() && reply.value() == QDBusConnectionInterface::ServiceRegistered)
        return {Outcome::serving, std::move(channel), {}};
    bus.unregisterObject(Text(kObjectPath));
    channel->m_transport = Transport::localSocket;  // owns nothing on the bus: nothing to give back
    channel.reset();

    const HandOver handOver(paths);
    for (const QByteArrayList& batch : handOver.batches) {
        QDBusMessage call = QDBusMessage::createMethodCall(Text(kServiceName), Text(kObjectPath), Text(kInterfaceName),
                                                           Text(kOpenMethod));
        call << QVariant::fromValue(batch);
        const QDBusMessage answer = bus.call(call, QDBus::Block, kHandOverTimeoutMs);
        if (answer.type() != QDBusMessage::ReplyMessage)
            return {Outcome::alone, nullptr, NotAnswered()};
    }
    return {Outcome::handedOver, nullptr, handOver.note};
}

CInstanceChannel::Claim CInstanceChannel::ClaimOnSocket(const QByteArrayList& paths)
{
    const std::string folder = PrivateRuntimeFolder();
    if (folder.empty())
        return {};
    const QString name = QString::fromStdString(folder) + QLatin1Char('/') + Text(kSocketName);
    const FolderLock lock(folder);

    // A window that lives but does not take the connection now is tried again until the time a
    // hand-over may take is up; only a start that can take the owner's lock may serve.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kHandOverTimeoutMs);
    int ownerLock = -1;
    for (;;) {
        QLocalSocket socket;
        socket.connectToServer(name);
        if (socket.waitForConnected(kConnectTimeoutMs)) {
            const HandOver handOver(paths);
            for (const QByteArrayList& batch : handOver.batches) {
                socket.write(EncodeInstanceMessage(batch));
                socket.waitForBytesWritten(kHandOverTimeoutMs);
                char answer = 0;
                if (!socket.waitForReadyRead(kHandOverTimeoutMs) || socket.read(&answer, 1) != 1 ||
                    answer != kInstanceAccepted)
                    return {Outcome::alone, nullptr, NotAnswered()};
            }
            return {Outcome::handedOver, nullptr, handOver.note};
        }
        bool held = false;
        ownerLock = TakeOwnerLock(folder, held);
        if (held)
            break;
        if (std::chrono::steady_clock::now() >= deadline)
            return {Outcome::alone, nullptr, Unreachable()};
        std::this_thread::sleep_for(std::chrono::milliseconds(kRetryMs));
    }

    // Nobody serves: a socket left by a window that ended without closing it goes.
    QLocalServer::removeServer(name);
    std::unique_ptr<CInstanceChannel> channel(new CInstanceChannel(Transport::localSocket));
    channel->m_nOwnerLock = ownerLock;
    channel->m_pServer = std::make_unique<QLocalServer>();
    channel->m_pServer->setSocketOptions(QLocalServer::UserAccessOption);
    if (!channel->m_pServer->listen(name))
        return {};
    connect(channel->m_pServer.get(), &QLocalServer::newConnection, channel.get(), &CInstanceChannel::OnConnection);
    return {Outcome::serving, std::move(channel), {}};
}

void CInstanceChannel::OnConnection()
{
    while (QLocalSocket* client = m_pServer->nextPendingConnection()) {
        connect(client, &QLocalSocket::disconnected, client, &QObject::deleteLater);
        connect(client, &QLocalSocket::readyRead, this, [this, client] { OnClientData(client); });
        QTimer::singleShot(kClientTimeoutMs, client, [client] { client->abort(); });
        OnClientData(client);
    }
}

void CInstanceChannel::OnClientData(QLocalSocket* client)
{
    constexpr qsizetype kLengthBytes = 4;
    while (client->bytesAvailable() >= kLengthBytes) {
        // What has come so far stays in the socket until a whole frame has; its length is looked
        // at first, so that a frame beyond the bound is refused at once, and the frame itself is
        // read once, however many pieces it came in.
        const QByteArray length = client->peek(kLengthBytes);
        const quint64 size = (quint64(quint8(length[0])) << 24) | (quint64(quint8(length[1])) << 16) |
                             (quint64(quint8(length[2])) << 8) | quint64(quint8(length[3]));
        if (size > kMaxInstanceMessageBytes) {
            client->abort();
            return;
        }
        if (static_cast<quint64>(client->bytesAvailable()) < kLengthBytes + size)
            return;
        qsizetype consumed = 0;
        bool invalid = false;
        const std::optional<QByteArrayList> paths =
            DecodeInstanceMessage(client->read(kLengthBytes + static_cast<qsizetype>(size)), consumed, invalid);
        if (!paths) {
            client->abort();
            return;
        }
        client->write(&kInstanceAccepted, 1);
        client->flush();
        Open(*paths);
    }
}

void CInstanceChannel::Open(const QByteArrayList& paths)
{
    // The bus brings whatever a program sends; the socket's frames are checked as they are read.
    if (!IsInstancePathList(paths)) {
        if (calledFromDBus())
            sendErrorReply(QDBusError::LimitsExceeded,
                           QStringLiteral("at most %1 paths of at most %2 bytes each in one call")
                               .arg(kMaxInstancePaths)
                               .arg(kMaxInstancePathBytes));
        return;
    }
    if (!m_bReady) {
        m_waiting.push_back(paths);
        return;
    }
    Q_EMIT filesHandedOver(paths);
}

void CInstanceChannel::SetReady()
{
    m_bReady = true;
    std::vector<QByteArrayList> waiting = std::move(m_waiting);
    m_waiting.clear();
    for (const QByteArrayList& paths : waiting)
        Q_EMIT filesHandedOver(paths);
}
