#include "heard_status.h"

#include <QHBoxLayout>
#include <QLabel>

#include <algorithm>

#include "module_doc.h"
#include "module_file.h"

namespace {

constexpr std::uint32_t kRowsPerOrder = CModuleFile::kRowsPerPattern;

QString Clock(std::uint64_t seconds)
{
    return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

// A field that keeps its width, wide enough for the longest text it shows, so that the bar does
// not twitch as the numbers change.
QLabel* Field(QWidget* parent, const QString& widest, const char* name)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setMinimumWidth(label->fontMetrics().horizontalAdvance(widest) + label->fontMetrics().averageCharWidth());
    return label;
}

void SetText(QLabel* label, const QString& text)
{
    if (label->text() != text)
        label->setText(text);
}

}  // namespace

CHeardStatus::CHeardStatus(QWidget* parent) : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    m_wndOrder = Field(this, tr("Order %1/%2").arg(127).arg(128), "HeardOrder");
    m_wndPattern = Field(this, tr("Pattern %1").arg(63), "HeardPattern");
    m_wndRow = Field(this, tr("Row %1").arg(63), "HeardRow");
    m_wndSpeed = Field(this, tr("Speed %1, tempo %2").arg(31).arg(255), "HeardSpeed");
    m_wndTime = Field(this, tr("%1 / %2").arg(Clock(5999), Clock(5999)), "HeardTime");
    for (QLabel* field : {m_wndOrder, m_wndPattern, m_wndRow, m_wndSpeed, m_wndTime})
        row->addWidget(field);
}

void CHeardStatus::OnInitialUpdate(const CModuleDoc& doc)
{
    m_bModule = doc.m_pModule != nullptr;
    m_nOrders = static_cast<std::uint32_t>(std::max(doc.m_nPosMax, 0)) / kRowsPerOrder;
    m_nPlayingMs = m_bModule ? doc.m_pModule->GetPlayingTimeMs() : 0;
    Update(doc);
}

void CHeardStatus::Update(const CModuleDoc& doc)
{
    if (!m_bModule || !doc.m_pModule) {
        for (QLabel* field : {m_wndOrder, m_wndPattern, m_wndRow, m_wndSpeed, m_wndTime})
            SetText(field, QString());
        return;
    }
    const TickMoment* moment = doc.HeardMoment();
    const SongPosition position = moment ? moment->nPosition : doc.HeardPosition();
    const std::uint32_t order = std::min(position / kRowsPerOrder, m_nOrders > 0 ? m_nOrders - 1 : 0);
    const std::uint32_t pattern = moment ? moment->nPattern : doc.m_pModule->m_Order[order];
    SetText(m_wndOrder, tr("Order %1/%2").arg(order).arg(m_nOrders));
    SetText(m_wndPattern, tr("Pattern %1").arg(pattern));
    SetText(m_wndRow, tr("Row %1").arg(position % kRowsPerOrder));
    // Speed and tempo are the song's state at the tick heard; stopped, there is none.
    SetText(m_wndSpeed, moment ? tr("Speed %1, tempo %2").arg(moment->nSpeed).arg(moment->nTempo) : QString());
    const std::uint64_t shownMs = doc.m_pModule->ShownTimeMs(doc.HeardTimeMs(), m_nPlayingMs);
    SetText(m_wndTime, tr("%1 / %2").arg(Clock(shownMs / 1000), Clock((m_nPlayingMs + 500) / 1000)));
}
