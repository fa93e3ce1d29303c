#include "controls/TreeNodeItem.h"

TreeNodeItem::TreeNodeItem(const QString &text, const QVariant &icon, int number,
                           QList<DataReplyCell> &&record)
    : QTreeWidgetItem(UserType), Record(std::move(record)), m_text(text), m_icon(icon), m_number(number)
{
}

QVariant TreeNodeItem::data(int column, int role) const
{
    if (column == 0) {
        if (role == Qt::DisplayRole || role == Qt::EditRole)
            return m_text;
        if (role == Qt::DecorationRole)
            return m_icon;
        if (role == Qt::UserRole)
            return m_number;
    }
    return QTreeWidgetItem::data(column, role);
}

void TreeNodeItem::setData(int column, int role, const QVariant &value)
{
    QVariant *kept = column != 0 ? nullptr
        : role == Qt::DisplayRole || role == Qt::EditRole ? &m_text
        : role == Qt::DecorationRole                      ? &m_icon
        : role == Qt::UserRole                            ? &m_number
                                                          : nullptr;
    if (!kept) {
        QTreeWidgetItem::setData(column, role, value);
        return;
    }
    if (*kept == value)
        return;
    *kept = value;
    emitDataChanged();
}

QTreeWidgetItem *TreeNodeItem::clone() const
{
    auto *copy = new TreeNodeItem(*this);
    for (int i = 0; i < childCount(); ++i)
        copy->addChild(child(i)->clone());
    return copy;
}
