#pragma once
// The data-collection grid of designed windows (control kind 22): a small table of designed
// columns whose rows the user adds and deletes with buttons and edits in place (edit box, check
// toggle, drop-down); its value is the whole table as text, rows by CR LF and cells by blanks.
#include "platform/WinTypes.h"

#include <QComboBox>
#include <QLineEdit>
#include <QList>
#include <QString>
#include <QTableWidget>

// The in-place editors, in the default font of designed controls.
class CListEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit CListEdit(QWidget *parent = nullptr);
};

class CListComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit CListComboBox(QWidget *parent = nullptr);
};

// One designed column.
struct SelfListColumn {
    QString FieldText; // title, and the column's name for MT_GET_VALUE and MT_SET_LIST_ROW
    int FieldWidth = 0;
    int ColType = 0;   // 0 read-only, 1 edit box, 2 check toggle, 3 drop-down
    QString SelStr;    // drop-down options separated by "#"
};

class CSelfListCtrl : public QTableWidget {
    Q_OBJECT
public:
    enum ColumnType { ReadOnlyColumn = 0, EditColumn = 1, ToggleColumn = 2, DropDownColumn = 3 };

    explicit CSelfListCtrl(QWidget *parent = nullptr);

    // Creates the list in parent at rect with the designed columns. False only without a parent.
    virtual bool CreateCtrl(const QRect &rect, QWidget *parent);

    // The table as text: each row's cells trimmed and joined by a blank, rows by CR LF; leading
    // wholly empty rows leave no line. An open editor is committed first.
    QString GetValue();
    // Fills the table from such a text; with rows, the current row becomes 0 and the message list
    // runs.
    void SetValue(const QString &value);
    // Writes the text of an editor open on a cell into it and closes both editors.
    void CommitEditor();
    // Opens the editor of a cell by its column's kind (the double-click road).
    void EditCell(int row, int column);
    // The cell under a point of the viewport; false when there is none.
    bool HitTestCell(const QPoint &point, int *row, int *column) const;
    QString CellText(int row, int column) const;

    CListEdit *EditBox() const { return m_pEdit; }
    CListComboBox *DropDown() const { return m_pCombo; }
    int CurrentRow() const { return m_nCurRow; }

    // Design values, loaded by the window builder before CreateCtrl.
    QString Name;         // Str1
    QString ColumnDoc;    // Str2: root Data, one COL per column
    QString MessageQueue; // Str3: sent when the clicked row changes
    int ROnly = 0;        // Ext1
    int NoAdd = 0;        // Ext2
    int NoDelete = 0;     // Ext3
    // The window's module is read-only, beside the list's own right: its window sets it when it
    // opens and again when the user's rights change while it is open.
    bool WindowReadOnly = false;
    QList<SelfListColumn> Columns; // built from the column document at creation
    int m_nControlId = 0;

protected:
    bool event(QEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;

private:
    LRESULT onDataChange(int code, LPARAM lParam);
    // Whether another control may add or delete a row: not in a list a right hid or disabled,
    // nor (the user told) in a read-only one.
    bool mayChangeRows();
    // Writes a cell as the stored form keeps it: blanks and line breaks inside it would split it
    // when the value is read back, so they become no-break spaces.
    void writeCell(int row, int column, const QString &text);
    int columnNamed(const QString &title) const;
    void appendRow();
    bool setListRow(const QString &value);

    CListEdit *m_pEdit = nullptr;
    CListComboBox *m_pCombo = nullptr;
    int m_nEditRow = -1;
    int m_nEditCol = -1;
    int m_nCurRow = -1;
};
