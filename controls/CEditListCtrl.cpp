/*
 * Edits table cells in place by laying one reusable text box or drop-down over the cell and
 * writing the result back when the edit ends. OpenCellEditor picks the editor from the column's
 * settings; the editor's Finish hides it and hands cell, text and ending key to EndCellEdit, which
 * stores the text and lets moveByKey act on an arrow key. m_nCurRow and m_nCurCol hold the cell
 * that arrow moves start from, separately from Qt's own current cell. The list sets an editor's
 * row, column and initial text before showing it, and Finish relies on them.
 */
#include "controls/CEditListCtrl.h"

#include "controls/ControlContract.h"
#include "platform/Prompt.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QScrollBar>
#include <QTimer>

namespace {

// Only these four keys lead on to another cell: EndCellEdit and the list's keyPressEvent both test
// them before calling moveByKey.
bool isMoveKey(int key)
{
    return key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up
        || key == Qt::Key_Down;
}

// The page keys end an edit too, but EndCellEdit tests isMoveKey, so they store the text without
// moving to another cell.
bool isEndingKey(int key)
{
    return isMoveKey(key) || key == Qt::Key_PageUp || key == Qt::Key_PageDown;
}

// The control characters a restricted text editor always lets through: copy, backspace, paste
// and cut.
bool isEditingControl(const QString &text)
{
    if (text.size() != 1)
        return false;
    const ushort c = text.at(0).unicode();
    return c == 3 || c == 8 || c == 22 || c == 24;
}

// Enter, Esc, the arrows and the page keys end an edit in either editor: Esc cancels it, the
// others but Enter are remembered as the ending key. True (the key taken) for those keys, which
// are handled before the dialog sees them, so Enter and Esc never close it.
bool takeEndingKey(QKeyEvent *e, bool *cancelled, int *endKey)
{
    const int key = e->key();
    if (key != Qt::Key_Return && key != Qt::Key_Enter && key != Qt::Key_Escape && !isEndingKey(key))
        return false;
    if (key == Qt::Key_Escape)
        *cancelled = true;
    else if (isEndingKey(key))
        *endKey = key;
    e->accept();
    return true;
}

} // namespace

// The box is a child of the viewport, not of the list itself, so rectangles from visualRect fit it
// without conversion. It stays hidden until openTextEditor places it.
CCellEditBox::CCellEditBox(CEditListCtrl *list)
    : QLineEdit(list->viewport())
    , m_pList(list)
{
    setFrame(false);
    hide();
}

void CCellEditBox::keyPressEvent(QKeyEvent *e)
{
    if (takeEndingKey(e, &m_bCancelled, &m_nEndKey)) {
        m_pList->setFocus();
        Finish(); // also without a focus change (an inactive window)
        return;
    }
    // Only the first character of printable key text is tested. With m_strAllowed "0123456789" a
    // typed 'a' beeps and is swallowed, '7' goes on to QLineEdit, and Backspace passes because its
    // text is not printable.
    if (!m_strAllowed.isEmpty() && !e->text().isEmpty() && e->text().at(0).isPrint()
        && !isEditingControl(e->text()) && !m_strAllowed.contains(e->text().at(0))) {
        QApplication::beep();
        e->accept();
        return;
    }
    QLineEdit::keyPressEvent(e);
}

void CCellEditBox::focusOutEvent(QFocusEvent *e)
{
    QLineEdit::focusOutEvent(e);
    Finish();
}

// Serves both an ending key and a loss of focus. A hidden editor has nothing left to report, so
// the call returns; m_bSuppress mutes it while the list is being destroyed.
void CCellEditBox::Finish()
{
    if (!isVisible() || m_bSuppress)
        return;
    const QString value = m_bCancelled ? m_strInitial : text();
    // The ending key is copied and cleared, and the box hidden, before the list is called:
    // EndCellEdit may open this same box on the next cell, which fills its fields anew.
    const int endKey = m_nEndKey;
    m_nEndKey = 0;
    hide();
    m_pList->EndCellEdit(m_nRow, m_nCol, value, endKey);
}

