#pragma once
// A report list whose cells are drawn in text colours of their own, with no selection highlight:
// the reminder manager shows due reminders red and the others green; a click on a row marks that
// row red and every other row green.
#include <QList>
#include <QTableWidget>

class CColorListCtrl : public QTableWidget {
    Q_OBJECT
public:
    // Windows colour references (0x00BBGGRR) of the two click colours.
    static constexpr int kMarkedColour = 255;   // red
    static constexpr int kOtherColour = 51200;  // RGB(0, 200, 0), green

    explicit CColorListCtrl(QWidget *parent = nullptr);

    // Sets a cell's colour and returns its previous one; -1 (nothing set) when the row or the
    // column does not exist. Missing colour rows up to the row are added first, all colours 0.
    int SetCellColor(int row, int column, int colour);
    // The colour a cell is drawn in; -1 for the list's default text colour (no colour row).
    int CellColor(int row, int column) const;
    int ColourRowCount() const { return int(m_Colours.size()); }

protected:
    void mousePressEvent(QMouseEvent *e) override;

private:
    QList<QList<int>> m_Colours;
};
