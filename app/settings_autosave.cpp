#include "settings_autosave.h"

CSettingsAutosave::CSettingsAutosave(std::function<void()> save, QObject* parent)
    : QObject(parent)
    , m_save(std::move(save))
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(kDelayMs);
    connect(&m_timer, &QTimer::timeout, this, [this] { m_save(); });
}

void CSettingsAutosave::Schedule()
{
    if (!m_timer.isActive())
        m_timer.start();
}

void CSettingsAutosave::Cancel()
{
    m_timer.stop();
}
