#include "level_meter.h"

#include <algorithm>
#include <cmath>

double CLevelMeter::Scale(std::uint32_t peak)
{
    if (peak == 0)
        return 0.0;
    const double db = 20.0 * std::log10(static_cast<double>(peak) / kFullPeak);
    return std::clamp((db - kFloorDb) / -kFloorDb, 0.0, 1.0);
}

double CLevelMeter::Update(std::uint32_t peak, double secondsSince)
{
    const double fallen = m_fShown - std::max(secondsSince, 0.0) * kFallDbPerSecond / -kFloorDb;
    m_fShown = std::max(Scale(peak), std::max(fallen, 0.0));
    return m_fShown;
}
