#pragma once
// A node of the data-bound tree. Its text, its picture (the tree's one node icon) and its node
// number are kept in the item itself rather than in the per-column value lists of a plain item,
// so that a level of thousands of nodes is made with a few allocations a node; they read and
// change through data() and setData() as a plain item's do. The node's record goes with the
// item: a removed branch takes its records along. The memory of removed nodes is kept for the
// next ones (up to a bound), so a reloaded level does not hand it back to the system and fault it
// in again.
#include "controls/DataReplyDocument.h"

#include <QList>
#include <QTreeWidgetItem>

#include <cstddef>

class TreeNodeItem : public QTreeWidgetItem {
public:
    TreeNodeItem(const QString &text, const QVariant &icon, int number,
                 QList<DataReplyCell> &&record = {});

    QVariant data(int column, int role) const override;
    void setData(int column, int role, const QVariant &value) override;
    QTreeWidgetItem *clone() const override;

    static void *operator new(std::size_t size);
    static void operator delete(void *block, std::size_t size) noexcept;

    // The node's record values, one per column of the tree's column table; empty for the root
    // and the "..." placeholder.
    QList<DataReplyCell> Record;

private:
    QVariant m_text;   // Qt::DisplayRole and Qt::EditRole of column 0
    QVariant m_icon;   // Qt::DecorationRole of column 0
    QVariant m_number; // Qt::UserRole of column 0
};
