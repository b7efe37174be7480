// A slider style in which a click on the groove takes the handle to that spot, as media players'
// position and volume sliders do, instead of moving it a page towards the click. The keys still
// step and page.
#pragma once

#include <QProxyStyle>

class QSlider;

class CJumpClickStyle : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option = nullptr, const QWidget* widget = nullptr,
        QStyleHintReturn* returnData = nullptr) const override;

    // Gives the slider the style, owned by the slider.
    static void Apply(QSlider& slider);
};
