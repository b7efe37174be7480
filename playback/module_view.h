// What the module document needs of the view that shows it: the object that receives the
// device's completion events and the posted Play command, and the position slider. The window's
// view and the terminal player each implement it.
#pragma once

#include <QObject>

class IModuleView {
public:
    virtual ~IModuleView() = default;

    // Receives WaveOutDoneEvent and PlayCommandEvent; its event() hands both to
    // CModuleDoc::HandleViewEvent. Must live as long as the view is attached.
    virtual QObject* MessageTarget() = 0;
    // Moves the position slider (a SongPosition) without seeking.
    virtual void SetSliderPos(int position) = 0;
};
