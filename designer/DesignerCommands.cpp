/*
 * Answers lookups from two fixed tables, one of commands keyed by id and one of default sizes and
 * name words keyed by control kind. The tool number links them: for a command that places a single
 * control it equals the kind, so 32787 arms tool 3, and kind 3 gives 50 by 25 and "Edit". The
 * TOOL_ values have no row in the second table. The button lists repeat the ids by hand, so a new
 * command needs a row in the table and an entry in the list that shows it.
 */
#include "designer/DesignerCommands.h"

#include "designer/LayoutCommands.h"

#include <QHash>

namespace {

const QList<DesignerCommand> &commands()
{
    // Rows without a third value keep TOOL_NONE, which marks commands that act at once instead of
    // arming a tool.
    static const QList<DesignerCommand> list = {
        {32786, "静态控件", 1},
        {32804, "单选控件", 11},
        {32803, "Group框控件", 2},
        {32787, "编辑框控件", 3},
        {32788, "多文本控件", 4},
        {32789, "选择控件", 5},
        {32790, "下拉控件", 6},
        {32791, "日期控件", 7},
        {32792, "数据操作表格控件", 8},
        {32793, "图像控件", 9},
        {32794, "OLE控件", 10},
        {32795, "按钮控件", 12},
        {32796, "TAB选项页控件", 13},
        {32821, "图表控件", 15},
        {32885, "多项选择控件", 20},
        {32895, "树形控件", 21},
        {32896, "数据采集窗口表格控件", 22},
        {32910, "地图控件", 24},
        {32920, "图形表格", 25},
        {32933, "HTML控件", 26},
        {32936, "选择列表", 27},
        {32952, "进度条控件", 28},
        {32797, "自动导入控件", TOOL_AUTO_IMPORT},
        {32873, "导入表格记录数控件组合,适用于是表格及图标表格", TOOL_RECORD_COUNT},
        {32949, "导入快速翻页按钮组合,适用于是表格及图标表格", TOOL_PAGE_BUTTONS},
        {32874, "自动生成合计平均控件", TOOL_SUM_AVERAGE},
        {32875, "确定取消组合按钮", TOOL_OK_CANCEL},
        {ID_CONVERT_CONTROL, "转换控件"},
        {ID_TAB_ORDER, "Tab键序设置"},
        {ID_DELETE_SELECTED, "删除当前选中控件"},
        {ID_DELETE_ALL, "删除全部控件"},
        {32802, "保存当前设置"},
        {ID_CONTROL_PROPERTIES, "属性设置"},
        {ID_ALIGN_LEFT, "左对齐"},
        {ID_ALIGN_RIGHT, "右对齐"},
        {ID_ALIGN_TOP, "上对齐"},
        {ID_ALIGN_BOTTOM, "下对齐"},
        {ID_SPACE_ACROSS, "横向间隔均匀"},
        {ID_SPACE_DOWN, "纵向间隔均匀"},
        {ID_SAME_WIDTH, "宽度相等"},
        {ID_SAME_HEIGHT, "高度相等"},
        {ID_SAME_SIZE, "大小相等"},
        {ID_CHAIN_LEFT_RIGHT, "左右顺序连接"},
        {ID_CHAIN_TOP_DOWN, "上下顺序连接"},
        {ID_CHAIN_BOTTOM_UP, "下上顺序连接"},
        {ID_CHAIN_RIGHT_LEFT, "右左顺序连接"},
    };
    return list;
}

struct KindLook {
    QSize size;
    const char *word;
};

const QHash<int, KindLook> &kindLooks()
{
    static const QHash<int, KindLook> looks = {
        {0, {QSize(), "Dialog"}},
        {1, {QSize(50, 25), "Static"}},
        {2, {QSize(100, 80), "Group"}},
        {3, {QSize(50, 25), "Edit"}},
        {4, {QSize(80, 50), "RichEdit"}},
        {5, {QSize(80, 25), "Check"}},
        {6, {QSize(90, 100), "ListBox"}},
        {7, {QSize(85, 25), "DateTime"}},
        {8, {QSize(100, 100), "Grid"}},
        {9, {QSize(100, 100), "Picture"}},
        {10, {QSize(100, 100), "Ole"}},
        {11, {QSize(55, 25), "Radio"}},
        {12, {QSize(60, 25), "Button"}},
        {13, {QSize(100, 100), "TabCtrl"}},
        {15, {QSize(100, 100), "Chart"}},
        {20, {QSize(100, 100), "CheckListBox"}},
        {21, {QSize(100, 100), "Tree"}},
        {22, {QSize(100, 100), "ListCtrl"}},
        {24, {QSize(100, 100), "Ditu"}},
        {25, {QSize(100, 100), "IconView"}},
        {26, {QSize(100, 100), "ObjectHtml"}},
        {27, {QSize(100, 100), "GridList"}},
        {28, {QSize(300, 50), "Progress"}},
    };
    return looks;
}

} // namespace

// The pointer leads into the static list, so it stays valid after the call and must not be deleted
// by the caller.
const DesignerCommand *DesignerCommandFor(int id)
{
    for (const DesignerCommand &command : commands())
        if (command.id == id)
            return &command;
    return nullptr;
}

QList<int> PaletteButtons()
{
    return {32786, 32804, 32803, 32787, 32788, 32789, 32790, 32791, 32792, 32793,
            32794, 32795, 32796, 32821, 32885, 32895, 32920, 32933, 32952};
}

QList<int> ActionBarButtons()
{
    // The chain buttons run left-right, right-left, top-down, bottom-up, which is not the order of
    // their ids.
    return {32805, 32806, 32807, 32808, 0,     32809, 32810, 32811, 32812, 32813,
            32836, 32943, 32941, 32942, 0,     32820, 0,     32873, 32949, 32874,
            32875, 32797, 0,     32798, 32799, 32800, 32801, 32802};
}

QList<int> HiddenToolCommands()
{
    return {32896, 32910, 32936};
}

QSize DefaultControlSize(int kind)
{
    // A kind without a row, such as 14, gives the invalid QSize() of -1 by -1. Kind 0 gives the
    // same, so the size alone cannot tell an unknown kind from the dialog.
    return kindLooks().value(kind).size;
}

QString DefaultNameWord(int kind)
{
    // The end test must come before the read: kind 12 gives "Button", kind 14 an empty string.
    const auto it = kindLooks().constFind(kind);
    return it == kindLooks().constEnd() ? QString() : QString::fromLatin1(it->word);
}
