#include "notice_bar.h"

#include "shortened_text.h"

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
    // A word longer than the window is wide (a path without blanks) is cut at the window's edge
    // rather than widening the window to fit it; the tool tip and the log have it whole.
    m_pText->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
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
    const QString shown = ShortenedText(line);
    // The same problem again (Play pressed twice on a missing device) is said once.
    if (!m_lines.isEmpty() && m_lines.constLast() == shown) {
        show();
        return;
    }
    m_lines.append(shown);
    m_toolTipLines.append(ShortenedText(line, kMaxToolTipChars));
    if (shown.size() != line.size()) {
        // The whole of it, for the user who needs the path as it was, where no layout costs.
        qWarning("%s", qUtf8Printable(line));
    }
    while (m_lines.size() > kMaxLines) {
        m_lines.removeFirst();
        m_toolTipLines.removeFirst();
    }
    m_pText->setText(m_lines.join(QLatin1Char('\n')));
    // Only a line cut short needs its tool tip.
    m_pText->setToolTip(m_toolTipLines != m_lines ? m_toolTipLines.join(QLatin1Char('\n')) : QString());
    show();
}

void CNoticeBar::Dismiss()
{
    m_lines.clear();
    m_toolTipLines.clear();
    m_pText->clear();
    m_pText->setToolTip(QString());
    hide();
    Q_EMIT dismissed();
}
