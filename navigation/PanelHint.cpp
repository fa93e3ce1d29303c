/*
 * Builds the Chinese hint texts shown in place of a navigation panel, choosing by how far reading
 * the panel got.
 */
#include "navigation/PanelHint.h"

#include "navigation/NavigatePanelStore.h"

QString MissingPanelHint(const StoredPanel &panel, const QString &departmentPanel)
{
    // Checked before the department's name: the row exists, so the user must save it again, not
    // choose another panel.
    if (panel.found)
        return QStringLiteral("导航面板“%1”无法读取,请在“面板设计”中重新编辑并保存它。").arg(panel.name);
    if (!departmentPanel.isEmpty())
        return QStringLiteral("本部门的导航面板“%1”不存在。请在“权限管理”中为本部门的“显示面板名称”"
                              "重新选择一个导航面板,部门的用户重新登录后生效。")
            .arg(departmentPanel);
    return QStringLiteral("还没有导航面板。请在“面板设计”中设计并保存一个导航面板,"
                          "再在“权限管理”中把它选为部门的“显示面板名称”。");
}

QString EmptyPanelHint(const QString &panelName)
{
    return QStringLiteral("导航面板“%1”中没有可显示的内容。请在“面板设计”中为它放上文字、图片或页面按钮并保存。")
        .arg(panelName);
}
