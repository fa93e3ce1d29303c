#pragma once
// The command language of designed windows: the code in wParam of WM_DATACHANGE and
// WM_SENDTOWND, and the record their lParam points to.
#include <QString>

class QObject;

// One code space, 0 to 94. Codes 33, 52, 53, 54, 79 and 82 are not used.
enum MessageType {
    MT_ADD = 0,
    MT_DELETE = 1,
    MT_EDIT = 2,
    MT_SAVE = 3,
    MT_OK = 4,
    MT_CANCEL = 5,
    MT_PRINT = 6,
    MT_PREVIEW = 7,
    MT_OPEN_WINDOW = 8,
    MT_REFRESH = 9,
    MT_SHOW = 10,
    MT_HIDE = 11,
    MT_ENABLE = 12,
    MT_DISABLE = 13,
    MT_APPEND_TEXT = 14,
    MT_SET_TEXT = 15,
    MT_BACKSPACE = 16,
    MT_CALC_BY_NAME = 17,
    MT_CALC_BY_PARAM = 18,
    MT_FUZZY_FILTER = 19,
    MT_ADVANCED_FILTER = 20,
    MT_GOTO_PAGE = 21,
    MT_SET_VALUE = 22,
    MT_PAGE_UP = 23,
    MT_PAGE_DOWN = 24,
    MT_FIRST_PAGE = 25,
    MT_LAST_PAGE = 26,
    MT_REQUERY_WITH_VALUES = 27,
    MT_COLLECT_VALUES = 28,
    MT_COLLECT_GRID_LISTS = 29,
    MT_FILL_LIST = 30,
    MT_GET_VALUE = 31,
    MT_ASSIST_INPUT = 32,
    MT_OLE_PROBE = 34,
    MT_SEND_TO_LIST = 35,
    MT_REFRESH_OPTIONS = 36,
    MT_IMPORT_EXCEL = 37,
    MT_EXPORT_EXCEL = 38,
    MT_GET_KEY_INFO = 39,
    MT_VALIDATE = 40,
    MT_CHECK = 41,
    MT_CLICK = 42,
    MT_DATA_LIST_REQUEST = 43,
    MT_GET_NAME = 44,
    MT_CLOSE = 45,
    MT_SET_READONLY = 46,
    MT_SET_NOADD = 47,
    MT_SET_NODELETE = 48,
    MT_TAB_PAGE = 49,
    MT_TAB_CHANGED = 50,
    MT_RELOAD = 51,
    MT_SUM_COLUMN = 55,
    MT_SET_LIST_ROW = 56,
    MT_OPEN_EDIT_WINDOW = 57,
    MT_UNCHECK_CHILDREN = 58,
    MT_UNCHECK = 59,
    MT_GROUP_GET = 60,
    MT_CHECK_IF_MATCH = 61,
    MT_REBUILD_TREE = 62,
    MT_SELECT_ALL = 63,
    MT_SELECT_NONE = 64,
    MT_SET_FOCUS = 65,
    MT_MAP_LINE = 66,
    MT_MAP_MARK = 67,
    MT_MAP_CLEAR_LINES = 68,
    MT_MAP_CLEAR_MARKS = 69,
    MT_SEND_SMS = 70,
    MT_MAP_SQL_MARK = 71,
    MT_REBUILD_ICONS = 72,
    MT_MASS_SMS = 73,
    MT_RUN_HTML_FUNCTION = 74,
    MT_UPDATE_URL = 75,
    MT_UPDATE_ROW = 76,
    MT_EXPORT_WORD = 77,
    MT_GET_SOURCE = 78,
    MT_IMPORT_ENCRYPTED = 80,
    MT_FILE_TRANSFER = 81,
    MT_INSERT_PICTURE = 83,
    MT_DELETE_PICTURE = 84,
    MT_ZOOM_IN = 85,
    MT_ZOOM_OUT = 86,
    MT_SAVE_PICTURE_AS = 87,
    MT_INIT_DATA = 88,
    MT_REFRESH_FOCUS_ROW = 89,
    MT_EXPORT_SELECTED = 90,
    MT_RUN_NEW = 91,
    MT_CONTINUE = 92,
    MT_STOP = 93,
    MT_HELP = 94,
};

// lParam of WM_DATACHANGE and WM_SENDTOWND. The sender owns the record (usually on its stack)
// for the duration of the synchronous send; the receiver writes its answer into it and must not
// keep its address.
struct MessageArgs {
    // Receiver reference: a control name, or a window name and a control name joined by ":";
    // for a value request the name whose value is asked for.
    QString Target;
    // Second operand of a command.
    QString Param;
    // The value given, or the value answered.
    QString Value;
    // The window on whose behalf the command goes (the fourth field, an integer-sized window
    // reference). Senders that use it set it; it starts null rather than undefined.
    QObject *Sender = nullptr;
    // A sender that asks for a value sets it to 0; the router that reached a receiver of the
    // name sets it non-zero.
    int Delivered = 0;
    // Set by a message list when Value holds values filled into the stored parameter; clear
    // when Value is the parameter as the designer stored it. Receivers that would give a page
    // more standing for a designer's own text (the HTML page's address) ask it.
    bool FromValues = false;
    // A source that answers with a designer's statement (MT_GET_SOURCE) puts the values of its
    // "?name" references here (a Contents document), to travel beside it.
    QString Values;
};

// The wParam of WM_SOCKETRET for a panel's own asynchronous requests: the tag it chose when it
// posted the request. Other windows choose their own tags.
enum ReplyTag {
    RT_DATA = 1,   // window data, REQ_QUERY
    RT_DELETE = 2, // REQ_DELETE_RECORD
    RT_SAVE = 3,   // REQ_ADD_RECORD or REQ_UPDATE_RECORD
    RT_SMS = 4,    // REQ_SEND_SMS
    RT_WORD = 5,   // REQ_WORD_DATA
};
