#include "notice_bar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>
#include <QToolButton>

CNoticeBar::CNoticeBar(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("NoticeBar"));
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    // The tool tip colours: a notice that stands out from the song text without alarming.
    setBackgroundRole(QPalette::ToolTipBase);
    setForegroundRole(QPalette::ToolTipText);

    auto* layout = new QHBoxLayout(this);
    auto* icon = new QLabel(this);
    const int iconSize = style()->pixelMetric(QStyle::PM_SmallIconSize);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(iconSize, iconSize));
    icon->setAlignment(Qt::AlignTop);
    m_pText = new QLabel(this);
    m_pText->setWordWrap(true);
    m_pText->setTextFormat(Qt::PlainText);  // a file's name is shown as it is, markup or not
    m_pText->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_pClose = new QToolButton(this);
    m_pClose->setText(tr("Dismiss"));
    m_pClose->setToolTip(tr("Dismiss (Esc)"));
    m_pClose->setAutoRaise(true);
    layout->addWidget(icon);
    layout->addWidget(m_pText, 1);
    layout->addWidget(m_pClose, 0, Qt::AlignTop);
    connect(m_pClose, &QToolButton::clicked, this, &CNoticeBar::Dismiss);
    hide();
}

void CNoticeBar::Add(const QString& line)
{
    // The same problem again (Play pressed twice on a missing device) is said once.
    if (m_lines.isEmpty() || m_lines.constLast() != line)
        m_lines.append(line);
    while (m_lines.size() > kMaxLines)
        m_lines.removeFirst();
    m_pText->setText(m_lines.join(QLatin1Char('\n')));
    show();
}

void CNoticeBar::Dismiss()
{
    m_lines.clear();
    m_pText->clear();
    hide();
    Q_EMIT dismissed();
}
