#include "mpris_adaptors.h"

#include "mpris_service.h"
#include "string_table.h"

namespace {

constexpr char kDesktopEntry[] = "zorbu";  // the desktop entry's name, without ".desktop"
constexpr char kMimeType[] = "audio/x-mod";

}  // namespace

CMprisRootAdaptor::CMprisRootAdaptor(QObject* object, CMprisService& service)
    : QDBusAbstractAdaptor(object), m_service(service)
{
}

QString CMprisRootAdaptor::Identity() const
{
    return QString::fromLatin1(strings::kAppTitle);
}

QString CMprisRootAdaptor::DesktopEntry() const
{
    return QString::fromLatin1(kDesktopEntry);
}

QStringList CMprisRootAdaptor::SupportedUriSchemes() const
{
    return {QStringLiteral("file")};
}

QStringList CMprisRootAdaptor::SupportedMimeTypes() const
{
    return {QString::fromLatin1(kMimeType)};
}

void CMprisRootAdaptor::Raise()
{
    m_service.Raise();
}

void CMprisRootAdaptor::Quit()
{
    m_service.Quit();
}

CMprisPlayerAdaptor::CMprisPlayerAdaptor(QObject* object, CMprisService& service)
    : QDBusAbstractAdaptor(object), m_service(service)
{
}

QString CMprisPlayerAdaptor::PlaybackStatus() const
{
    return m_service.PlaybackStatus();
}

double CMprisPlayerAdaptor::Volume() const
{
    return m_service.Volume();
}

void CMprisPlayerAdaptor::SetVolume(double volume)
{
    m_service.SetVolume(volume);
}

QVariantMap CMprisPlayerAdaptor::Metadata() const
{
    return m_service.Metadata();
}

qlonglong CMprisPlayerAdaptor::Position() const
{
    return m_service.PositionUs();
}

bool CMprisPlayerAdaptor::CanGoNext() const
{
    return m_service.CanGoNext();
}

bool CMprisPlayerAdaptor::CanGoPrevious() const
{
    return m_service.CanGoPrevious();
}

bool CMprisPlayerAdaptor::CanPlay() const
{
    return m_service.CanPlay();
}

bool CMprisPlayerAdaptor::CanPause() const
{
    return m_service.HasSong();
}

bool CMprisPlayerAdaptor::CanSeek() const
{
    return m_service.HasSong();
}

void CMprisPlayerAdaptor::Play()
{
    m_service.Play();
}

void CMprisPlayerAdaptor::Pause()
{
    m_service.Pause();
}

void CMprisPlayerAdaptor::PlayPause()
{
    m_service.PlayPause();
}

void CMprisPlayerAdaptor::Stop()
{
    m_service.Stop();
}

void CMprisPlayerAdaptor::Next()
{
    m_service.Next();
}

void CMprisPlayerAdaptor::Previous()
{
    m_service.Previous();
}

void CMprisPlayerAdaptor::Seek(qlonglong Offset)
{
    m_service.Seek(Offset);
}

void CMprisPlayerAdaptor::SetPosition(const QDBusObjectPath& TrackId, qlonglong Position)
{
    m_service.SetPosition(TrackId, Position);
}
