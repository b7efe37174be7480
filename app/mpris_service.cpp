#include "mpris_service.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include <unistd.h>

#include "main_frame.h"
#include "mod_app.h"
#include "mod_view.h"
#include "module_doc.h"
#include "volume_control.h"
#include "volume_ramp.h"
#include "module_file.h"
#include "mpris_adaptors.h"
#include "play_queue.h"

namespace {

constexpr char kPlayerInterface[] = "org.mpris.MediaPlayer2.Player";
constexpr char kPropertiesInterface[] = "org.freedesktop.DBus.Properties";
constexpr char kTrackPathPrefix[] = "/org/zorbu/Zorbu/track/";
constexpr char kNoTrack[] = "/org/mpris/MediaPlayer2/TrackList/NoTrack";
constexpr qlonglong kMicrosecondsPerMs = 1000;

QString Text(const char* ascii)
{
    return QString::fromLatin1(ascii);
}

// A file: URL of the path's own bytes, so that a name that is not valid text survives.
QString FileUrl(const QByteArray& path)
{
    return QStringLiteral("file://") + QString::fromLatin1(path.toPercentEncoding("/"));
}

}  // namespace

CMprisService::CMprisService(CModApp& app, QDBusConnection bus) : m_app(app), m_bus(std::move(bus))
{
    if (!m_bus.isConnected())
        return;
    new CMprisRootAdaptor(this, *this);
    m_pPlayer = new CMprisPlayerAdaptor(this, *this);
    if (!m_bus.registerObject(Text(kObjectPath), this, QDBusConnection::ExportAdaptors))
        return;
    // A second window (--new-window) takes a name of its own, as the interface's rules ask.
    for (const QString& name :
         {Text(kServiceName), Text(kServiceName) + QStringLiteral(".instance") + QString::number(::getpid())}) {
        const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply =
            m_bus.interface()->registerService(name, QDBusConnectionInterface::DontQueueService,
                                               QDBusConnectionInterface::DontAllowReplacement);
        if (reply.isValid() && reply.value() == QDBusConnectionInterface::ServiceRegistered) {
            m_strService = name;
            break;
        }
    }

    CPlayQueue& queue = m_app.Queue();
    for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        connect(&queue, signal, this, &CMprisService::ScheduleAnnounce);
    connect(&queue, &QAbstractItemModel::rowsMoved, this, &CMprisService::ScheduleAnnounce);
    connect(&queue, &QAbstractItemModel::modelReset, this, &CMprisService::ScheduleAnnounce);
    connect(&queue, &CPlayQueue::currentChanged, this, &CMprisService::ScheduleAnnounce);
    if (CModuleDoc* doc = m_app.GetDocument()) {
        connect(doc, &CModuleDoc::playingChanged, this, [this](bool playing) {
            if (playing)
                m_bStoppedAtTop = false;
            ScheduleAnnounce();
        });
    }
    if (m_app.m_pMainWnd)
        connect(m_app.m_pMainWnd->m_pVolume, &CVolumeControl::changed, this, &CMprisService::ScheduleAnnounce);
    m_announced = QVariantMap();
    ScheduleAnnounce();
}

CMprisService::~CMprisService()
{
    if (!m_bus.isConnected())
        return;
    m_bus.unregisterObject(Text(kObjectPath));
    if (!m_strService.isEmpty())
        m_bus.unregisterService(m_strService);
}

// --- What is asked

bool CMprisService::HasSong() const
{
    const CModuleDoc* doc = m_app.GetDocument();
    return doc && doc->m_pModule;
}

QString CMprisService::PlaybackStatus() const
{
    const CModuleDoc* doc = m_app.GetDocument();
    if (doc && doc->m_bPlaying)
        return QStringLiteral("Playing");
    // Play goes on from where the song stopped, so that is a pause; unless it was sent back to
    // the top, or has played to its end.
    if (HasSong() && !m_bStoppedAtTop && doc->m_nPos < doc->m_nPosMax - 1)
        return QStringLiteral("Paused");
    return QStringLiteral("Stopped");
}

QDBusObjectPath CMprisService::TrackId() const
{
    const CModuleDoc* doc = m_app.GetDocument();
    const CPlayQueue& queue = m_app.Queue();
    if (!HasSong())
        return QDBusObjectPath(Text(kNoTrack));
    int row = queue.Current();
    if (row == CPlayQueue::kNone || queue.At(row).path != doc->GetPathName())
        row = queue.Find(doc->GetPathName());
    const QueueEntry::Id id = row == CPlayQueue::kNone ? 0 : queue.At(row).nId;
    return QDBusObjectPath(Text(kTrackPathPrefix) + QString::number(id));
}

QVariantMap CMprisService::Metadata() const
{
    if (!HasSong())
        return {};
    const CModuleDoc* doc = m_app.GetDocument();
    const CModuleFile& module = *doc->m_pModule;
    QString title = QString::fromLatin1(module.m_szNames[0], static_cast<qsizetype>(strnlen(module.m_szNames[0], 20)));
    if (title.isEmpty())
        title = QFileInfo(QFile::decodeName(doc->GetPathName())).fileName();
    return {
        {QStringLiteral("mpris:trackid"), QVariant::fromValue(TrackId())},
        {QStringLiteral("mpris:length"), static_cast<qlonglong>(module.GetSongDurationMs()) * kMicrosecondsPerMs},
        {QStringLiteral("xesam:title"), title},
        {QStringLiteral("xesam:url"), FileUrl(doc->GetPathName())},
    };
}

