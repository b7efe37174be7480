// The Play command as the document posts it to its view after a successful open, so that it runs
// only once the open (and the view's refresh from it) has finished.
#pragma once

#include <QEvent>

class PlayCommandEvent : public QEvent {
public:
    PlayCommandEvent() : QEvent(EventType()) {}
    // The registered custom event type; the same value for the whole process.
    static QEvent::Type EventType();
};
