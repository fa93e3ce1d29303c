#pragma once
// A node of the data-bound tree. Its picture (the tree's one node icon) and its node number are
// kept in the item itself rather than in the per-role value lists of a plain item, so that a level
// of thousands of nodes is made in a fraction of the time; they read and change through data()
// and setData() as a plain item's do.
#include <QTreeWidgetItem>

class TreeNodeItem : public QTreeWidgetItem {
public:
    TreeNodeItem(const QString &text, const QVariant &icon, int number);

    QVariant data(int column, int role) const override;
    void setData(int column, int role, const QVariant &value) override;
    QTreeWidgetItem *clone() const override;

private:
    QVariant m_icon;   // Qt::DecorationRole of column 0
    QVariant m_number; // Qt::UserRole of column 0
};
