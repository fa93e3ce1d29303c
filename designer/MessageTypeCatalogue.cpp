/*
 * Gives the message editors the name of a type, the code of a name, the types offered for a
 * control kind, and the help of a type. The dialog's list holds only names, and a picked name is
 * turned back into its code by comparing text, so names in kMessageCatalogue must stay unique. The
 * editor argument filters types through MessageEditorKnows and chooses between variants of lists
 * and help texts. Nothing ties the catalogue, the kind lists and the help switch together, so a
 * new type has to be entered in each by hand.
 */
#include "designer/MessageTypeCatalogue.h"

#include "foundation/ControlKinds.h"
#include "foundation/MessageType.h"

#include <QList>

#include <initializer_list>

namespace {

// The name is a UTF-8 literal that is converted with fromUtf8 at each use, so this source has to
// be kept and compiled as UTF-8.
struct CatalogueEntry {
    int code;
    const char *name;
};

// Every type either editor knows, in code order.
constexpr CatalogueEntry kMessageCatalogue[] = {
    {MT_ADD, "增加"},
    {MT_DELETE, "删除"},
    {MT_EDIT, "编辑"},
    {MT_SAVE, "保存"},
    {MT_OK, "确定"},
    {MT_CANCEL, "取消"},
    {MT_PRINT, "打印"},
    {MT_PREVIEW, "打印预览"},
    {MT_OPEN_WINDOW, "打开窗口"},
    {MT_REFRESH, "刷新数据"},
    {MT_SHOW, "显示控件"},
    {MT_HIDE, "隐藏控件"},
    {MT_ENABLE, "控件有效"},
    {MT_DISABLE, "控件失效"},
    {MT_APPEND_TEXT, "追加字符"},
    {MT_SET_TEXT, "更新字符"},
    {MT_BACKSPACE, "退格"},
    {MT_CALC_BY_NAME, "按名称计算"},
    {MT_CALC_BY_PARAM, "按参数计算"},
    {MT_FUZZY_FILTER, "模糊筛选"},
    {MT_ADVANCED_FILTER, "高级筛选"},
    {MT_GOTO_PAGE, "指定翻页"},
    {MT_SET_VALUE, "给控件值"},
    {MT_PAGE_UP, "向上翻页"},
    {MT_PAGE_DOWN, "向下翻页"},
    {MT_FIRST_PAGE, "首页"},
    {MT_LAST_PAGE, "尾页"},
    {MT_ASSIST_INPUT, "辅助录入"},
    {MT_REFRESH_OPTIONS, "刷新下拉选项"},
    {MT_IMPORT_EXCEL, "导入EXCEL"},
    {MT_EXPORT_EXCEL, "导出EXCEL"},
    {MT_SUM_COLUMN, "合计前台列并赋值"},
    {MT_SET_LIST_ROW, "为SelfListCtrl焦点行赋值"},
    {MT_UNCHECK_CHILDREN, "子控件非选"},
    {MT_REBUILD_TREE, "重建树"},
    {MT_SELECT_ALL, "全选"},
    {MT_SELECT_NONE, "全不选"},
    {MT_SET_FOCUS, "获得焦点"},
    {MT_MAP_LINE, "地图连线"},
    {MT_MAP_MARK, "参数标记"},
    {MT_MAP_CLEAR_LINES, "清除连线"},
    {MT_MAP_CLEAR_MARKS, "清除标记"},
    {MT_SEND_SMS, "发送短信"},
    {MT_MAP_SQL_MARK, "SQL标记"},
    {MT_REBUILD_ICONS, "重建图形"},
    {MT_MASS_SMS, "群发短信"},
    {MT_RUN_HTML_FUNCTION, "执行HTML函数"},
    {MT_UPDATE_URL, "更新URL"},
    {MT_EXPORT_WORD, "导出Word"},
    {MT_IMPORT_ENCRYPTED, "导入加密文件"},
    {MT_INSERT_PICTURE, "插入图片"},
    {MT_DELETE_PICTURE, "删除图片"},
    {MT_ZOOM_IN, "放大图片"},
    {MT_ZOOM_OUT, "缩小图片"},
    {MT_SAVE_PICTURE_AS, "另存图片"},
    {MT_INIT_DATA, "数据初始化"},
    {MT_REFRESH_FOCUS_ROW, "刷新焦点行"},
    {MT_EXPORT_SELECTED, "导出选中行"},
    {MT_RUN_NEW, "全新执行"},
    {MT_CONTINUE, "继续执行"},
    {MT_STOP, "停止进度"},
    {MT_HELP, "打开帮助"},
};

// This is an exclusion test, not a membership test: a code that is in no table passes as well.
// Callers still have to search the catalogue.
bool MessageEditorKnows(MessageEditor editor, int code)
{
    if (editor == MessageEditor::Action)
        return code != MT_UNCHECK_CHILDREN;
    // These eleven codes are the ones OfferedMessageCodes adds only for the action editor, on the
    // window, grid, picture and list control kinds. The two places must agree: a code offered to
    // the other editor but refused here would get an empty name and show as a blank row in the
    // type list.
    switch (code) {
    case MT_SUM_COLUMN:
    case MT_SET_LIST_ROW:
    case MT_EXPORT_WORD:
    case MT_IMPORT_ENCRYPTED:
    case MT_INSERT_PICTURE:
    case MT_DELETE_PICTURE:
    case MT_ZOOM_IN:
    case MT_ZOOM_OUT:
    case MT_SAVE_PICTURE_AS:
    case MT_INIT_DATA:
    case MT_HELP:
        return false;
    default:
        return true;
    }
}

// The codes offered for a kind, in list order.
QList<int> OfferedMessageCodes(MessageEditor editor, int kind)
{
    const bool action = editor == MessageEditor::Action;
    QList<int> four{MT_SHOW, MT_HIDE, MT_ENABLE, MT_DISABLE};
    // Gives a new list with the four common codes first and the extra ones after them; four itself
    // is not changed, so it can be reused within a case.
    auto fourAnd = [&four](std::initializer_list<int> more) { return four + QList<int>(more); };
    switch (kind) {
    case CK_DIALOG: {
        // A window is not offered the show, hide, enable and disable types that the other kinds
        // handled here get.
        QList<int> codes{MT_ADD,       MT_DELETE,      MT_SAVE,          MT_OK,
                         MT_CANCEL,    MT_PRINT,       MT_PREVIEW,       MT_OPEN_WINDOW,
                         MT_REFRESH,   MT_CALC_BY_NAME, MT_CALC_BY_PARAM, MT_FUZZY_FILTER,
                         MT_SEND_SMS};
        if (action)
            codes << MT_EXPORT_WORD << MT_IMPORT_ENCRYPTED << MT_INIT_DATA << MT_HELP;
        return codes;
    }
    case CK_STATIC:
        // The order of the parts is the order on screen: refresh, the four common types, then set
        // value, six entries in all.
        return QList<int>{MT_REFRESH} + fourAnd({MT_SET_VALUE});
    case CK_GROUP:
        // Unchecking the children is the one type the action editor lacks, hence the shorter list
        // for it.
        return action ? fourAnd({MT_SET_VALUE}) : fourAnd({MT_SET_VALUE, MT_UNCHECK_CHILDREN});
    case CK_EDIT:
        return fourAnd({MT_APPEND_TEXT, MT_SET_TEXT, MT_BACKSPACE, MT_SET_VALUE, MT_ASSIST_INPUT,
                        MT_SET_FOCUS});
    case CK_RICHEDIT:
        return fourAnd({MT_APPEND_TEXT, MT_SET_TEXT, MT_BACKSPACE, MT_SET_VALUE});
    case CK_CHECK:
    case CK_DATETIME:
    case CK_RADIO:
        return fourAnd({MT_SET_VALUE});
    case CK_LISTBOX:
        return fourAnd({MT_APPEND_TEXT, MT_SET_TEXT, MT_BACKSPACE, MT_REFRESH});
    case CK_GRID: {
        // The four common codes stand in the middle here, after add, delete, edit and refresh.
        // With the nine codes appended next and the three at the end, the list has 20 entries.
        QList<int> codes = QList<int>{MT_ADD, MT_DELETE, MT_EDIT, MT_REFRESH} + four;
        codes << MT_FUZZY_FILTER << MT_ADVANCED_FILTER << MT_GOTO_PAGE << MT_PAGE_UP
              << MT_PAGE_DOWN << MT_FIRST_PAGE << MT_LAST_PAGE << MT_IMPORT_EXCEL
              << MT_EXPORT_EXCEL;
        // Inserted at this point and not at the end, so that the column sum follows the Excel
        // export; the action editor's list has 21 entries.
        if (action)
            codes << MT_SUM_COLUMN;
        codes << MT_MASS_SMS << MT_REFRESH_FOCUS_ROW << MT_EXPORT_SELECTED;
        return codes;
    }
    case CK_PICTURE:
        // The action editor gets nine types, the other one only the common four, because
        // MessageEditorKnows refuses it the five picture types.
        return action ? fourAnd({MT_INSERT_PICTURE, MT_DELETE_PICTURE, MT_ZOOM_IN, MT_ZOOM_OUT,
                                 MT_SAVE_PICTURE_AS})
                      : four;
    case CK_OLE:
    case CK_BUTTON:
    case CK_TABCTRL:
        return four;
    case CK_CHART:
        return fourAnd({MT_REFRESH, MT_GOTO_PAGE, MT_PAGE_UP, MT_PAGE_DOWN, MT_FIRST_PAGE,
                        MT_LAST_PAGE});
    case CK_CHECKLISTBOX:
        return fourAnd({MT_SET_VALUE, MT_REFRESH, MT_SELECT_ALL, MT_SELECT_NONE});
    case CK_TREE:
        return fourAnd({MT_REBUILD_TREE});
    case CK_LISTCTRL: {
        // Add and delete come before the common four; with set value that makes seven types, and
        // an eighth for the action editor.
        QList<int> codes = QList<int>{MT_ADD, MT_DELETE} + fourAnd({MT_SET_VALUE});
        if (action)
            codes << MT_SET_LIST_ROW;
        return codes;
    }
    case CK_DITU:
        return fourAnd({MT_MAP_LINE, MT_MAP_MARK, MT_MAP_SQL_MARK, MT_MAP_CLEAR_LINES,
                        MT_MAP_CLEAR_MARKS});
    case CK_ICONVIEW:
        return QList<int>{MT_REFRESH} + fourAnd({MT_FUZZY_FILTER, MT_ADVANCED_FILTER,
                                                 MT_REBUILD_ICONS});
    case CK_OBJECTHTML:
        return fourAnd({MT_RUN_HTML_FUNCTION, MT_UPDATE_URL});
    case CK_GRIDLIST:
        return QList<int>{MT_REFRESH} + fourAnd({MT_FUZZY_FILTER, MT_ADVANCED_FILTER,
                                                 MT_SET_VALUE, MT_SELECT_ALL, MT_SELECT_NONE});
    case CK_PROGRESS:
        return fourAnd({MT_RUN_NEW, MT_CONTINUE, MT_STOP});
    default:
        // An unlisted kind offers nothing, so a receiver of that kind leaves the type list empty.
        return {};
    }
}

MessageTypeHelp CatalogueHelp(ParameterRule rule, const char *text)
{
    return {rule, QString::fromUtf8(text)};
}

} // namespace

