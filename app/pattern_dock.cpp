#include "pattern_dock.h"

#include <QGuiApplication>
#include <QMainWindow>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollArea>

#include "pattern_view.h"
#include "profile.h"
#include "window_placement.h"

namespace {

constexpr char kWindowSection[] = "Window";
constexpr char kShownKey[] = "PatternView";
constexpr char kPlaceKey[] = "PatternViewDock";
constexpr char kRectKey[] = "PatternViewRect";
constexpr char kFloating[] = "floating";

struct AreaName {
    Qt::DockWidgetArea area;
    const char* name;
};
constexpr AreaName kAreaNames[] = {
    {Qt::BottomDockWidgetArea, "bottom"},
    {Qt::TopDockWidgetArea, "top"},
    {Qt::LeftDockWidgetArea, "left"},
    {Qt::RightDockWidgetArea, "right"},
};

const char* NameOf(Qt::DockWidgetArea area)
{
    for (const AreaName& a : kAreaNames) {
        if (a.area == area)
            return a.name;
    }
    return kAreaNames[0].name;
}

std::vector<WindowRect> Screens()
{
    std::vector<WindowRect> screens;
    for (const QScreen* screen : QGuiApplication::screens()) {
        const QRect area = screen->availableGeometry();
        screens.push_back({area.left(), area.top(), area.left() + area.width(), area.top() + area.height()});
    }
    return screens;
}

}  // namespace

CPatternDock::CPatternDock(QMainWindow& frame) : QDockWidget(&frame), m_frame(frame)
{
    setObjectName(QStringLiteral("PatternDock"));
    setWindowTitle(tr("Pattern"));
    setAllowedAreas(Qt::AllDockWidgetAreas);
    m_pView = new CPatternView;
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("PatternScroll"));
    scroll->setWidget(m_pView);
    scroll->setWidgetResizable(true);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFrameShape(QFrame::NoFrame);
    setWidget(scroll);
    frame.addDockWidget(kDefaultArea, this);
    hide();
    frame.installEventFilter(this);
}

bool CPatternDock::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == &m_frame && event->type() == QEvent::Resize && isVisible() && !isFloating()) {
        const auto* resize = static_cast<QResizeEvent*>(event);
        const Qt::DockWidgetArea area = m_frame.dockWidgetArea(this);
        const int before = resize->oldSize().height();
        if ((area == Qt::TopDockWidgetArea || area == Qt::BottomDockWidgetArea) && before > 0 &&
            resize->size().height() != before) {
            const int share = static_cast<int>(static_cast<long long>(height()) * resize->size().height() / before);
            m_frame.resizeDocks({this}, {share}, Qt::Vertical);
        }
    }
    return QDockWidget::eventFilter(watched, event);
}

void CPatternDock::ReadSettings(const CProfile& profile)
{
    const std::string place = profile.GetString(kWindowSection, kPlaceKey, NameOf(kDefaultArea));
    const std::optional<WindowRect> rect = ParseWindowRect(profile.GetString(kWindowSection, kRectKey, "0 0 0 0"));
    const bool sized = rect && rect->right > rect->left && rect->bottom > rect->top;
    if (place == kFloating) {
        setFloating(true);
        if (sized && IsPlacementUsable(*rect, Screens())) {
            const WindowRect placed = KeepTitleBarReachable(*rect, Screens());
            setGeometry(placed.left, placed.top, placed.right - placed.left, placed.bottom - placed.top);
        }
    } else {
        Qt::DockWidgetArea area = kDefaultArea;
        for (const AreaName& a : kAreaNames) {
            if (place == a.name)
                area = a.area;
        }
        m_frame.addDockWidget(area, this);
        if (sized) {
            const bool across = area == Qt::TopDockWidgetArea || area == Qt::BottomDockWidgetArea;
            m_frame.resizeDocks({this}, {across ? rect->bottom - rect->top : rect->right - rect->left},
                                across ? Qt::Vertical : Qt::Horizontal);
        }
    }
    setVisible(profile.GetInt(kWindowSection, kShownKey, 0) != 0);
}

void CPatternDock::WriteSettings(CProfile& profile)
{
    profile.WriteInt(kWindowSection, kShownKey, isHidden() ? 0 : 1);
    profile.WriteString(kWindowSection, kPlaceKey, isFloating() ? kFloating : NameOf(m_frame.dockWidgetArea(this)));
    const QRect r = isFloating() ? frameGeometry() : geometry();
    profile.WriteString(kWindowSection, kRectKey, FormatWindowRect({r.x(), r.y(), r.x() + r.width(), r.y() + r.height()}));
}
