// The listener's volume in the window: a slider at the end of the toolbar, Volume Up and Volume
// Down (Ctrl+Up, Ctrl+Down), kept in the settings as [Audio] Volume (0 to 100, 100 when absent),
// and told to the document, which applies it after the engine (CVolumeRamp).
#pragma once

#include <QObject>

class CProfile;
class QSlider;
class QWidget;

class CVolumeControl : public QObject {
    Q_OBJECT
public:
    static constexpr int kStep = 5; // percent, per Volume Up or Down

    explicit CVolumeControl(QWidget* parent);

    QSlider* Slider() const { return m_pSlider; }
    int Percent() const;
    // Clamped to 0..100; changed() follows when the value is another.
    void SetPercent(int percent);
    void Up() { SetPercent(Percent() + kStep); }
    void Down() { SetPercent(Percent() - kStep); }

    void Read(const CProfile& profile);
    void Write(CProfile& profile) const;

Q_SIGNALS:
    void changed(int percent);

private:
    QSlider* m_pSlider;
};
