#include "about_dlg.h"

#include <QLabel>
#include <QPushButton>

#include "dialog_units.h"
#include "resources.h"
#include "zorbu_version.h"

extern const char* const kAboutCredits =
    QT_TRANSLATE_NOOP("CAboutDlg", "A player for Amiga tracker modules.\n\nCopyright (C) 2026 the ZORBU authors.");

CAboutDlg::CAboutDlg(QWidget* owner) : QDialog(owner)
{
    setWindowTitle(tr("About ZORBU"));
    const DialogUnits du(*this);

    auto* icon = new QLabel(this);
    const QRect iconCell = du.Rect(12, 12, 18, 20);
    icon->setGeometry(iconCell.x(), iconCell.y(), std::max(iconCell.width(), 32), std::max(iconCell.height(), 32));
    icon->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    icon->setPixmap(resources::AppIconPixmap(32));
    auto* name = new QLabel(tr("ZORBU Version %1").arg(QString::fromLatin1(kZorbuVersion)), this);
    name->setGeometry(du.Rect(40, 10, 119, 8));
    auto* credits = new QLabel(tr(kAboutCredits), this);
    credits->setGeometry(du.Rect(40, 25, 168, 35));
    credits->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    credits->setWordWrap(true);
    m_pOk = new QPushButton(tr("OK"), this);
    m_pOk->setGeometry(du.Rect(176, 6, 32, 14));
    m_pOk->setDefault(true);
    m_pOk->setFocus();
    connect(m_pOk, &QPushButton::clicked, this, &QDialog::accept);

    setFixedSize(du.X(217), du.Y(63));
    PlaceDialog(*this, owner);
}
