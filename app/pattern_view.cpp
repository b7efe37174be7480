#include "pattern_view.h"

#include "tracker_module.h"

#include <QApplication>
#include <QEvent>
#include <QFontDatabase>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

#include "channel_mask.h"
#include "module_doc.h"
#include "pattern_cell_text.h"

namespace {

constexpr int kRows = static_cast<int>(CModuleFile::kRowsPerPattern);
constexpr int kRowNumberChars = 3;      // "63" and a space
constexpr int kColumnGapChars = 2;
// More channels than this and the columns narrow to note and sample; beyond what the dock holds
// even then, it scrolls sideways.
constexpr int kWideChannels = 8;
constexpr int kMargin = 4;              // pixels around the text
constexpr int kMeterHeight = 5;
constexpr int kRowsShownByDefault = 9;  // for the size a new dock takes
constexpr double kLongestFollowGap = 0.5;  // seconds: meters fall no further at once after a pause
constexpr int kMsPerRepaint = 1000 / CPatternView::kMaxRepaintsPerSecond;
constexpr int kBeatRows = 4;
constexpr int kBarRows = 16;

}  // namespace

CPatternView::CPatternView(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("PatternView"));
    setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(false);
    m_repaintLater.setSingleShot(true);
    connect(&m_repaintLater, &QTimer::timeout, this, [this] {
        update(m_pending);
        m_pending = QRect();
        m_sinceRepaint.restart();
    });
    Measure();
}

void CPatternView::Measure()
{
    const QFontMetrics metrics(font());
    m_nCharWidth = std::max(1, metrics.horizontalAdvance(QLatin1Char('0')));
    m_nLineHeight = std::max(1, metrics.height());
    m_nHeaderHeight = m_nLineHeight + kMeterHeight + 3 * kMargin / 2;
}

int CPatternView::ColumnX(int channel) const
{
    return kMargin + kRowNumberChars * m_nCharWidth + channel * (CellChars() + kColumnGapChars) * m_nCharWidth;
}

QRect CPatternView::HeaderRect(int channel) const
{
    return QRect(ColumnX(channel), 0, CellChars() * m_nCharWidth, m_nHeaderHeight);
}

QRect CPatternView::MeterRect(int channel) const
{
    return QRect(ColumnX(channel), m_nLineHeight + kMargin, CellChars() * m_nCharWidth, kMeterHeight);
}

bool CPatternView::Narrow() const
{
    return m_nChannels > kWideChannels;
}

int CPatternView::CellChars() const
{
    return Narrow() ? kNarrowPatternCellChars : kPatternCellChars;
}

int CPatternView::ChannelAt(const QPoint& point) const
{
    if (point.y() < 0 || point.y() >= m_nHeaderHeight)
        return -1;
    for (int c = 0; c < m_nChannels; ++c) {
        if (HeaderRect(c).contains(point))
            return c;
    }
    return -1;
}

double CPatternView::Meter(int channel) const
{
    return channel >= 0 && channel < static_cast<int>(m_meters.size()) ? m_meters[static_cast<std::size_t>(channel)].Shown() : 0.0;
}

QSize CPatternView::sizeHint() const
{
    return QSize(ColumnX(std::max(m_nChannels, 4)) + kMargin, m_nHeaderHeight + kRowsShownByDefault * m_nLineHeight);
}

QSize CPatternView::minimumSizeHint() const
{
    return QSize(ColumnX(std::max(m_nChannels, 1)) + kMargin, m_nHeaderHeight + 3 * m_nLineHeight);
}

void CPatternView::OnInitialUpdate(const CModuleDoc& doc)
{
    m_nChannels = doc.m_pModule ? static_cast<int>(std::min(doc.m_pModule->m_nChannels, CModuleFile::kMaxChannels)) : 0;
    m_meters.assign(static_cast<std::size_t>(m_nChannels), CLevelMeter());
    m_meterPixels.assign(static_cast<std::size_t>(m_nChannels), 0);
    m_nPattern = kNoPattern;
    m_rows = QPixmap();
    m_nMask = doc.ChannelMask();
    DrawHeader();
    m_sinceFollow.invalidate();
    updateGeometry();
    Repaint(rect());
    Follow(doc);
}

