#pragma once
// The report list of many dialogs whose cells are edited in place: a text editor laid over the
// cell, or a drop-down editor for columns given an item list. The arrow keys end an edit and open
// the neighbouring cell's editor, so a table can be filled from the keyboard. Each list owns its
// two editors, so closing one dialog never takes another dialog's open editor with it.
#include <QComboBox>
#include <QLineEdit>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QStringList>
#include <QTableWidget>

class CEditListCtrl;
class QMenu;

// The text editor over a cell.
class CCellEditBox : public QLineEdit {
    Q_OBJECT
public:
    explicit CCellEditBox(CEditListCtrl *list);

    bool m_bCancelled = false;
    QString m_strAllowed;  // characters the editor accepts; empty: any
    QString m_strInitial;  // the cell's text when the editor opened
    bool m_bSuppress = false;
    int m_nEndKey = 0;     // the key that ended the edit (0: none)
    int m_nRow = -1;
    int m_nCol = -1;

    // Ends an open edit: reports the text (the earlier text when cancelled) to the list.
    void Finish();

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;

private:
    CEditListCtrl *m_pList;
};

// The drop-down editor over a cell.
class CCellComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit CCellComboBox(CEditListCtrl *list);

    bool m_bCancelled = false;
    QString m_strInitial;
    QStringList m_Items;
    bool m_bSuppress = false;
    int m_nEndKey = 0;
    int m_nRow = -1;
    int m_nCol = -1;

    void hidePopup() override;
    void Finish();

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;

private:
    CEditListCtrl *m_pList;
};

class CEditListCtrl : public QTableWidget {
    Q_OBJECT
public:
    explicit CEditListCtrl(QWidget *parent = nullptr);
    ~CEditListCtrl() override;

    // Makes the column a drop-down column with the items. With keepExisting a column that is one
    // already keeps its list; otherwise its list is replaced.
    void SetColumnComboItems(int column, const QStringList &items, bool keepExisting = false);
    // Empties the column's item list. With deleteIt the column becomes an ordinary column again.
    void RemoveColumnComboItems(int column, bool deleteIt);
    // Deletes column 0 as many times as the column count says (the count is the caller's).
    void DeleteAllColumns();
    // Sets a cell's text, and the text of this list's editor when it is open on that cell.
    void SetCellText(const QString &text, int row, int column);
    QString GetCellText(int row, int column) const;
    // The header text of a column (at most 255 characters).
    QString GetColumnText(int column) const;

    // Opens the editor of a cell: the drop-down editor for a drop-down column, else the text
    // editor unless the column is read-only. Needs the label-editing style.
    void OpenCellEditor(int row, int column);
    // The cell under a point of the viewport; false when there is none.
    bool HitTestCell(const QPoint &point, int *row, int *column) const;

    // This list's editors (created on first use; null before).
    CCellEditBox *TextEditor() const { return m_pEdit; }
    CCellComboBox *DropDownEditor() const { return m_pCombo; }

    // Called by the editors when an edit ends: stores the text, then an arrow key moves on.
    void EndCellEdit(int row, int column, const QString &text, int endKey);

    // Members the dialogs set directly.
    QList<int> m_ReadOnlyColumns;
    int m_nColumnCount = 0;
    QString m_AllowedChars[100];
    int m_nCurRow = -1;
    int m_nCurCol = -1;
    QMenu *m_pMenu = nullptr; // its first level opens on a right click; null: none
    int m_nSingleClick = 0;
    bool m_bEditLabels = false; // the label-editing style: without it no editor opens

protected:
    void mousePressEvent(QMouseEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void wheelEvent(QWheelEvent *e) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    bool isDropDownColumn(int column) const;
    bool moveByKey(int key);
    QRect editorRect(int row, int column);
    void openTextEditor(int row, int column);
    void openDropDown(int row, int column);

    QMap<int, QStringList> m_ItemLists;
    QPointer<CCellEditBox> m_pEdit;
    QPointer<CCellComboBox> m_pCombo;
};