QString MessageTypeName(MessageEditor editor, int code)
{
    // The editor is tested before the search, so a catalogued type that the editor does not know
    // gives an empty name, just as an uncatalogued code does. The dialog takes an empty name as no
    // selection.
    if (!MessageEditorKnows(editor, code))
        return {};
    for (const CatalogueEntry &entry : kMessageCatalogue)
        if (entry.code == code)
            return QString::fromUtf8(entry.name);
    return {};
}

// The comparison is exact and case-sensitive, and the first match decides. The name of
// MT_SUM_COLUMN, for example, is found for both editors but gives its code only to the action
// editor and -1 to the other.
int MessageTypeCode(MessageEditor editor, const QString &name)
{
    for (const CatalogueEntry &entry : kMessageCatalogue)
        if (name == QString::fromUtf8(entry.name))
            return MessageEditorKnows(editor, entry.code) ? entry.code : -1;
    return -1;
}

// Keeps the order of the offered codes. Each of them needs a catalogue row that the editor knows,
// since an empty name would be added to the list and not skipped.
QStringList MessageTypesForKind(MessageEditor editor, int controlKind)
{
    QStringList names;
    for (int code : OfferedMessageCodes(editor, controlKind))
        names << MessageTypeName(editor, code);
    return names;
}

// The rule steers the dialog's parameter edit: None empties and disables it, Optional leaves it
// open, and Required also makes OK refuse an empty parameter. The editor only selects between
// variants here; whether it knows the code is not tested, because the dialog passes a code that
// MessageTypeCode has already filtered.
MessageTypeHelp MessageTypeHelpOf(MessageEditor editor, int code)
{
    const bool action = editor == MessageEditor::Action;
    using R = ParameterRule;
    switch (code) {
    case MT_ADD:
    case MT_EDIT:
        return CatalogueHelp(R::Optional, "可以带参数:赋值控件名称1=?取值控件名称1;赋值控件名称2=?取值控件名称2");
    case MT_PRINT:
    case MT_PREVIEW:
        return CatalogueHelp(R::Optional,
                    "此消息可以有一个报表ID作为参数。无参数时系统将列出报表菜单。如:17。"
                    "代表点此按钮时,直接打开ID为17的报表。ID为Model表中的ID字段值");
    case MT_OPEN_WINDOW:
        // The sample parameter has the window's id before the "@", then assignments separated by
        // ";". A value is "?control", or "?table:field" when it comes from a grid.
        return CatalogueHelp(R::Required,
                    "需参数如:16@新窗口参数1=?当前控件名1;新窗口参数2=?当前控件名2,"
                    "当前控件如为表格:16@新窗口参数1=?表名:字段名1;新窗口参数2=?表名:字段名2."
                    "上面的16为要打开窗口的ID");
    case MT_CALC_BY_NAME:
        return CatalogueHelp(R::Required, "此消息需要一个保存结果控件名称作为参数,如:Static0");
    case MT_CALC_BY_PARAM:
        return CatalogueHelp(R::Required, "此消息需要一个提供值的控件名称作为参数,如:Static0");
    case MT_FUZZY_FILTER:
        return CatalogueHelp(R::Optional, "此消息需要一个以控件名为参数的过滤规则来筛选,如:人员姓名 like '?Edit0%'");
    case MT_ADVANCED_FILTER:
        // Here the rule differs and not just the wording: the action editor disables the parameter
        // edit, while the other one insists on a window node id.
        return action ? CatalogueHelp(R::None, "此消息不需要参数")
                      : CatalogueHelp(R::Required, "此消息需要一个窗口节点ID作为参数");
    case MT_GOTO_PAGE:
        return CatalogueHelp(R::Required,
                    "此消息需要一个提供页码的控件名称作为参数,如:ListBox0,"
                    "系统将会自动到此控件中取值,然后加1后,按新页码查询数据");
    case MT_SET_VALUE:
        return CatalogueHelp(R::Required, "此消息需要给定的值作为参数,如:12,或:?Grid0:人员姓名");
    case MT_APPEND_TEXT:
        return CatalogueHelp(R::Optional, "此消息需要字符作为参数,如:v,代表给控件值后面加一个v。");
    case MT_SET_TEXT:
        return CatalogueHelp(R::Required,
                    "此消息需要一个字符串作为参数,如:NiHao,系统将把这个单词更新到目的控件里");
    case MT_BACKSPACE:
        // The rule is the same for both editors and only the closing full stop differs. The
        // editors' texts are kept apart to the letter, as with the map line and the text message
        // types below.
        return action ? CatalogueHelp(R::None, "退格相当于键盘的BackSpace键.")
                      : CatalogueHelp(R::None, "退格相当于键盘的BackSpace键");
    case MT_REFRESH_OPTIONS:
        return CatalogueHelp(R::None, "是按下拉框的数据源重新查询，然后分配到此控件的下拉框里");
    case MT_IMPORT_EXCEL:
        return CatalogueHelp(R::None,
                    "此消息不需要参数,谨慎导入,因为导入不会参与相应对话框中的计算。"
                    "在导入前，系统会根据数据库表结构与当前数据进行检查,不符合数据库结构的将会提示并退出");
    case MT_SUM_COLUMN:
        return CatalogueHelp(R::Optional, "此消息需要以数值列名称为参数,如:赋值控件名@列名");
    case MT_SET_LIST_ROW:
        return CatalogueHelp(R::Optional, "此消息需要一个存值的控件名与一个此表列名作参数,如控件名@列名");
    case MT_UNCHECK_CHILDREN:
        return CatalogueHelp(R::Optional, "此消息可以增加一个发消息控件名称作为参数");
    case MT_REBUILD_TREE:
        return CatalogueHelp(R::Optional, "此消息可以输入一个筛选语句作为参数,如:ID=?控件ID.参数取同窗口中的控件的值");
    case MT_MAP_LINE:
        return action ? CatalogueHelp(R::Optional, "需要一组查询参数,如:车号=鲁P0001&&日期=2012-01-01,参数之间以&&连接")
                      : CatalogueHelp(R::Optional, "需要一组SQL查询参数,如:车号=鲁P0001&&日期=2012-01-01,参数之间以&&连接");
    case MT_MAP_MARK:
        return CatalogueHelp(R::Optional, "需要参数,如:Title=?标题&&Content=?内容&&XY=?经纬度");
    case MT_SEND_SMS:
        return action ? CatalogueHelp(R::Optional, "需要参数,如:?手机号&&已收费<?收费金额>元")
                      : CatalogueHelp(R::Optional, "需要参数,如:?手机号&&已收费<?收费金额>元。");
    case MT_MAP_SQL_MARK:
        return CatalogueHelp(R::Optional, "需要参数,如:?车牌号码");
    case MT_MASS_SMS:
        return action ? CatalogueHelp(R::Optional,
                             "需要参数:短信字段@<?短信内容>,短信内容参数可以由短信群发窗口提供,"
                             "如不提供,则须为字段名,由字段提供。短信字段不用带?号")
                      : CatalogueHelp(R::Optional,
                             "需要参数:短信字段@<?短信内容>,短信内容参数可以由短信群发窗口提供,"
                             "如不提供,则须为字段名,由字段提供.短信字段不用带?号");
    case MT_RUN_HTML_FUNCTION:
        return CatalogueHelp(R::Optional,
                    "此函数是调用html文件中的js函数,格式如:函数名称(函数参数),例:Out(班级),"
                    "其中Out是文件中的js函数名称,班级是传给这个函数的参数。该函数仅能传一个参数");
    case MT_UPDATE_URL:
        // Each doubled backslash shows as one. A single backslash before 11 would be read as an
        // octal escape and put a tab into the text.
        return CatalogueHelp(R::Optional, "需要参数:新的html文件名称,以当前安装目录为主目录.如:Assist\\Html\\11.html");
    case MT_EXPORT_WORD:
        // The adjacent literals are joined into one string without a separator, so the blank at
        // the end of the first piece is needed to keep the DOT and Focus attributes of the sample
        // apart.
        return CatalogueHelp(R::Optional,
                    "需要参数:<WORD><GRID FIELD='导出字段:书签;' CTRL='控件名称或SQL' DOT='模板名称' "
                    "Focus='是否焦点' SPLIT='0'><FieldSet><字段1>JS语句,以字段名作参数</字段1>"
                    "</FieldSet><GRID FIELD='导出字段:书签' CTRL='控件名称或SQL' SPLIT='1'></GRID>"
                    "</GRID></WORD>。导出字段须是字段名:书签名,字段名与书签名相同的,则只写字段名。"
                    "SPLIT:0代表填写,1代表拆分单元格");
    case MT_REFRESH_FOCUS_ROW:
        return CatalogueHelp(R::None,
                    "不需要参数,但仅适合有确定数据源表的表格。系统将以主键字段及库表名称来快速查询更新此记录");
    case MT_EXPORT_SELECTED:
    case MT_RUN_NEW:
    case MT_CONTINUE:
    case MT_STOP:
        return CatalogueHelp(R::None, "不需要参数");
    case MT_HELP:
        return CatalogueHelp(R::Optional,
                    "需要参数:CHM文件中的页文件名称。如CHM文件中的某页地址为:"
                    "mk:@MSITStore:平台帮助.CHM::/报表设计.html，则此参数为:报表设计.html");
    // These types share one text and the rule None, so choosing one of them clears a parameter
    // typed before.
    case MT_DELETE:
    case MT_SAVE:
    case MT_OK:
    case MT_CANCEL:
    case MT_REFRESH:
    case MT_SHOW:
    case MT_HIDE:
    case MT_ENABLE:
    case MT_DISABLE:
    case MT_PAGE_UP:
    case MT_PAGE_DOWN:
    case MT_FIRST_PAGE:
    case MT_LAST_PAGE:
    case MT_ASSIST_INPUT:
    case MT_EXPORT_EXCEL:
    case MT_SELECT_ALL:
    case MT_SELECT_NONE:
    case MT_SET_FOCUS:
    case MT_MAP_CLEAR_LINES:
    case MT_MAP_CLEAR_MARKS:
    case MT_REBUILD_ICONS:
        return CatalogueHelp(R::None, "此消息不需要参数");
    default:
        // The picture, encrypted-import and initialisation types leave the help as it was.
        return {};
    }
}