CCellComboBox::CCellComboBox(CEditListCtrl *list)
    : QComboBox(list->viewport())
    , m_pList(list)
{
    hide();
}

// The combo is the timer's context object, so the delayed call is dropped if the combo is deleted
// before the event loop reaches it.
void CCellComboBox::hidePopup()
{
    QComboBox::hidePopup();
    // The drop-down list closes before the item chosen in it becomes current: the edit ends,
    // with the focus back on the list, once the choice is in.
    QTimer::singleShot(0, this, [this] {
        m_pList->setFocus();
        Finish();
    });
}

void CCellComboBox::keyPressEvent(QKeyEvent *e)
{
    if (takeEndingKey(e, &m_bCancelled, &m_nEndKey)) {
        m_pList->setFocus();
        Finish();
        return;
    }
    QComboBox::keyPressEvent(e);
}

void CCellComboBox::focusOutEvent(QFocusEvent *e)
{
    QComboBox::focusOutEvent(e);
    if (view() && view()->isVisible()) // the drop-down list itself took the focus
        return;
    Finish();
}

void CCellComboBox::Finish()
{
    if (!isVisible() || m_bSuppress)
        return;
    // With no current item, as when no item starts with the cell's text, the cell keeps the text
    // it had; otherwise the item's full text is stored.
    const QString value = m_bCancelled || currentIndex() < 0 ? m_strInitial : currentText();
    const int endKey = m_nEndKey;
    m_nEndKey = 0;
    hide();
    m_pList->EndCellEdit(m_nRow, m_nCol, value, endKey);
}

CEditListCtrl::CEditListCtrl(QWidget *parent)
    : QTableWidget(parent)
{
    SetUpReportList(this);
}

CEditListCtrl::~CEditListCtrl()
{
    // The editors go first, without reporting an end of edit to a list that is going away.
    if (m_pEdit) {
        // Finish does nothing from here on. The explicit delete removes the editor while the
        // list's own members still exist; left to the viewport, it would go after them, with
        // m_pList pointing at a partly destroyed list.
        m_pEdit->m_bSuppress = true;
        delete m_pEdit.data();
    }
    if (m_pCombo) {
        m_pCombo->m_bSuppress = true;
        delete m_pCombo.data();
    }
    m_ItemLists.clear();
    m_ReadOnlyColumns.clear();
}

// The items are only stored here; openDropDown copies them into the combo, so a change shows from
// the next opening on. keepExisting also preserves a list that was emptied but not removed.
void CEditListCtrl::SetColumnComboItems(int column, const QStringList &items, bool keepExisting)
{
    if (m_ItemLists.contains(column) && keepExisting)
        return;
    m_ItemLists.insert(column, items);
}

void CEditListCtrl::RemoveColumnComboItems(int column, bool deleteIt)
{
    if (!m_ItemLists.contains(column))
        return;
    // An emptied column stays in the map, so it still opens a drop-down, now without items, whose
    // Finish leaves the cell's text as it was.
    if (deleteIt)
        m_ItemLists.remove(column);
    else
        m_ItemLists[column].clear();
}

// m_nColumnCount, the item lists and the read-only columns are left alone, so they go on applying
// to the columns built next. The columnCount() test stops the loop when the caller's count is too
// high.
void CEditListCtrl::DeleteAllColumns()
{
    for (int i = 0; i < m_nColumnCount && columnCount() > 0; ++i)
        removeColumn(0);
}

QString CEditListCtrl::GetCellText(int row, int column) const
{
    const QTableWidgetItem *cell = item(row, column);
    return cell ? cell->text() : QString();
}

// A cell without an item gets one on its first text. When Finish leads here the editor is already
// hidden, so the last two blocks act only for an editor still open on this cell.
void CEditListCtrl::SetCellText(const QString &text, int row, int column)
{
    if (row < 0 || column < 0 || row >= rowCount() || column >= columnCount())
        return;
    QTableWidgetItem *cell = item(row, column);
    if (!cell) {
        cell = new QTableWidgetItem;
        setItem(row, column, cell);
    }
    cell->setText(text);
    if (m_pEdit && m_pEdit->isVisible() && m_pEdit->m_nRow == row && m_pEdit->m_nCol == column)
        m_pEdit->setText(text);
    if (m_pCombo && m_pCombo->isVisible() && m_pCombo->m_nRow == row
        && m_pCombo->m_nCol == column)
        m_pCombo->setCurrentIndex(m_pCombo->findText(text));
}

