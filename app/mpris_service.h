// The window on the session bus as a media player, as the desktop's sound menu and media keys
// expect one: the MPRIS 2 interfaces org.mpris.MediaPlayer2 and org.mpris.MediaPlayer2.Player on
// the object /org/mpris/MediaPlayer2, under the name org.mpris.MediaPlayer2.zorbu (with
// ".instance<pid>" for a window opened with --new-window beside another).
//
// Play and Stop are the document's own; Pause is the window's Stop (the song goes on from the row
// heard when played again) and MPRIS's Stop also goes back to the top. Stopped as the window stops
// is Paused; Stopped is for no song, a song played to its end, or one sent back by Stop. Times are the first pass's:
// Position is the time at which the song reaches the row heard. Properties that change are
// announced with org.freedesktop.DBus.Properties.PropertiesChanged; a seek with Seeked.
#pragma once

#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QObject>
#include <QString>
#include <QVariantMap>

class CModApp;
class CMprisPlayerAdaptor;

class CMprisService : public QObject {
    Q_OBJECT
public:
    static constexpr char kServiceName[] = "org.mpris.MediaPlayer2.zorbu";
    static constexpr char kObjectPath[] = "/org/mpris/MediaPlayer2";

    // Nothing happens on a bus that is not connected: the window runs as before.
    CMprisService(CModApp& app, QDBusConnection bus);
    ~CMprisService() override;

    // The name taken on the bus; empty when none could be.
    const QString& ServiceName() const { return m_strService; }

    // --- What the adaptors ask
    QString PlaybackStatus() const;  // "Playing", "Paused" or "Stopped"
    QVariantMap Metadata() const;
    qlonglong PositionUs() const;
    bool CanGoNext() const;
    bool CanGoPrevious() const;
    bool CanPlay() const;
    bool HasSong() const;  // CanPause and CanSeek
    // The window's volume as a fraction of the song's own level, 0 to 1; more is taken as 1.
    double Volume() const;
    void SetVolume(double volume);

    void Raise();
    void Quit();
    void Play();
    void Pause();
    void PlayPause();
    void Stop();
    void Next();
    void Previous();
    void Seek(qlonglong offsetUs);
    void SetPosition(const QDBusObjectPath& trackId, qlonglong positionUs);

private:
    // Compares the properties with what was announced last and announces what differs; run a
    // moment after anything that can change them, however many of those came.
    void ScheduleAnnounce();
    void Announce();
    void SeekTo(qlonglong positionUs);
    QDBusObjectPath TrackId() const;

    CModApp& m_app;
    QDBusConnection m_bus;
    QString m_strService;
    CMprisPlayerAdaptor* m_pPlayer = nullptr;
    QVariantMap m_announced;
    bool m_bStoppedAtTop = false;  // by Stop, until the next Play
    bool m_bAnnounceDue = false;
};
