/*
 * Lets each ticked item carry a colour of its own. The colour sits in the item's data under one
 * role, which ties the two halves together: mouseReleaseEvent writes it after a click, and the
 * delegate reads it back when it paints. The static helpers convert between that stored number and
 * QColor.
 */
#include "controls/CColorListBox.h"

#include "platform/Prompt.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>

namespace {

constexpr int kColourRole = Qt::UserRole + 1;

// Draws the item on its colour: grey text when disabled, the highlight text colour over the
// item's own colour when selected; the check box is the style's.
class ColourItemDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem item(option);
        initStyleOption(&item, index);
        const quint32 value = index.data(kColourRole).toUInt();
        const bool enabled = (option.state & QStyle::State_Enabled) && (index.flags() & Qt::ItemIsEnabled);
        const QColor background = value ? CColorListBox::ToColor(value) : option.palette.color(QPalette::Base);
        QColor text = enabled ? option.palette.color(QPalette::Text) : QColor(128, 128, 128);
        if (enabled && (option.state & QStyle::State_Selected))
            text = option.palette.color(QPalette::HighlightedText);
        painter->save();
        painter->fillRect(option.rect, background);
        // The base paint draws the item background itself, so the brush and the highlight get the
        // same colour; otherwise the usual highlight would cover a selected item's colour. Both
        // text roles are set because the style picks one of them by selection state.
        item.backgroundBrush = background;
        item.palette.setColor(QPalette::Text, text);
        item.palette.setColor(QPalette::HighlightedText, text);
        item.palette.setColor(QPalette::Highlight, background);
        // Without the focus state the style draws no focus frame over the colour.
        item.state &= ~QStyle::State_HasFocus;
        QStyledItemDelegate::paint(painter, item, index);
        painter->restore();
    }
};

} // namespace

CColorListBox::CColorListBox(QWidget *parent) : QListWidget(parent)
{
    setItemDelegate(new ColourItemDelegate(this));
}

QListWidgetItem *CColorListBox::AddItem(const QString &text, quint32 colour)
{
    auto *item = new QListWidgetItem(text, this);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    // The tick follows the colour: an item added with a colour starts checked, one with 0
    // unchecked.
    item->setCheckState(colour ? Qt::Checked : Qt::Unchecked);
    SetItemColour(item, colour);
    return item;
}

quint32 CColorListBox::ItemColour(const QListWidgetItem *item)
{
    return item ? item->data(kColourRole).toUInt() : 0;
}

void CColorListBox::SetItemColour(QListWidgetItem *item, quint32 colour)
{
    if (item)
        item->setData(kColourRole, colour);
}

QColor CColorListBox::ToColor(quint32 colour)
{
    // The lowest byte is red: 51200 is 0x00C800, which gives red 0, green 200, blue 0.
    return QColor(int(colour & 0xFF), int((colour >> 8) & 0xFF), int((colour >> 16) & 0xFF));
}

quint32 CColorListBox::FromColor(const QColor &colour)
{
    // Inverse of ToColor, with alpha dropped: red 1, green 2, blue 3 gives 0x030201.
    return quint32(colour.red()) | (quint32(colour.green()) << 8) | (quint32(colour.blue()) << 16);
}

void CColorListBox::mouseReleaseEvent(QMouseEvent *event)
{
    // The click first goes to the list (a click on the check box toggles it), then the current
    // item's check decides its colour.
    QListWidget::mouseReleaseEvent(event);
    // A release on empty space, or on an item other than the current one, changes no colour.
    QListWidgetItem *item = itemAt(event->position().toPoint());
    if (!item || item != currentItem())
        return;
    if (item->checkState() == Qt::Checked) {
        // This also runs for a click on the text of an item already ticked, so its colour can be
        // changed without unticking it. The dialog gets the present colour to start from, and a
        // false answer leaves the stored one alone.
        QColor colour = ToColor(ItemColour(item));
        if (platform::prompt().chooseColor(this, &colour))
            SetItemColour(item, FromColor(colour));
    } else {
        SetItemColour(item, 0);
    }
    viewport()->update();
}
