/*
 * Implements a tree item that holds column 0's text, picture and number in its own members and
 * leaves other roles and columns to QTreeWidgetItem. data and setData must divide the roles alike,
 * or a value would be written in one place and read from another. Node memory goes through a
 * per-thread list of blocks, which operator delete fills and operator new empties.
 */
#include "controls/TreeNodeItem.h"

#include <new>

namespace {

// The memory of removed nodes of this thread, ready for the next ones; freed when the thread ends.
class NodeBlocks {
public:
    ~NodeBlocks()
    {
        while (m_first)
            ::operator delete(take());
        m_count = kMaxKept; // a node removed later is freed at once
    }
    void *take()
    {
        Block *block = m_first;
        if (block) {
            m_first = block->next;
            --m_count;
        }
        return block;
    }
    bool keep(void *memory)
    {
        if (m_count >= kMaxKept)
            return false;
        // The link is written into the freed block itself, so the list needs no memory of its own.
        m_first = new (memory) Block{m_first};
        ++m_count;
        return true;
    }

private:
#if defined(__SANITIZE_ADDRESS__)
    // Under AddressSanitizer every node is freed, so that a use after removal is still caught.
    static constexpr int kMaxKept = 0;
#else
    // Two levels of several thousand nodes.
    static constexpr int kMaxKept = 16384;
#endif
    struct Block {
        Block *next;
    };
    Block *m_first = nullptr;
    int m_count = 0;
};

thread_local NodeBlocks t_nodeBlocks;

} // namespace

void *TreeNodeItem::operator new(std::size_t size)
{
    if (size == sizeof(TreeNodeItem))
        if (void *memory = t_nodeBlocks.take())
            return memory;
    return ::operator new(size);
}

void TreeNodeItem::operator delete(void *block, std::size_t size) noexcept
{
    // Only blocks of exactly this size may enter the list, since operator new hands them out for
    // that size unchecked; a larger derived item goes to the global heap. A block the full list
    // refuses can be freed there too, as it came from ::operator new.
    if (block && (size != sizeof(TreeNodeItem) || !t_nodeBlocks.keep(block)))
        ::operator delete(block);
}

TreeNodeItem::TreeNodeItem(const QString &text, const QVariant &icon, int number,
                           QList<DataReplyCell> &&record)
    : QTreeWidgetItem(UserType), Record(std::move(record)), m_text(text), m_icon(icon),
      m_number(number)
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
    // Setting an equal value stops here, so the views are not told of a change.
    if (*kept == value)
        return;
    *kept = value;
    emitDataChanged();
}

QTreeWidgetItem *TreeNodeItem::clone() const
{
    // The copy constructor takes the values and the record but no children, so the branch is
    // cloned node by node.
    auto *copy = new TreeNodeItem(*this);
    for (int i = 0; i < childCount(); ++i)
        copy->addChild(child(i)->clone());
    return copy;
}
