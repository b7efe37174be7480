#include "volume_control.h"

#include <QSlider>

#include <algorithm>

#include "jump_click_style.h"
#include "profile.h"
#include "volume_ramp.h"

namespace {

constexpr char kSection[] = "Audio";
constexpr char kKey[] = "Volume";
constexpr int kSliderWidth = 96; // pixels: room for a fine grip without crowding the buttons

} // namespace

CVolumeControl::CVolumeControl(QWidget* parent)
    : QObject(parent)
    , m_pSlider(new QSlider(Qt::Horizontal, parent))
{
    m_pSlider->setObjectName(QStringLiteral("VolumeSlider"));
    m_pSlider->setRange(0, CVolumeRamp::kMaxPercent);
    m_pSlider->setSingleStep(kStep);
    m_pSlider->setPageStep(2 * kStep);
    m_pSlider->setValue(CVolumeRamp::kMaxPercent);
    m_pSlider->setFixedWidth(kSliderWidth);
    CJumpClickStyle::Apply(*m_pSlider);
    // The window's keys stay the window's: the slider is for the mouse (and Ctrl+Up/Down).
    m_pSlider->setFocusPolicy(Qt::NoFocus);
    m_pSlider->setAccessibleName(tr("Volume"));
    connect(m_pSlider, &QSlider::valueChanged, this, [this](int value) {
        m_pSlider->setToolTip(tr("Volume %1 %").arg(value));
        Q_EMIT changed(value);
    });
    m_pSlider->setToolTip(tr("Volume %1 %").arg(m_pSlider->value()));
}

int CVolumeControl::Percent() const
{
    return m_pSlider->value();
}

void CVolumeControl::SetPercent(int percent)
{
    m_pSlider->setValue(std::clamp(percent, 0, CVolumeRamp::kMaxPercent));
}

void CVolumeControl::Read(const CProfile& profile)
{
    SetPercent(profile.GetInt(kSection, kKey, CVolumeRamp::kMaxPercent));
}

void CVolumeControl::Write(CProfile& profile) const
{
    profile.WriteInt(kSection, kKey, Percent());
}
