/*
 * Answers one style hint, which mouse buttons jump a slider's handle, and passes every other to
 * the proxied style.
 */
#include "jump_click_style.h"

#include <QSlider>

int CJumpClickStyle::styleHint(
    StyleHint hint, const QStyleOption* option, const QWidget* widget, QStyleHintReturn* returnData) const
{
    if (hint == QStyle::SH_Slider_AbsoluteSetButtons)
        return Qt::LeftButton;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}

void CJumpClickStyle::Apply(QSlider& slider)
{
    auto* style = new CJumpClickStyle;
    // setStyle takes no ownership; this parent link frees the style with the slider.
    style->setParent(&slider);
    slider.setStyle(style);
}