void CPatternView::Follow(const CModuleDoc& doc)
{
    const CModuleFile* module = doc.m_pModule;
    int pattern = kNoPattern;
    int row = 0;
    const TickMoment* heard = module ? doc.HeardMoment() : nullptr;
    if (heard) {
        pattern = heard->nPattern;
        row = static_cast<int>(heard->nPosition % CModuleFile::kRowsPerPattern);
    } else if (module && doc.m_nPosMax > 0) {
        const std::int32_t position = std::clamp(doc.m_nPos, doc.m_nPosMin, doc.m_nPosMax - 1);
        const tracker::TrackerModule* song = module->Tracker();
        const std::size_t order = static_cast<std::size_t>(position / kRows);
        pattern = song ? (order < song->GetSong().orders.size() ? song->GetSong().orders[order] : kNoPattern)
                       : module->m_Order[position / kRows];
        row = position % kRows;
    }
    // A PC tracker's song has patterns of its own; a MOD file's are SongData's.
    const std::size_t patterns = !module                ? 0
                                 : module->Tracker()    ? module->Tracker()->GetSong().patterns.size()
                                                        : std::min<std::size_t>(module->m_nPatternCount, CModuleFile::kFilePatterns);
    if (pattern < 0 || static_cast<std::size_t>(pattern) >= patterns)
        pattern = kNoPattern;

    const QRect rowsArea(0, m_nHeaderHeight, width(), std::max(0, height() - m_nHeaderHeight));
    if (pattern != m_nPattern) {
        m_nPattern = pattern;
        m_nRow = row;
        if (module && pattern != kNoPattern)
            DrawRows(*module);
        Repaint(rowsArea);
    } else if (row != m_nRow) {
        m_nRow = row;
        Repaint(rowsArea);
    }

    const std::uint32_t mask = module ? doc.ChannelMask() : 0;
    if (mask != m_nMask) {
        m_nMask = mask;
        DrawHeader();
        // A muted channel's rows are greyed.
        if (module && m_nPattern != kNoPattern)
            DrawRows(*module);
        Repaint(rect());
    }

    // The meters rise at once and fall back over time, measured between two looks.
    const double seconds =
        m_sinceFollow.isValid() ? std::min(m_sinceFollow.restart() / 1000.0, kLongestFollowGap) : 0.0;
    if (!m_sinceFollow.isValid())
        m_sinceFollow.start();
    const int meterWidth = CellChars() * m_nCharWidth;
    for (int c = 0; c < m_nChannels; ++c) {
        CLevelMeter& meter = m_meters[static_cast<std::size_t>(c)];
        if (heard)
            meter.Update(heard->channels[c].nLevel, seconds);
        else
            meter.Reset();
        const int pixels = static_cast<int>(std::lround(meter.Shown() * meterWidth));
        if (pixels != m_meterPixels[static_cast<std::size_t>(c)]) {
            m_meterPixels[static_cast<std::size_t>(c)] = pixels;
            Repaint(MeterRect(c));
        }
    }
}

// A PC tracker's cell: the channel is the trace's column (for S3M the enabled channels in order),
// the rows past a shorter pattern's end empty; a pattern of more than 64 rows shows its first 64.
void CPatternView::DrawTrackerCell(QPainter& painter, const tracker::TrackerModule& module, int row, int column,
                                   int baseline, const PatternColours& colours, bool muted) const
{
    const tracker::Song& song = module.GetSong();
    const tracker::Pattern& pattern = song.patterns[static_cast<std::size_t>(m_nPattern)];
    const std::uint32_t channel = module.TraceChannelOf(static_cast<std::uint32_t>(column));
    const tracker::Cell cell = static_cast<std::uint32_t>(row) < pattern.rows && channel < song.channels
                                   ? pattern.At(static_cast<std::uint32_t>(row), channel, song.channels)
                                   : tracker::Cell{};
    DrawPatternCell(painter, ColumnX(column), baseline, m_nCharWidth, cell, song.format, colours, muted, Narrow());
}

