// Listens to a player's MPRIS signals from another connection: what PropertiesChanged said last
// of each property, and every position Seeked announced.
#pragma once

#include <QDBusConnection>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

class MprisSignalSpy : public QObject {
    Q_OBJECT
public:
    MprisSignalSpy(QDBusConnection bus, const QString& service, const QString& path);

    const QVariantMap& Changed() const { return m_changed; }
    const QList<qlonglong>& Seeks() const { return m_seeks; }
    void Clear();

private Q_SLOTS:
    void OnPropertiesChanged(const QString& interface, const QVariantMap& changed, const QStringList& invalidated);
    void OnSeeked(qlonglong position);

private:
    QVariantMap m_changed;
    QList<qlonglong> m_seeks;
};
