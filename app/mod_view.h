// The view inside the main frame: the song's text in a read-only box and, along the bottom, the
// position slider that spans the song row by row. It is also where the sound device's
// completion events and the document's posted Play command arrive.
#pragma once

#include <QWidget>

#include "module_view.h"

class CModuleDoc;
class QPlainTextEdit;
class QSlider;

class CModView : public QWidget, public IModuleView {
    Q_OBJECT
public:
    enum { IDC_POSITION_SLIDER = 1000, IDC_SONG_INFO = 1001 };
    static constexpr int kSliderHeight = 20;  // pixels
    static constexpr int kLineStep = 1;        // rows added to the slider's own step...
    static constexpr int kPageStep = 16;       // ...for an arrow key and for a page

    explicit CModView(QWidget* parent = nullptr);

    void SetDocument(CModuleDoc* document) { m_pDocument = document; }
    CModuleDoc* GetDocument() const { return m_pDocument; }

    // After every successful open and File > New: the slider takes the document's range and
    // position, and the text box the loaded song's text (kept as it is when there is none).
    void OnInitialUpdate();
    void OnModulePlay();
    // Ctrl+C: the selected song text to the clipboard, or all of it when nothing is selected.
    void OnEditCopy();

    // IModuleView
    QObject* MessageTarget() override { return this; }
    void SetSliderPos(int position) override;

    QSlider* m_wndSlider;
    QPlainTextEdit* m_wndInfo;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void OnSliderAction(int action);
    void OnSliderReleased();
    void Seek(int position);

    CModuleDoc* m_pDocument = nullptr;
};