void CPatternView::DrawRows(const CModuleFile& song)
{
    const tracker::TrackerModule* tracker = song.Tracker();
    const qreal ratio = devicePixelRatioF();
    const int rowsWidth = ColumnX(m_nChannels) + kMargin;
    m_rows = QPixmap(QSize(rowsWidth, kRows * m_nLineHeight) * ratio);
    m_rows.setDevicePixelRatio(ratio);
    const PatternColours colours = PatternColoursFor(palette());
    m_rows.fill(colours.background);
    QPainter p(&m_rows);
    p.setFont(font());
    const QFontMetrics metrics(font());
    for (int r = 0; r < kRows; ++r) {
        // The beats: every 4th row marked, every 16th more strongly, as trackers mark them.
        if (r % kBarRows == 0)
            p.fillRect(QRect(0, r * m_nLineHeight, rowsWidth, m_nLineHeight), colours.bar);
        else if (r % kBeatRows == 0)
            p.fillRect(QRect(0, r * m_nLineHeight, rowsWidth, m_nLineHeight), colours.beat);
        const int baseline = r * m_nLineHeight + metrics.ascent();
        p.setPen(colours.rowNumber);
        p.drawText(kMargin, baseline, QStringLiteral("%1").arg(r, 2, 10, QLatin1Char('0')));
        for (int c = 0; c < m_nChannels; ++c) {
            const bool muted = channelmask::IsMuted(m_nMask, static_cast<std::uint32_t>(c));
            if (tracker) {
                DrawTrackerCell(p, *tracker, r, c, baseline, colours, muted);
                continue;
            }
            const modformat::Cell cell = modformat::DecodeCell(
                song.CellAt(static_cast<std::uint32_t>(m_nPattern), static_cast<std::uint32_t>(r), static_cast<std::uint32_t>(c)));
            DrawPatternCell(p, ColumnX(c), baseline, m_nCharWidth, cell, colours, muted, Narrow());
        }
    }
}

// Each channel's number, and whether it is muted or plays alone.
void CPatternView::DrawHeader()
{
    const qreal ratio = devicePixelRatioF();
    m_header = QPixmap(QSize(ColumnX(m_nChannels) + kMargin, m_nHeaderHeight) * ratio);
    m_header.setDevicePixelRatio(ratio);
    const QPalette& colors = palette();
    m_header.fill(colors.color(QPalette::Window));
    QPainter p(&m_header);
    p.setFont(font());
    const QFontMetrics metrics(font());
    for (int c = 0; c < m_nChannels; ++c) {
        const auto channel = static_cast<std::uint32_t>(c);
        const bool muted = channelmask::IsMuted(m_nMask, channel);
        const bool solo = channelmask::IsSolo(m_nMask, channel, static_cast<std::uint32_t>(m_nChannels));
        QString label = QString::number(c + 1);
        if (solo)
            label += QLatin1Char(' ') + tr("solo");
        else if (muted)
            label += QLatin1Char(' ') + tr("muted");
        p.setPen(colors.color(muted ? QPalette::PlaceholderText : QPalette::WindowText));
        p.drawText(HeaderRect(c).left(), kMargin / 2 + metrics.ascent(), label);
    }
}

void CPatternView::Repaint(const QRect& area)
{
    m_pending = m_pending.united(area);
    const qint64 since = m_sinceRepaint.isValid() ? m_sinceRepaint.elapsed() : kMsPerRepaint;
    if (since >= kMsPerRepaint) {
        m_repaintLater.stop();
        update(m_pending);
        m_pending = QRect();
        m_sinceRepaint.restart();
    } else if (!m_repaintLater.isActive()) {
        m_repaintLater.start(static_cast<int>(kMsPerRepaint - since));
    }
}

