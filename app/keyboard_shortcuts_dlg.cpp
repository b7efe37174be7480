/*
 * Shows a fixed, read-only table of keys and their effects, with a Close button under it. The
 * texts are only marked for translation in the constant list; the constructor translates them
 * while it fills the table, so they appear in the language installed when the dialog is built. The
 * list binds no key: a shortcut changed elsewhere needs its row changed here by hand.
 */
#include "keyboard_shortcuts_dlg.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// One row of the table, held as pointers to untranslated literals so that the list can be
// constexpr.
struct KeyHelp {
    const char* keys;
    const char* what;
};

// In the order a listener meets them: files, playing, moving about, the song's text, channels.
constexpr KeyHelp kKeys[] = {
    {QT_TRANSLATE_NOOP("CKeyboardShortcutsDlg", "Ctrl+O"),
        QT_TRANSLATE_NOOP("CKeyboardShortcutsDlg", "Open modules, in place of what the queue holds")},
    {QT_TRANSLATE_NOOP("CKeyboardShortcutsDlg", "Ctrl+N"),
        QT_TRANSLATE_NOOP("CKeyboardShortcutsDlg", "New: the title becomes Untitled; what plays goes on")},
    {QT_TRANSLATE_NOOP("CKeyboardShortcutsDlg", "Space"),
        QT_TRANSLATE_NOOP("CKeyboardShortcutsDlg", "Play, or stop while a song plays")},
    {QT_TRANSLATE_NOOP("CKeyboardShortcutsDlg", "Ctrl+Left, Ctrl+Right"),
        QT_TRANSLATE_NOOP("CKeyboardShortcutsDlg", "Jump a pattern back or forward")},
    {QT_TRANSLATE_NOOP("CKeyboardShortcutsDlg", "Alt+Left, Alt+Right"),
        QT_TRANSLATE_NOOP("CKeyboardShortcutsDlg", "Play the previous or the next file of the queue")},
    {QT_TRANSLATE_NOOP("CKeyboardShortcutsDlg", "Media Previous, Media Next"),
        QT_TRANSLATE_NOOP("CKeyboardShortcutsDlg", "The same, from the keyboard's media keys")},
    {QT_TRANSLATE_NOOP("CKeyboardShortcutsDlg", "Ctrl+Up, Ctrl+Down"),
        QT_TRANSLATE_NOOP("CKeyboardShortcutsDlg", "Volume up or down by 5 %")},
    {QT_TRANSLATE_NOOP("CKeyboardShortcutsDlg", "Tab"),
        QT_TRANSLATE_NOOP("CKeyboardShortcutsDlg", "Move between the position slider and the song's text")},
    {QT_TRANSLATE_NOOP("CKeyboardShortcutsDlg", "Left, Right, Up, Down"),
        QT_TRANSLATE_NOOP("CKeyboardShortcutsDlg", "On the slider: a row back or on (Up is back)")},
    {QT_TRANSLATE_NOOP("CKeyboardShortcutsDlg", "Page Up, Page Down"),
        QT_TRANSLATE_NOOP("CKeyboardShortcutsDlg", "On the slider: 16 rows back or on")},
    {QT_TRANSLATE_NOOP("CKeyboardShortcutsDlg", "Home, End"),
        QT_TRANSLATE_NOOP("CKeyboardShortcutsDlg", "On the slider: the song's start, or the start of its last order")},
    {QT_TRANSLATE_NOOP("CKeyboardShortcutsDlg", "Ctrl+C, Ctrl+Ins"),
        QT_TRANSLATE_NOOP("CKeyboardShortcutsDlg", "Copy the selected song text, or all of it")},
    {QT_TRANSLATE_NOOP("CKeyboardShortcutsDlg", "1 to 9, 0"),
        QT_TRANSLATE_NOOP("CKeyboardShortcutsDlg", "Mute channel 1 to 10, or bring it back")},
    {QT_TRANSLATE_NOOP("CKeyboardShortcutsDlg", "Enter"),
        QT_TRANSLATE_NOOP("CKeyboardShortcutsDlg", "In the queue: play the entry")},
    {QT_TRANSLATE_NOOP("CKeyboardShortcutsDlg", "Del"),
        QT_TRANSLATE_NOOP("CKeyboardShortcutsDlg", "In the queue: remove the selected entries")},
    {QT_TRANSLATE_NOOP("CKeyboardShortcutsDlg", "Esc"),
        QT_TRANSLATE_NOOP("CKeyboardShortcutsDlg", "Dismiss the notice of a problem")},
    {QT_TRANSLATE_NOOP("CKeyboardShortcutsDlg", "F1"), QT_TRANSLATE_NOOP("CKeyboardShortcutsDlg", "This list")},
};

} // namespace

CKeyboardShortcutsDlg::CKeyboardShortcutsDlg(QWidget* parent)
    : QDialog(parent)
    , m_pTable(new QTableWidget(this))
{
    setWindowTitle(tr("Keyboard Shortcuts"));
    m_pTable->setColumnCount(2);
    m_pTable->setHorizontalHeaderLabels({tr("Keys"), tr("What they do")});
    // The rows must exist before the loop, as setItem drops an item outside the table's size.
    m_pTable->setRowCount(static_cast<int>(std::size(kKeys)));
    int row = 0;
    for (const KeyHelp& key : kKeys) {
        // tr looks texts up under this class's name, which is why each entry of the list is marked
        // with that same context; under another one the English would show. The table owns the
        // items.
        m_pTable->setItem(row, 0, new QTableWidgetItem(tr(key.keys)));
        m_pTable->setItem(row, 1, new QTableWidgetItem(tr(key.what)));
        ++row;
    }
    m_pTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_pTable->setSelectionMode(QAbstractItemView::NoSelection);
    m_pTable->verticalHeader()->hide();
    m_pTable->horizontalHeader()->setStretchLastSection(true);
    // Measures the texts, so it has to follow the filling; the last column stretches over the
    // width left.
    m_pTable->resizeColumnToContents(0);
    // The hidden vertical header still knows the row heights, and its length is their sum, so the
    // minimum has room for all rows without scrolling. With 17 rows of 30 pixels and a header 25
    // high, it is 510 + 25 + 4 = 539.
    m_pTable->setMinimumSize(m_pTable->horizontalHeader()->length() + 200,
        m_pTable->verticalHeader()->length() + m_pTable->horizontalHeader()->height() + 4);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    // Close carries the reject role, so its click arrives as rejected; Esc ends a QDialog through
    // reject as well.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pTable);
    layout->addWidget(buttons);
}
