#pragma once
// The designer's commands: their ids, tooltips and the tool each insert command arms, the two
// toolbars' button orders, and what a control placed alone is sized and named by.
#include <QList>
#include <QSize>
#include <QString>

// The armed tools that build several controls at once.
enum DesignTool : int {
    TOOL_NONE = -1,
    TOOL_AUTO_IMPORT = 16,
    TOOL_RECORD_COUNT = 17,
    TOOL_SUM_AVERAGE = 18,
    TOOL_OK_CANCEL = 19,
    // The page buttons' tool: a value no control kind has.
    TOOL_PAGE_BUTTONS = 29,
};

enum DesignerCommandId : int {
    ID_CONVERT_CONTROL = 32798,
    ID_TAB_ORDER = 32799,
    ID_DELETE_SELECTED = 32800,
    ID_DELETE_ALL = 32801,
    ID_CONTROL_PROPERTIES = 32820,
};

struct DesignerCommand {
    int id = 0;
    const char *tip = "";
    int tool = TOOL_NONE; // the tool an insert command arms
};

// Every command the canvas handles; null for an unknown id.
const DesignerCommand *DesignerCommandFor(int id);
// The palette (toolbar 177) and the layout and action bar (toolbar 190), 0 for a separator.
QList<int> PaletteButtons();
QList<int> ActionBarButtons();
// The commands that arm a tool but sit on neither toolbar.
QList<int> HiddenToolCommands();

// Default size and name word of a control kind placed alone; an empty word for a kind that is
// not placed alone.
QSize DefaultControlSize(int kind);
QString DefaultNameWord(int kind);