QString CEditListCtrl::GetColumnText(int column) const
{
    const QTableWidgetItem *header = horizontalHeaderItem(column);
    return header ? header->text().left(255) : QString();
}

// rowAt and columnAt give -1 where there is no row or column; the two outputs then keep what the
// caller put in them.
bool CEditListCtrl::HitTestCell(const QPoint &point, int *row, int *column) const
{
    const int r = rowAt(point.y());
    const int c = columnAt(point.x());
    if (r < 0 || c < 0)
        return false;
    *row = r;
    *column = c;
    return true;
}

bool CEditListCtrl::isDropDownColumn(int column) const
{
    return m_ItemLists.contains(column);
}

// The scroll comes first, because visualRect depends on the scroll position. A cell reaching from
// 250 to 400 in a viewport whose right edge is 299 gets an editor that ends at 299.
QRect CEditListCtrl::editorRect(int row, int column)
{
    const QModelIndex index = model()->index(row, column);
    scrollTo(index);
    QRect rect = visualRect(index);
    rect.setRight(qMin(rect.right(), viewport()->rect().right()));
    return rect;
}

void CEditListCtrl::OpenCellEditor(int row, int column)
{
    if (!m_bEditLabels || row < 0 || column < 0 || row >= rowCount() || column >= columnCount())
        return;
    // The current cell moves even when no editor opens, so the arrows can travel through read-only
    // columns. An item list takes precedence: such a column opens its drop-down even if it is also
    // in m_ReadOnlyColumns.
    m_nCurRow = row;
    m_nCurCol = column;
    if (isDropDownColumn(column))
        openDropDown(row, column);
    else if (!m_ReadOnlyColumns.contains(column))
        openTextEditor(row, column);
}

void CEditListCtrl::openTextEditor(int row, int column)
{
    // An edit still open must be stored before m_nRow and m_nCol are overwritten, or its text
    // would land in the new cell.
    if (m_pEdit && m_pEdit->isVisible())
        m_pEdit->Finish();
    if (!m_pEdit)
        m_pEdit = new CCellEditBox(this);
    CCellEditBox *edit = m_pEdit;
    edit->m_nRow = row;
    edit->m_nCol = column;
    // m_AllowedChars has 100 entries, so columns from 100 on accept any character.
    edit->m_strAllowed = column < 100 ? m_AllowedChars[column] : QString();
    edit->m_strInitial = GetCellText(row, column);
    edit->m_bCancelled = false;
    edit->m_nEndKey = 0;
    edit->setFont(font());
    edit->setGeometry(editorRect(row, column));
    edit->setText(edit->m_strInitial);
    edit->show();
    edit->selectAll();
    edit->setFocus();
}

void CEditListCtrl::openDropDown(int row, int column)
{
    if (column >= columnCount() || columnWidth(column) < 10)
        return;
    if (m_pCombo && m_pCombo->isVisible())
        m_pCombo->Finish();
    if (!m_pCombo)
        m_pCombo = new CCellComboBox(this);
    CCellComboBox *combo = m_pCombo;
    combo->m_nRow = row;
    combo->m_nCol = column;
    combo->m_bCancelled = false;
    combo->m_nEndKey = 0;
    combo->m_Items = m_ItemLists.value(column);
    combo->m_strInitial = GetCellText(row, column);
    combo->blockSignals(true);
    combo->clear();
    combo->addItems(combo->m_Items);
    // An empty cell starts on the first item, so ending the edit without a choice stores that
    // item. Otherwise the first item beginning with the cell's text is taken ("Re" finds "Red");
    // no match gives -1.
    combo->setCurrentIndex(combo->m_strInitial.isEmpty()
                               ? 0
                               : combo->findText(combo->m_strInitial, Qt::MatchStartsWith));
    combo->blockSignals(false);
    combo->setFont(font());
    combo->setGeometry(editorRect(row, column));
    combo->show();
    combo->setFocus();
}

