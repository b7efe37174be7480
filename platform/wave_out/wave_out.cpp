#include "wave_out.h"

#include <atomic>

WaveOutId NewWaveOutId()
{
    static std::atomic<WaveOutId> next{kNoWaveOut + 1};
    return next.fetch_add(1, std::memory_order_relaxed);
}

QEvent::Type WaveOutDoneEvent::EventType()
{
    static const QEvent::Type type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}
