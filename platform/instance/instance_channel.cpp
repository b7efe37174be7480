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

    QDBusMessage call =
        QDBusMessage::createMethodCall(Text(kServiceName), Text(kObjectPath), Text(kInterfaceName), Text(kOpenMethod));
    call << QVariant::fromValue(paths);
    const QDBusMessage answer = bus.call(call, QDBus::Block, kHandOverTimeoutMs);
    if (answer.type() == QDBusMessage::ReplyMessage)
        return {Outcome::handedOver, nullptr, {}};
    return {Outcome::alone, nullptr, NotAnswered()};
}

CInstanceChannel::Claim CInstanceChannel::ClaimOnSocket(const QByteArrayList& paths)
{
    const std::string folder = PrivateRuntimeFolder();
    if (folder.empty())
        return {};
    const QString name = QString::fromStdString(folder) + QLatin1Char('/') + Text(kSocketName);
    const FolderLock lock(folder);

    QLocalSocket socket;
    socket.connectToServer(name);
    if (socket.waitForConnected(kConnectTimeoutMs)) {
        socket.write(EncodeInstanceMessage(paths));
        socket.waitForBytesWritten(kHandOverTimeoutMs);
        char answer = 0;
        if (socket.waitForReadyRead(kHandOverTimeoutMs) && socket.read(&answer, 1) == 1 && answer == kInstanceAccepted)
            return {Outcome::handedOver, nullptr, {}};
        return {Outcome::alone, nullptr, NotAnswered()};
    }

    // Nobody listens: a socket left by a window that ended without closing it goes.
    QLocalServer::removeServer(name);
    std::unique_ptr<CInstanceChannel> channel(new CInstanceChannel(Transport::localSocket));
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
    qsizetype consumed = 0;
    bool invalid = false;
    // The frame is small; what has come so far stays in the socket until the whole of it has.
    const std::optional<QByteArrayList> paths =
        DecodeInstanceMessage(client->peek(client->bytesAvailable()), consumed, invalid);
    if (invalid) {
        client->abort();
        return;
    }
    if (!paths)
        return;
    client->read(consumed);
    client->write(&kInstanceAccepted, 1);
    client->flush();
    Open(*paths);
}

void CInstanceChannel::Open(const QByteArrayList& paths)
{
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
