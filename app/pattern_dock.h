// The dockable panel that holds the pattern view, scrolling sideways when its channels do not
// fit. Whether it shows and where it docks (or floats) are kept with the window's settings, in
// keys of our own of the Window section; a new install starts with it hidden, docked below. Docked
// above or below, it keeps its share of the window's height as the window grows or shrinks.
#pragma once

#include <QDockWidget>

class CPatternView;
class CProfile;
class QMainWindow;

class CPatternDock : public QDockWidget {
    Q_OBJECT
public:
    static constexpr Qt::DockWidgetArea kDefaultArea = Qt::BottomDockWidgetArea;

    // Docks itself in the frame, hidden.
    explicit CPatternDock(QMainWindow& frame);

    CPatternView* View() const { return m_pView; }

    // Shown or hidden, and its place, as the settings say (the defaults without them).
    void ReadSettings(const CProfile& profile);
    void WriteSettings(CProfile& profile);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QMainWindow& m_frame;
    CPatternView* m_pView;
};
