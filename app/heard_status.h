// The status bar's fields for the song being heard: order of the song's length, pattern, row,
// speed and tempo, and the time heard of the song's duration. Drawn from what the document kept
// for the audio being heard, never from the module as it renders ahead.
#pragma once

#include <QWidget>

#include <cstdint>

class CModuleDoc;
class QLabel;

class CHeardStatus : public QWidget {
    Q_OBJECT
public:
    explicit CHeardStatus(QWidget* parent = nullptr);

    // Takes the song's fixed facts (length, duration) after an open; empty fields without a module.
    void OnInitialUpdate(const CModuleDoc& doc);
    // The fields as heard now. Cheap when nothing has changed: only texts that change are set.
    void Update(const CModuleDoc& doc);

    QLabel* m_wndOrder;
    QLabel* m_wndPattern;
    QLabel* m_wndRow;
    QLabel* m_wndSpeed;
    QLabel* m_wndTime;

private:
    std::uint32_t m_nOrders = 0;
    std::uint64_t m_nPlayingMs = 0;  // what the song's end plays, which the time is shown against
    bool m_bModule = false;
};
