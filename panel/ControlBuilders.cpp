#include "panel/ControlBuilders.h"

#include "controls/CStaticCh.h"
#include "data/CDlgFile1.h"
#include "panel/GridStandIn.h"
#include "shell/TextStyle.h"
#include "shell/core/ControlKinds.h"

#include <map>

namespace {

QWidget *buildLabel(const CDlgFile1 &r, const ControlBuildContext &, const QRect &rect,
                    QWidget *parent)
{
    auto *label = new CStaticCh;
    label->m_nPage = r.Int5;
    label->m_nAppearance = r.Int6;
    label->ControlRole = r.Int7;
    label->m_nAlign = r.Int8;
    label->m_nMultiLine = r.Ext1;
    label->m_nEllipsis = r.Ext2;
    label->m_nVAlign = r.Ext3;
    label->m_nHidden = r.Ext4;
    label->m_strName = r.Str1;
    label->m_strCaption = r.Str2;
    label->m_strSql = r.Str3;
    label->m_strMessages = r.Str5;
    CopyTextStyle(r.Font, label->m_Font);
    // Without a parent window the object stays unparented; the panel's list owns it.
    label->CreateCtrl(rect, parent);
    return label;
}

// The grid: its slots, the window's model id and open parameters; the window's open overrides
// force its read-only, no-add and no-delete flags.
QWidget *buildGrid(const CDlgFile1 &r, const ControlBuildContext &context, const QRect &rect,
                   QWidget *parent)
{
    auto *grid = new GridStandIn;
    grid->LoadDesign(r, context.modelId, context.openParams);
    if (context.openReadOnly)
        grid->m_nReadOnly = 1;
    if (context.openNoAdd)
        grid->m_nNoAdd = 1;
    if (context.openNoDelete)
        grid->m_nNoDelete = 1;
    grid->Create(rect, parent);
    return grid;
}

std::map<int, ControlBuilder> &builders()
{
    static std::map<int, ControlBuilder> table{
        {CK_STATIC, buildLabel},
        {CK_GRID, buildGrid},
    };
    return table;
}

} // namespace

ControlBuilder ControlBuilderFor(int kind)
{
    // Pages are built by their tab strip; a view or an unused kind is never a control.
    if (kind == CK_TABPAGE || kind == CK_SHEETVIEW || (kind >= 16 && kind <= 19))
        return {};
    const auto it = builders().find(kind);
    return it == builders().end() ? ControlBuilder() : it->second;
}

void SetControlBuilder(int kind, ControlBuilder builder)
{
    if (builder)
        builders()[kind] = std::move(builder);
    else
        builders().erase(kind);
}
