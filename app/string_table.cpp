#include "string_table.h"

#include <iterator>

#include "command_ids.h"

namespace strings {
namespace {

struct CommandString {
    int id;
    const char* text;  // "prompt\ntool tip"
};

// The player's own commands first, then the standard commands it offers.
constexpr CommandString kCommandStrings[] = {
    {ID_MODULE_PLAY, "Play the current song\nPlay"},
    {ID_MODULE_STOP, "Stop the current song\nStop"},
    {ID_PATTERN_PREV, "Previous pattern\nPrevious pattern"},
    {ID_PATTERN_NEXT, "Next Pattern\nNext pattern"},
    {ID_FILE_NEW, "Create a new document\nNew"},
    {ID_FILE_OPEN, "Open an existing document\nOpen"},
    {ID_FILE_MRU_FILE1, "Open this document"},
    {ID_APP_ABOUT, "Display program information, version number and copyright\nAbout"},
    {ID_APP_EXIT, "Quit the application; prompts to save documents\nExit"},
    {ID_EDIT_COPY, "Copy the selection and put it on the Clipboard\nCopy"},
    {ID_EDIT_CUT, "Cut the selection and put it on the Clipboard\nCut"},
    {ID_EDIT_PASTE, "Insert Clipboard contents\nPaste"},
    {ID_EDIT_UNDO, "Undo the last action\nUndo"},
    {ID_NEXT_PANE, "Switch to the next window pane\nNext Pane"},
    {ID_PREV_PANE, "Switch back to the previous window pane\nPrevious Pane"},
    {ID_VIEW_TOOLBAR, "Show or hide the toolbar\nToggle ToolBar"},
};

QString Part(int commandId, bool toolTip)
{
    for (const CommandString& s : kCommandStrings) {
        if (s.id != commandId)
            continue;
        const QString text = QString::fromUtf8(s.text);
        const qsizetype newline = text.indexOf(QLatin1Char('\n'));
        if (newline < 0)
            return toolTip ? QString() : text;
        return toolTip ? text.mid(newline + 1) : text.left(newline);
    }
    return {};
}

}  // namespace

QString CommandPrompt(int commandId)
{
    return Part(commandId, false);
}

QString CommandToolTip(int commandId)
{
    return Part(commandId, true);
}

}  // namespace strings