void CEditListCtrl::EndCellEdit(int row, int column, const QString &text, int endKey)
{
    SetCellText(text, row, column);
    // The ended cell becomes the current one before the move, because moveByKey counts from it.
    m_nCurRow = row;
    m_nCurCol = column;
    if (isMoveKey(endKey))
        moveByKey(endKey);
}

bool CEditListCtrl::moveByKey(int key)
{
    if (m_nCurRow < 0 || m_nCurCol < 0)
        return false;
    int row = m_nCurRow;
    int column = m_nCurCol;
    switch (key) {
    case Qt::Key_Left:
        if (column <= 0)
            return false;
        --column;
        break;
    case Qt::Key_Right:
        // The right edge comes from m_nColumnCount, which the dialog sets, not from columnCount():
        // with 3, Right stops at column 2. A refused move returns false, and the list's
        // keyPressEvent then falls back to Qt's handling.
        if (column >= m_nColumnCount - 1)
            return false;
        ++column;
        break;
    case Qt::Key_Up:
        if (row <= 0)
            return false;
        --row;
        break;
    case Qt::Key_Down:
        if (row >= rowCount() - 1)
            return false;
        ++row;
        break;
    default:
        return false;
    }
    OpenCellEditor(row, column);
    // Set again because OpenCellEditor returns early without label editing, and because finishing
    // an edit still open inside it puts the old cell back through EndCellEdit.
    m_nCurRow = row;
    m_nCurCol = column;
    return true;
}

void CEditListCtrl::keyPressEvent(QKeyEvent *e)
{
    if (isMoveKey(e->key()) && moveByKey(e->key())) {
        e->accept();
        return;
    }
    QTableWidget::keyPressEvent(e);
}

void CEditListCtrl::mousePressEvent(QMouseEvent *e)
{
    int row = -1;
    int column = -1;
    // The base class does not see a click taken here, so Qt's own selection does not follow it.
    if (e->button() == Qt::LeftButton && m_nSingleClick
        && HitTestCell(e->position().toPoint(), &row, &column) && row < rowCount()
        && column < m_nColumnCount) {
        m_nCurRow = row;
        m_nCurCol = column;
        OpenCellEditor(row, column);
        e->accept();
        return;
    }
    if (e->button() == Qt::RightButton && m_pMenu)
        platform::prompt().execMenu(m_pMenu, e->globalPosition().toPoint());
    QTableWidget::mousePressEvent(e);
}

void CEditListCtrl::mouseDoubleClickEvent(QMouseEvent *e)
{
    int row = -1;
    int column = -1;
    if (!HitTestCell(e->position().toPoint(), &row, &column))
        return;
    m_nCurRow = row;
    m_nCurCol = column;
    // The default handling: selection, and the double click reported to the parent.
    const QModelIndex index = model()->index(row, column);
    setCurrentCell(row, column);
    emit doubleClicked(index);
    // With Shift or Ctrl held no editor opens and the signal is sent only once.
    if (e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier))
        return;
    // A handler of the signal may have moved the current row; the editor then stays closed.
    if (currentRow() == row)
        OpenCellEditor(row, column);
    // The default handling a second time: the parent sees this double click twice (the lookup
    // window counts on it).
    emit doubleClicked(index);
}

void CEditListCtrl::wheelEvent(QWheelEvent *e)
{
    setFocus(); // ends an open edit
    QTableWidget::wheelEvent(e);
}

void CEditListCtrl::scrollContentsBy(int dx, int dy)
{
    // The base class scrolls first, so that visualRect already gives the new position when the
    // editor follows its cell.
    QTableWidget::scrollContentsBy(dx, dy);
    const auto follow = [this](QWidget *editor, int row, int column) {
        if (editor && editor->isVisible())
            editor->setGeometry(visualRect(model()->index(row, column)));
    };
    if (m_pEdit)
        follow(m_pEdit, m_pEdit->m_nRow, m_pEdit->m_nCol);
    if (m_pCombo)
        follow(m_pCombo, m_pCombo->m_nRow, m_pCombo->m_nCol);
}
