#include "mod_view.h"

#include <QApplication>
#include <QClipboard>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QResizeEvent>
#include <QScrollBar>
#include <QSlider>

#include <algorithm>

#include "jump_click_style.h"
#include "module_doc.h"
#include "song_text.h"

namespace {

// The slider's own page is a fifth of its range, as slider controls have always paged.
int DefaultPageStep(int minimum, int maximum)
{
    return std::max(1, (maximum - minimum) / 5);
}

// Row 0 of the last order of a range that ends after it (the range's end is exclusive).
int LastOrderStart(int minimum, int maximum)
{
    constexpr int kRowsPerOrder = 64;
    return std::max(minimum, (maximum - 1) / kRowsPerOrder * kRowsPerOrder);
}

}  // namespace

CModView::CModView(QWidget* parent) : QWidget(parent)
{
    m_wndSlider = new QSlider(Qt::Horizontal, this);
    m_wndSlider->setObjectName(QStringLiteral("IDC_POSITION_SLIDER"));
    m_wndSlider->setTickPosition(QSlider::NoTicks);
    // A tab stop, first in the window, so that the keyboard reaches the song's position.
    m_wndSlider->setFocusPolicy(Qt::StrongFocus);
    m_wndSlider->setSingleStep(1);
    m_wndSlider->setRange(0, 0);
    m_wndSlider->setGeometry(0, 0, 256, kSliderHeight);
    CJumpClickStyle::Apply(*m_wndSlider);

    m_wndInfo = new QPlainTextEdit(this);
    m_wndInfo->setObjectName(QStringLiteral("IDC_SONG_INFO"));
    m_wndInfo->setReadOnly(true);
    m_wndInfo->setFrameShape(QFrame::NoFrame);
    m_wndInfo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_wndInfo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_wndInfo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // Reached by Tab after the slider; the keyboard selects in it as a mouse does.
    m_wndInfo->setFocusPolicy(Qt::StrongFocus);
    m_wndInfo->setTabChangesFocus(true);
    m_wndInfo->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_wndInfo->setFont(QFontDatabase::systemFont(QFontDatabase::GeneralFont));
    // What the empty first window says, until a song's text takes its place.
    m_wndInfo->setPlaceholderText(tr("To play a module, drop it here, or choose File > Open (Ctrl+O) or File > Open "
                                     "Folder. \"zorbu --demo\" plays the demo song that comes with the player."));
    // Files dropped anywhere on the window are the frame's to open.
    m_wndInfo->setAcceptDrops(false);
    m_wndInfo->viewport()->setAcceptDrops(false);
    m_wndInfo->setGeometry(0, kSliderHeight, 256, kSliderHeight);

    setTabOrder(m_wndSlider, m_wndInfo);
    setFocusProxy(m_wndSlider);
    m_wndSlider->installEventFilter(this);
    connect(m_wndSlider, &QSlider::actionTriggered, this, &CModView::OnSliderAction);
    connect(m_wndSlider, &QSlider::sliderReleased, this, &CModView::OnSliderReleased);
}

void CModView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const QRect client = rect();
    m_wndSlider->setGeometry(client.left(), client.bottom() + 1 - kSliderHeight, client.width(), kSliderHeight);
    m_wndInfo->setGeometry(client.left(), 0, client.width(), std::max(0, client.height() - kSliderHeight));
}

// Up and Page Up move towards the start of the song, Down and Page Down towards its end, as on the
// horizontal position sliders the player has always had (the toolkit's own slider takes "up" as
// "more").
bool CModView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_wndSlider && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        QAbstractSlider::SliderAction action = QAbstractSlider::SliderNoAction;
        switch (key->key()) {
        case Qt::Key_Up: action = QAbstractSlider::SliderSingleStepSub; break;
        case Qt::Key_Down: action = QAbstractSlider::SliderSingleStepAdd; break;
        case Qt::Key_PageUp: action = QAbstractSlider::SliderPageStepSub; break;
        case Qt::Key_PageDown: action = QAbstractSlider::SliderPageStepAdd; break;
        default: break;
        }
        if (action != QAbstractSlider::SliderNoAction && key->modifiers() == Qt::NoModifier) {
            m_wndSlider->triggerAction(action);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

bool CModView::event(QEvent* event)
{
    // The device's completions and the Play command posted after an open.
    if (m_pDocument && m_pDocument->HandleViewEvent(event))
        return true;
    return QWidget::event(event);
}

void CModView::OnModulePlay()
{
    if (m_pDocument)
        m_pDocument->OnModulePlay();
}

void CModView::OnEditCopy()
{
    QString selected = m_wndInfo->textCursor().selectedText();
    // The text box marks its line breaks as paragraph separators in a selection.
    QApplication::clipboard()->setText(selected.isEmpty() ? m_wndInfo->toPlainText()
                                                          : selected.replace(QChar::ParagraphSeparator, u'\n'));
}

void CModView::SetSliderPos(int position)
{
    m_wndSlider->setValue(position);
}

void CModView::OnInitialUpdate()
{
    if (!m_pDocument)
        return;
    m_wndSlider->setRange(m_pDocument->m_nPosMin, m_pDocument->m_nPosMax);
    m_wndSlider->setPageStep(DefaultPageStep(m_pDocument->m_nPosMin, m_pDocument->m_nPosMax));
    m_wndSlider->setValue(m_pDocument->m_nPos);
    if (!m_pDocument->m_pModule)
        return;
    m_wndInfo->setPlainText(BuildSongText(*m_pDocument->m_pModule));
}

// The slider has already taken its own step when it reports an action; the view adds one row for
// an arrow key and 16 for a page on top of it, and seeks to where the slider then stands. A drag
// seeks on every movement. Home goes to the start of the song, End to the start of its last
// order (the slider's own end is one past the last row).
void CModView::OnSliderAction(int action)
{
    if (!m_pDocument)
        return;
    int step = 0;
    switch (action) {
    case QAbstractSlider::SliderSingleStepSub: step = -kLineStep; break;
    case QAbstractSlider::SliderSingleStepAdd: step = kLineStep; break;
    case QAbstractSlider::SliderPageStepSub: step = -kPageStep; break;
    case QAbstractSlider::SliderPageStepAdd: step = kPageStep; break;
    case QAbstractSlider::SliderMove:
        Seek(m_wndSlider->sliderPosition());
        return;
    case QAbstractSlider::SliderToMinimum:
        m_wndSlider->setSliderPosition(m_wndSlider->minimum());
        Seek(m_wndSlider->sliderPosition());
        return;
    case QAbstractSlider::SliderToMaximum:
        m_wndSlider->setSliderPosition(LastOrderStart(m_pDocument->m_nPosMin, m_pDocument->m_nPosMax));
        Seek(m_wndSlider->sliderPosition());
        return;
    default:
        return;
    }
    // The slider keeps the new place within its range; the seek takes it from there.
    m_wndSlider->setSliderPosition(m_wndSlider->sliderPosition() + step);
    Seek(m_wndSlider->sliderPosition());
}

void CModView::OnSliderReleased()
{
    if (!m_pDocument)
        return;
    Seek(m_wndSlider->sliderPosition());
}

void CModView::Seek(int position)
{
    m_pDocument->SetPlayPosition(position);
}