qlonglong CMprisService::PositionUs() const
{
    if (!HasSong())
        return 0;
    const CModuleDoc* doc = m_app.GetDocument();
    return static_cast<qlonglong>(doc->m_pModule->TimeAtPositionMs(doc->HeardPosition())) * kMicrosecondsPerMs;
}

bool CMprisService::CanGoNext() const
{
    return m_app.OnUpdateTrackNext();
}

bool CMprisService::CanGoPrevious() const
{
    return m_app.OnUpdateTrackPrev();
}

bool CMprisService::CanPlay() const
{
    return HasSong() || m_app.Queue().Count() > 0;
}

// --- What is asked for

double CMprisService::Volume() const
{
    return m_app.m_pMainWnd ? m_app.m_pMainWnd->m_pVolume->Percent() / double(CVolumeRamp::kMaxPercent) : 1.0;
}

void CMprisService::SetVolume(double volume)
{
    if (!m_app.m_pMainWnd || !std::isfinite(volume))
        return;
    const double clamped = std::clamp(volume, 0.0, 1.0);
    m_app.m_pMainWnd->m_pVolume->SetPercent(static_cast<int>(std::lround(clamped * CVolumeRamp::kMaxPercent)));
}

void CMprisService::Raise()
{
    m_app.OnFilesHandedOver({});
}

void CMprisService::Quit()
{
    if (m_app.m_pMainWnd)
        m_app.m_pMainWnd->close();
}

void CMprisService::Play()
{
    CModuleDoc* doc = m_app.GetDocument();
    if (!doc || doc->m_bPlaying)
        return;
    if (doc->m_pModule) {
        doc->OnModulePlay();
    } else if (m_app.Queue().Count() > 0) {
        const int current = m_app.Queue().Current();
        m_app.PlayEntry(current == CPlayQueue::kNone ? 0 : current);
    }
    ScheduleAnnounce();
}

void CMprisService::Pause()
{
    CModuleDoc* doc = m_app.GetDocument();
    if (doc && doc->m_bPlaying)
        doc->OnModuleStop();
    ScheduleAnnounce();
}

void CMprisService::PlayPause()
{
    const CModuleDoc* doc = m_app.GetDocument();
    if (doc && doc->m_bPlaying)
        Pause();
    else
        Play();
}

void CMprisService::Stop()
{
    CModuleDoc* doc = m_app.GetDocument();
    if (!doc || !doc->m_pModule)
        return;
    doc->OnModuleStop();
    doc->SetPlayPosition(doc->m_nPosMin);
    m_bStoppedAtTop = true;
    if (m_app.m_pMainWnd)
        m_app.m_pMainWnd->GetActiveView()->SetSliderPos(doc->m_nPos);
    ScheduleAnnounce();
}

void CMprisService::Next()
{
    m_app.OnTrackNext();
}

void CMprisService::Previous()
{
    m_app.OnTrackPrev();
}

void CMprisService::Seek(qlonglong offsetUs)
{
    if (!HasSong())
        return;
    const qlonglong length = Metadata().value(QStringLiteral("mpris:length")).toLongLong();
    const qlonglong target = std::max<qlonglong>(0, PositionUs() + offsetUs);
    // Past the end of the song is the next one's start, where there is one.
    if (target > length) {
        if (CanGoNext())
            Next();
        return;
    }
    SeekTo(target);
}

void CMprisService::SetPosition(const QDBusObjectPath& trackId, qlonglong positionUs)
{
    // A request for a song that is no longer the one playing comes too late: nothing happens.
    if (!HasSong() || trackId != TrackId() || positionUs < 0 ||
        positionUs > Metadata().value(QStringLiteral("mpris:length")).toLongLong())
        return;
    SeekTo(positionUs);
}

void CMprisService::SeekTo(qlonglong positionUs)
{
    CModuleDoc* doc = m_app.GetDocument();
    doc->SetPlayPosition(static_cast<std::int32_t>(doc->m_pModule->PositionAtTimeMs(positionUs / kMicrosecondsPerMs)));
    if (m_app.m_pMainWnd)
        m_app.m_pMainWnd->GetActiveView()->SetSliderPos(doc->m_nPos);
    Q_EMIT m_pPlayer->Seeked(PositionUs());
    ScheduleAnnounce();
}

// --- Announcing changes

void CMprisService::ScheduleAnnounce()
{
    if (m_bAnnounceDue || m_strService.isEmpty())
        return;
    m_bAnnounceDue = true;
    QTimer::singleShot(0, this, &CMprisService::Announce);
}

void CMprisService::Announce()
{
    m_bAnnounceDue = false;
    const QVariantMap now = {
        {QStringLiteral("PlaybackStatus"), PlaybackStatus()}, {QStringLiteral("Metadata"), Metadata()},
        {QStringLiteral("CanGoNext"), CanGoNext()},           {QStringLiteral("CanGoPrevious"), CanGoPrevious()},
        {QStringLiteral("CanPlay"), CanPlay()},               {QStringLiteral("CanPause"), HasSong()},
        {QStringLiteral("CanSeek"), HasSong()},               {QStringLiteral("Volume"), Volume()},
    };
    QVariantMap changed;
    for (auto it = now.cbegin(); it != now.cend(); ++it) {
        if (m_announced.value(it.key()) != it.value())
            changed.insert(it.key(), it.value());
    }
    m_announced = now;
    if (changed.isEmpty())
        return;
    QDBusMessage signal =
        QDBusMessage::createSignal(Text(kObjectPath), Text(kPropertiesInterface), QStringLiteral("PropertiesChanged"));
    signal << Text(kPlayerInterface) << changed << QStringList();
    m_bus.send(signal);
}
