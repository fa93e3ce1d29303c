#pragma once
// The items of a navigation panel made from their stored records and back: text items are labels
// (CStaticCh, its page in m_nPage and the page name in m_strName), picture items are
// CTransparentStatic, and buttons COwnerButton (the page they switch to in m_nTag, their
// description in m_strText). The navigation view and the panel designer make them alike; the view
// draws its buttons transparent and gives its items hover cursors.
#include <QRect>

#include <memory>

class CDlgFile1;
class QWidget;

enum class NavItemUse { RunTime, Design };

// The item of a record in rect of parent; null for an unknown kind.
QWidget *CreateNavItem(const CDlgFile1 &record, const QRect &rect, QWidget *parent, NavItemUse use);
// The record of an item; its geometry is the item's rectangle in its parent. Null for a window that
// is no panel item.
std::unique_ptr<CDlgFile1> NavItemRecord(QWidget *item);
