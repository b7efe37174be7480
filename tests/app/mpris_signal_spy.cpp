#include "mpris_signal_spy.h"

MprisSignalSpy::MprisSignalSpy(QDBusConnection bus, const QString& service, const QString& path)
{
    bus.connect(service, path, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("PropertiesChanged"),
                this, SLOT(OnPropertiesChanged(QString, QVariantMap, QStringList)));
    bus.connect(service, path, QStringLiteral("org.mpris.MediaPlayer2.Player"), QStringLiteral("Seeked"), this,
                SLOT(OnSeeked(qlonglong)));
}

void MprisSignalSpy::Clear()
{
    m_changed.clear();
    m_seeks.clear();
}

void MprisSignalSpy::OnPropertiesChanged(const QString&, const QVariantMap& changed, const QStringList&)
{
    for (auto it = changed.cbegin(); it != changed.cend(); ++it)
        m_changed.insert(it.key(), it.value());
}

void MprisSignalSpy::OnSeeked(qlonglong position)
{
    m_seeks.append(position);
}
