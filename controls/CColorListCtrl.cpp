/*
 * Draws a table whose text colours live in m_Colours, a grid kept beside the items and grown on
 * demand. SetCellColor writes it, the delegate reads it through CellColor for each cell it paints,
 * and a left click rewrites it row by row. Colours belong to row and column numbers, not to items,
 * so an entry stays at its position when an item moves.
 */
#include "controls/CColorListCtrl.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>

namespace {

QColor colourOf(int reference)
{
    // The lowest byte is red: kOtherColour, 51200, is 0x00C800, so green is 200 and the other two
    // are 0.
    return QColor(reference & 0xFF, (reference >> 8) & 0xFF, (reference >> 16) & 0xFF);
}

// Draws only each cell's text, in the cell's colour, on one line with an ellipsis: no background,
// no selection and no focus frame, so a row's state shows through its colours alone.
class ColourCellDelegate : public QStyledItemDelegate {
public:
    explicit ColourCellDelegate(CColorListCtrl *list)
        : QStyledItemDelegate(list)
        , m_list(list)
    {
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override
    {
        const int colour = m_list->CellColor(index.row(), index.column());
        painter->save();
        // A negative answer selects the default colour; a stored 0 is a real colour and draws
        // black.
        painter->setPen(colour < 0 ? option.palette.color(QPalette::Text) : colourOf(colour));
        Qt::Alignment align = Qt::AlignLeft;
        // A cell follows the alignment of its column's header item and is left-aligned where there
        // is none.
        if (const QTableWidgetItem *header = m_list->horizontalHeaderItem(index.column())) {
            const auto format = Qt::Alignment(header->textAlignment());
            if (format & Qt::AlignRight)
                align = Qt::AlignRight;
            else if (format & Qt::AlignHCenter)
                align = Qt::AlignHCenter;
        }
        // Two pixels stay free at each side, so a cell 50 pixels wide elides its text to 46.
        const QRect area = option.rect.adjusted(2, 0, -2, 0);
        const QString text = option.fontMetrics.elidedText(index.data().toString(),
                                                           Qt::ElideRight, area.width());
        painter->drawText(area, int(align | Qt::AlignVCenter | Qt::TextSingleLine), text);
        painter->restore();
    }

private:
    // Not owned: the list is the delegate's parent.
    CColorListCtrl *m_list;
};

} // namespace

CColorListCtrl::CColorListCtrl(QWidget *parent)
    : QTableWidget(parent)
{
    setItemDelegate(new ColourCellDelegate(this));
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    verticalHeader()->hide();
    setShowGrid(false);
}

int CColorListCtrl::SetCellColor(int row, int column, int colour)
{
    if (row < 0 || column < 0 || column >= columnCount() || row >= rowCount())
        return -1;
    // In a four-column table with no colours yet, setting a cell in row 2 adds rows 0 to 2 with
    // four zeros each; rows 0 and 1 then draw black instead of the default colour.
    while (m_Colours.size() <= row)
        m_Colours.append(QList<int>(columnCount(), 0));
    QList<int> &colours = m_Colours[row];
    // A colour row can be shorter than the table when columns were added after it was made.
    while (colours.size() <= column)
        colours.append(0);
    const int previous = colours.at(column);
    colours[column] = colour;
    viewport()->update();
    return previous;
}

int CColorListCtrl::CellColor(int row, int column) const
{
    if (row < 0 || row >= m_Colours.size() || column < 0 || column >= m_Colours.at(row).size())
        return -1;
    return m_Colours.at(row).at(column);
}

void CColorListCtrl::mousePressEvent(QMouseEvent *e)
{
    const int hit = rowAt(e->position().toPoint().y());
    if (e->button() == Qt::LeftButton && hit >= 0) {
        // The first four columns are recoloured; later ones keep their entries, or get 0 where the
        // colour row is new. A press below the last row has hit -1 and does not come here.
        for (int row = 0; row < rowCount(); ++row)
            for (int column = 0; column < 4 && column < columnCount(); ++column)
                SetCellColor(row, column, row == hit ? kMarkedColour : kOtherColour);
        viewport()->update();
    }
    // The base class still handles the press, so current row and selection change although the
    // delegate draws neither.
    QTableWidget::mousePressEvent(e);
}
