#include "string_table.h"

#include <QCoreApplication>

#include "command_ids.h"

namespace strings {
namespace {

constexpr char kContext[] = "CommandStrings";

struct CommandString {
    int id;
    const char* text;  // "prompt\ntool tip"
};

// The player's own commands first, then the standard commands it offers.
constexpr CommandString kCommandStrings[] = {
    {ID_MODULE_PLAY, QT_TRANSLATE_NOOP("CommandStrings", "Play the current song\nPlay")},
    {ID_MODULE_STOP, QT_TRANSLATE_NOOP("CommandStrings", "Stop the current song\nStop")},
    {ID_PATTERN_PREV, QT_TRANSLATE_NOOP("CommandStrings", "Previous pattern\nPrevious pattern")},
    {ID_PATTERN_NEXT, QT_TRANSLATE_NOOP("CommandStrings", "Next Pattern\nNext pattern")},
    {ID_TRACK_PREV, QT_TRANSLATE_NOOP("CommandStrings", "Play the previous file of the queue\nPrevious track")},
    {ID_TRACK_NEXT, QT_TRANSLATE_NOOP("CommandStrings", "Play the next file of the queue\nNext track")},
    {ID_QUEUE_ADD_FILES, QT_TRANSLATE_NOOP("CommandStrings", "Add files to the end of the queue\nAdd Files")},
    {ID_QUEUE_ADD_FOLDER, QT_TRANSLATE_NOOP("CommandStrings", "Add the modules of a folder to the end of the queue\nAdd Folder")},
    {ID_QUEUE_CLEAR, QT_TRANSLATE_NOOP("CommandStrings", "Empty the queue; the song playing plays on\nClear Queue")},
    {ID_HELP_KEYS, QT_TRANSLATE_NOOP("CommandStrings", "List every key the window answers to\nKeyboard Shortcuts")},
    {ID_VOLUME_UP, QT_TRANSLATE_NOOP("CommandStrings", "Play louder\nVolume up")},
    {ID_VOLUME_DOWN, QT_TRANSLATE_NOOP("CommandStrings", "Play softer\nVolume down")},
    {ID_VIEW_QUEUE, QT_TRANSLATE_NOOP("CommandStrings", "Show or hide the play queue\nQueue")},
    {ID_FILE_NEW, QT_TRANSLATE_NOOP("CommandStrings", "Create a new document\nNew")},
    {ID_FILE_OPEN, QT_TRANSLATE_NOOP("CommandStrings", "Open an existing document\nOpen")},
    {ID_FILE_OPEN_FOLDER, QT_TRANSLATE_NOOP("CommandStrings", "Play the modules of a folder\nOpen Folder")},
    {ID_FILE_MRU_FILE1, QT_TRANSLATE_NOOP("CommandStrings", "Open this document")},
    {ID_APP_ABOUT, QT_TRANSLATE_NOOP("CommandStrings", "Display program information, version number and copyright\nAbout")},
    {ID_APP_EXIT, QT_TRANSLATE_NOOP("CommandStrings", "Quit the application; prompts to save documents\nExit")},
    {ID_EDIT_COPY, QT_TRANSLATE_NOOP("CommandStrings", "Copy the selection and put it on the Clipboard\nCopy")},
    {ID_EDIT_CUT, QT_TRANSLATE_NOOP("CommandStrings", "Cut the selection and put it on the Clipboard\nCut")},
    {ID_EDIT_PASTE, QT_TRANSLATE_NOOP("CommandStrings", "Insert Clipboard contents\nPaste")},
    {ID_EDIT_UNDO, QT_TRANSLATE_NOOP("CommandStrings", "Undo the last action\nUndo")},
    {ID_NEXT_PANE, QT_TRANSLATE_NOOP("CommandStrings", "Switch to the next window pane\nNext Pane")},
    {ID_PREV_PANE, QT_TRANSLATE_NOOP("CommandStrings", "Switch back to the previous window pane\nPrevious Pane")},
    {ID_VIEW_TOOLBAR, QT_TRANSLATE_NOOP("CommandStrings", "Show or hide the toolbar\nToggle ToolBar")},
    {ID_VIEW_PATTERN, QT_TRANSLATE_NOOP("CommandStrings", "Show or hide the pattern being heard\nPattern View")},
};

QString Part(int commandId, bool toolTip)
{
    for (const CommandString& s : kCommandStrings) {
        if (s.id != commandId)
            continue;
        const QString text = QCoreApplication::translate(kContext, s.text);
        const qsizetype newline = text.indexOf(QLatin1Char('\n'));
        if (newline < 0)
            return toolTip ? QString() : text;
        return toolTip ? text.mid(newline + 1) : text.left(newline);
    }
    return {};
}

}  // namespace

QString Untitled()
{
    return QCoreApplication::translate("CommandStrings", "Untitled");
}

QString IdleMessage()
{
    return QCoreApplication::translate("CommandStrings", "Ready");
}

QString FailedToCreateEmptyDocument()
{
    return QCoreApplication::translate("CommandStrings", "Failed to create empty document.");
}

QString CommandPrompt(int commandId)
{
    return Part(commandId, false);
}

QString CommandToolTip(int commandId)
{
    return Part(commandId, true);
}

}  // namespace strings
