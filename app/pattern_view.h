// The rows of the pattern being heard, around the row being heard (highlighted and kept in the
// middle of an odd number of whole rows), one column per channel: note, sample and effect as
// trackers write them, each in its colour (PatternColours), in a monospace font; every 4th row is
// marked as a beat, every 16th more strongly, and a muted channel's rows are greyed. While stopped it shows the pattern at the slider. The header above the
// columns holds each channel's number, its level meter, and whether it is muted: a click mutes
// or unmutes the channel, a double click or Ctrl+click solos it.
//
// Everything comes from what the document kept for the audio being heard and from the song's
// patterns, never from the module as it renders ahead. It repaints only what has changed, and at
// most kMaxRepaintsPerSecond times a second.
#pragma once

#include <QElapsedTimer>
#include <QPixmap>
#include <QTimer>
#include <QWidget>

#include <cstdint>
#include <vector>

#include "level_meter.h"
#include "module_file.h"

class CModuleDoc;
class QPainter;
struct PatternColours;
namespace tracker {
class TrackerModule;
}

class CPatternView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxRepaintsPerSecond = 60;
    static constexpr int kNoPattern = -1;

    explicit CPatternView(QWidget* parent = nullptr);

    // A module was opened (or there is none): its channels and patterns.
    void OnInitialUpdate(const CModuleDoc& doc);
    // Takes what is heard now (while stopped, the place at the slider) and repaints what changed.
    void Follow(const CModuleDoc& doc);

    // What it shows now, for tests and the window: the pattern (kNoPattern without a song), the
    // row in the middle, the channels muted, each channel's meter (0 to 1).
    int Pattern() const { return m_nPattern; }
    int Row() const { return m_nRow; }
    std::uint32_t Mask() const { return m_nMask; }
    double Meter(int channel) const;
    int Channels() const { return m_nChannels; }
    // Paint events so far.
    int Repaints() const { return m_nRepaints; }
    // The channel whose header is at this point of the view; -1 for none.
    int ChannelAt(const QPoint& point) const;
    QRect HeaderRect(int channel) const;
    // Where the rows go: the top of the first shown, how many (whole, an odd number), and the
    // top of the middle one, the row heard.
    struct RowsPlace {
        int top;
        int rows;
        int middle;
    };
    RowsPlace PlaceRows() const;
    // Columns of note and sample only, for songs of many channels.
    bool Narrow() const;
    int CellChars() const;
    // The rows as drawn for the pattern shown, for tests.
    const QPixmap& RowsImage() const { return m_rows; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    // The user chose these channels muted (bit c = channel c + 1) by clicking a header.
    void maskChosen(std::uint32_t mask);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void Measure();
    void DrawRows(const CModuleFile& song);
    void DrawTrackerCell(QPainter& painter, const tracker::TrackerModule& module, int row, int column, int baseline,
                         const PatternColours& colours, bool muted) const;
    void DrawHeader();
    QRect MeterRect(int channel) const;
    void Repaint(const QRect& area);
    int ColumnX(int channel) const;

    int m_nChannels = 0;
    int m_nPattern = kNoPattern;
    int m_nRow = 0;
    std::uint32_t m_nMask = 0;
    // For a double click: the mask before its first click, which has changed it already.
    std::uint32_t m_nMaskBeforeClicks = 0;
    QElapsedTimer m_sincePress;
    int m_nPressedChannel = -1;
    std::vector<CLevelMeter> m_meters;
    std::vector<int> m_meterPixels;  // as last painted
    QElapsedTimer m_sinceFollow;

    // The pattern's rows and the header's labels drawn once (again when the mask changes), and
    // the size of a character and a line.
    QPixmap m_rows;
    QPixmap m_header;
    int m_nCharWidth = 0;
    int m_nLineHeight = 0;
    int m_nHeaderHeight = 0;

    // Repaints come at most this often: what is asked for sooner waits for the timer.
    QElapsedTimer m_sinceRepaint;
    QTimer m_repaintLater;
    QRect m_pending;
    int m_nRepaints = 0;
};