void CPatternView::paintEvent(QPaintEvent* event)
{
    ++m_nRepaints;
    QPainter p(this);
    p.setClipRect(event->rect());
    const QPalette& colors = palette();

    // The header: each channel's number, muted or solo, and its meter.
    const QRect headerArea(0, 0, width(), m_nHeaderHeight);
    if (event->rect().intersects(headerArea)) {
        p.fillRect(headerArea, colors.color(QPalette::Window));
        p.drawPixmap(0, 0, m_header);
        for (int c = 0; c < m_nChannels; ++c) {
            const QRect meter = MeterRect(c);
            if (!event->rect().intersects(meter))
                continue;
            p.fillRect(meter, colors.color(QPalette::Mid));
            const int lit = m_meterPixels[static_cast<std::size_t>(c)];
            if (lit > 0)
                p.fillRect(QRect(meter.left(), meter.top(), lit, meter.height()), colors.color(QPalette::Highlight));
        }
    }

    // The rows, the one heard in the middle, highlighted.
    const QRect rowsArea(0, m_nHeaderHeight, width(), height() - m_nHeaderHeight);
    if (!event->rect().intersects(rowsArea))
        return;
    p.setClipRect(rowsArea.intersected(event->rect()));
    p.fillRect(rowsArea, colors.color(QPalette::Base));
    if (m_nPattern == kNoPattern || m_rows.isNull())
        return;
    // Whole rows only, an odd number of them, so that the row heard is the middle one.
    const RowsPlace place = PlaceRows();
    p.setClipRect(QRect(0, place.top, width(), place.rows * m_nLineHeight).intersected(event->rect()));
    p.drawPixmap(QPoint(0, place.middle - m_nRow * m_nLineHeight), m_rows);
    QColor bar = colors.color(QPalette::Highlight);
    bar.setAlpha(110);
    p.fillRect(QRect(0, place.middle, width(), m_nLineHeight), bar);
}

CPatternView::RowsPlace CPatternView::PlaceRows() const
{
    const int room = std::max(0, height() - m_nHeaderHeight);
    int rows = std::max(1, room / m_nLineHeight);
    if (rows % 2 == 0)
        --rows;
    rows = std::max(rows, 1);
    const int top = m_nHeaderHeight + (room - rows * m_nLineHeight) / 2;
    return {top, rows, top + rows / 2 * m_nLineHeight};
}

void CPatternView::mousePressEvent(QMouseEvent* event)
{
    const int channel = ChannelAt(event->position().toPoint());
    if (event->button() != Qt::LeftButton || channel < 0)
        return QWidget::mousePressEvent(event);
    const auto c = static_cast<std::uint32_t>(channel);
    // The second press of a double click (some platforms send it) keeps the mask from before
    // the first.
    const bool second = channel == m_nPressedChannel && m_sincePress.isValid() &&
                        m_sincePress.elapsed() <= QApplication::doubleClickInterval();
    if (!second)
        m_nMaskBeforeClicks = m_nMask;
    m_nPressedChannel = channel;
    m_sincePress.restart();
    if (event->modifiers() & Qt::ControlModifier)
        Q_EMIT maskChosen(channelmask::ToggledSolo(m_nMask, c, static_cast<std::uint32_t>(m_nChannels)));
    else
        Q_EMIT maskChosen(channelmask::ToggledMute(m_nMask, c));
}

void CPatternView::mouseDoubleClickEvent(QMouseEvent* event)
{
    const int channel = ChannelAt(event->position().toPoint());
    if (event->button() != Qt::LeftButton || channel < 0)
        return QWidget::mouseDoubleClickEvent(event);
    // The first click of the two (where the platform sends it as a press) has muted or unmuted
    // the channel already; the solo counts from before it.
    const bool clicked = channel == m_nPressedChannel && m_sincePress.isValid() &&
                         m_sincePress.elapsed() <= QApplication::doubleClickInterval();
    Q_EMIT maskChosen(channelmask::ToggledSolo(clicked ? m_nMaskBeforeClicks : m_nMask,
                                               static_cast<std::uint32_t>(channel), static_cast<std::uint32_t>(m_nChannels)));
    m_sincePress.invalidate();
}

void CPatternView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::PaletteChange) {
        Measure();
        DrawHeader();
        m_nPattern = kNoPattern;  // drawn again at the next look
        updateGeometry();
        update();
    }
}
