// One player per user: the first window to start serves the later starts of the program, which
// hand their files to it and end, instead of a second player sounding over the first. Over the
// session bus where there is one (the name kServiceName, whose owner is the window that serves),
// a local socket in the user's private runtime folder otherwise. The window that serves on the
// socket holds a lock beside it for its whole life; a later start removes a socket that does not
// answer only when it can take that lock, so that a window that is busy, or out of descriptors,
// is never robbed of its socket.
//
//   CInstanceChannel::Claim claim = CInstanceChannel::ClaimOrHandOver(paths);
//   if (claim.outcome == CInstanceChannel::Outcome::handedOver) return 0;
//   ... make the window, connect claim.channel's filesHandedOver, then claim.channel->SetReady().
#pragma once

#include <QByteArrayList>
#include <QDBusContext>
#include <QObject>
#include <QString>

#include <memory>
#include <vector>

class QLocalServer;
class QLocalSocket;

class CInstanceChannel : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.zorbu.Zorbu")
public:
    static constexpr char kServiceName[] = "org.zorbu.Zorbu";
    static constexpr char kObjectPath[] = "/org/zorbu/Zorbu";
    static constexpr char kInterfaceName[] = "org.zorbu.Zorbu";  // as Q_CLASSINFO names it
    static constexpr char kSocketName[] = "instance";
    // How long a later start waits for the window to take its files.
    static constexpr int kHandOverTimeoutMs = 5000;

    enum class Outcome {
        serving,     // this process is the one later starts hand their files to
        handedOver,  // the files went to the window that is open: this process is done
        alone,       // neither: nothing to serve through, or the open window did not answer
    };
    enum class Transport { sessionBus, localSocket };
    struct Claim {
        Outcome outcome = Outcome::alone;
        std::unique_ptr<CInstanceChannel> channel;  // while serving
        QString note;  // for the user: why the window did not take the files, or what it was not given
    };

    // Serves, or hands the paths (absolute, in the file system's bytes; none just brings the
    // window forward) to the process that serves.
    static Claim ClaimOrHandOver(const QByteArrayList& paths);
    ~CInstanceChannel() override;

    Transport GetTransport() const { return m_transport; }
    // From now on filesHandedOver is emitted; requests that came before are emitted now.
    void SetReady();

public Q_SLOTS:
    // The session bus's method. A list beyond the bounds of instance_message.h is refused.
    Q_SCRIPTABLE void Open(const QByteArrayList& paths);

Q_SIGNALS:
    // A later start handed these files over (possibly none): open them and come to the front.
    void filesHandedOver(const QByteArrayList& paths);

private:
    explicit CInstanceChannel(Transport transport);
    static Claim ClaimOnBus(const QByteArrayList& paths);
    static Claim ClaimOnSocket(const QByteArrayList& paths);
    void OnConnection();
    void OnClientData(QLocalSocket* client);

    Transport m_transport;
    int m_nOwnerLock = -1;  // the socket's: held while serving on it
    std::unique_ptr<QLocalServer> m_pServer;
    bool m_bReady = false;
    std::vector<QByteArrayList> m_waiting;
};
