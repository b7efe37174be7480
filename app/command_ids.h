// Command identifiers. The numbers are the ones the player has always used; they key the command
// strings and let the recent-file entries count up from ID_FILE_MRU_FILE1.
#pragma once

enum CommandId : int {
    ID_MODULE_PLAY = 32771,
    ID_MODULE_STOP = 32772,
    ID_PATTERN_PREV = 32773,
    ID_PATTERN_NEXT = 32774,
    ID_MODULE_SETUP = 32775,
    ID_TRACK_PREV = 32790,
    ID_TRACK_NEXT = 32791,
    ID_VIEW_QUEUE = 32792,
    ID_VIEW_PATTERN = 32800,
    ID_FILE_OPEN_FOLDER = 32801,
    ID_VOLUME_UP = 32802,
    ID_VOLUME_DOWN = 32803,
    ID_QUEUE_ADD_FILES = 32804,
    ID_QUEUE_ADD_FOLDER = 32805,
    ID_QUEUE_CLEAR = 32806,
    ID_HELP_KEYS = 32807,

    ID_FILE_NEW = 57600,
    ID_FILE_OPEN = 57601,
    ID_FILE_MRU_FILE1 = 57616,
    ID_EDIT_COPY = 57634,
    ID_EDIT_CUT = 57635,
    ID_EDIT_PASTE = 57637,
    ID_EDIT_UNDO = 57643,
    ID_APP_ABOUT = 57664,
    ID_APP_EXIT = 57665,
    ID_NEXT_PANE = 57680,
    ID_PREV_PANE = 57681,
    ID_VIEW_TOOLBAR = 59392,
};
