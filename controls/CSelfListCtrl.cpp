/*
 * Shows a small table whose columns come from an XML text and whose cells are edited in place.
 * CreateCtrl makes the columns and two hidden editors; a double click puts one of them over a
 * cell, and what is typed reaches the cell when CommitEditor runs, so the commands that read, fill
 * or change rows call it first. Rows and cells travel as one text split at CR LF and blanks, which
 * is why writeCell lets no plain blank into a cell. m_nCurRow is kept apart from the table's own
 * current row: reading by title and setListRow use the former, deleting the latter.
 */
#include "controls/CSelfListCtrl.h"

#include "controls/ControlContract.h"
#include "controls/SaveTexts.h"
#include "data/CSerialFont.h"
#include "foundation/MessageQueue.h"
#include "foundation/MessageType.h"
#include "platform/Prompt.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QXmlStreamReader>

namespace {

const QString kChecked = QStringLiteral("√");
const QString kUnchecked = QStringLiteral("×");
const QString kRowBreak = QStringLiteral("\r\n");

} // namespace

CListEdit::CListEdit(QWidget *parent)
    : QLineEdit(parent)
{
    setFont(FontFromSerialFont(CSerialFont()));
}

CListComboBox::CListComboBox(QWidget *parent)
    : QComboBox(parent)
{
    setFont(FontFromSerialFont(CSerialFont()));
}

CSelfListCtrl::CSelfListCtrl(QWidget *parent)
    : QTableWidget(parent)
{
    SetUpReportList(this);
    setStyleSheet(QStringLiteral("QTableWidget { background: rgb(247,247,255); color: rgb(0,0,255); }"));
}

bool CSelfListCtrl::CreateCtrl(const QRect &rect, QWidget *parent)
{
    if (!PlaceControl(this, parent, rect, &m_nControlId))
        return false;
    setFrameStyle(QFrame::Box | QFrame::Plain);
    // Both editors are children of the viewport, so they take the coordinates of visualRect as
    // they are and are deleted with it. Until they exist, CommitEditor and EditCell open and write
    // nothing.
    m_pEdit = new CListEdit(viewport());
    m_pEdit->hide();
    m_pCombo = new CListComboBox(viewport());
    m_pCombo->hide();
    Columns.clear();
    setColumnCount(0);
    QXmlStreamReader reader(ColumnDoc);
    if (!ColumnDoc.isEmpty() && reader.readNextStartElement()) {
        // The columns are gathered apart and taken over only when the whole document was read
        // without an error: one that breaks off in its third COL gives no columns, not two.
        QList<SelfListColumn> read;
        while (reader.readNextStartElement()) {
            if (reader.name() == QLatin1String("COL")) {
                const QXmlStreamAttributes a = reader.attributes();
                read.append({a.value(QLatin1String("FieldText")).toString(),
                             a.value(QLatin1String("FieldWidth")).toInt(),
                             a.value(QLatin1String("ColType")).toInt(),
                             a.value(QLatin1String("SelStr")).toString()});
            }
            // Goes to the end of the element just read. Without it the next readNextStartElement
            // would meet this element's own end tag, return false and end the loop after one
            // column.
            reader.skipCurrentElement();
        }
        if (!reader.hasError()) {
            Columns = read;
            setColumnCount(int(Columns.size()));
            for (int i = 0; i < Columns.size(); ++i) {
                auto *header = new QTableWidgetItem(Columns.at(i).FieldText);
                header->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
                setHorizontalHeaderItem(i, header);
                setColumnWidth(i, Columns.at(i).FieldWidth);
            }
        }
    }
    show();
    return true;
}

QString CSelfListCtrl::CellText(int row, int column) const
{
    const QTableWidgetItem *cell = item(row, column);
    return cell ? cell->text() : QString();
}

void CSelfListCtrl::writeCell(int row, int column, const QString &text)
{
    if (row < 0 || column < 0 || row >= rowCount() || column >= columnCount())
        return;
    // Trimming comes first, so only inner blanks are replaced: " a b " is stored as "a", U+00A0,
    // "b" and comes back from the text form as one cell.
    QString stored = text.trimmed();
    for (QChar &c : stored)
        if (c.isSpace())
            c = QChar(0x00A0);
    QTableWidgetItem *cell = item(row, column);
    if (!cell)
        setItem(row, column, cell = new QTableWidgetItem);
    cell->setText(stored);
}

int CSelfListCtrl::columnNamed(const QString &title) const
{
    // The match is exact, and of two columns with the same title the first is taken.
    for (int i = 0; i < Columns.size(); ++i)
        if (Columns.at(i).FieldText == title)
            return i;
    return -1;
}

bool CSelfListCtrl::HitTestCell(const QPoint &point, int *row, int *column) const
{
    const int r = rowAt(point.y());
    if (r < 0)
        return false;
    // A point right of the last column still lies in a row and counts as column 0. The outputs are
    // written only on success.
    const int c = columnAt(point.x());
    *row = r;
    *column = c < 0 ? 0 : c;
    return true;
}

void CSelfListCtrl::CommitEditor()
{
    if (!m_pEdit || !m_pCombo)
        return;
    // The remembered cell may have gone since the editor was opened, so it is checked against the
    // table as it is now. The editors are cleared and hidden in either case.
    if (m_nEditRow >= 0 && m_nEditRow < rowCount() && m_nEditCol >= 0
        && m_nEditCol < Columns.size()) {
        if (m_pEdit->isVisible())
            writeCell(m_nEditRow, m_nEditCol, m_pEdit->text());
        // With no option chosen the index is -1 and the cell is left alone, so a text that is not
        // among the options survives opening and closing the list.
        if (m_pCombo->isVisible() && m_pCombo->currentIndex() >= 0)
            writeCell(m_nEditRow, m_nEditCol, m_pCombo->currentText());
    }
    m_pEdit->clear();
    m_pEdit->hide();
    m_pCombo->setCurrentIndex(-1);
    m_pCombo->hide();
}

void CSelfListCtrl::EditCell(int row, int column)
{
    // These name the cell CommitEditor will write to. An editor still open must be committed
    // before this call, or its text would land in the new cell.
    m_nEditRow = row;
    m_nEditCol = column;
    if (ROnly || WindowReadOnly || !m_pEdit || row < 0 || row >= rowCount() || column < 0
        || column >= Columns.size())
        return;
    const QString text = CellText(row, column);
    // Scrolling has to come before visualRect, whose result depends on the scroll position.
    scrollTo(model()->index(row, column));
    QRect rect = visualRect(model()->index(row, column));
    switch (Columns.at(column).ColType) {
    case EditColumn:
        m_pEdit->setText(text);
        m_pEdit->setGeometry(rect);
        m_pEdit->show();
        break;
    case ToggleColumn:
        // A toggle needs no editor. Any text but the check mark, the empty one too, becomes
        // checked.
        writeCell(row, column, text == kChecked ? kUnchecked : kChecked);
        break;
    case DropDownColumn: {
        QStringList options = Columns.at(column).SelStr.split(u'#');
        // A closing "#" makes no option: "A#B#" splits into "A", "B" and an empty part, which is
        // dropped. An empty SelStr likewise ends with no options.
        if (!options.isEmpty() && options.last().isEmpty())
            options.removeLast();
        m_pCombo->clear();
        m_pCombo->addItems(options);
        m_pCombo->setCurrentIndex(options.indexOf(text));
        rect.setHeight(rect.height() + 100);
        m_pCombo->setGeometry(rect.left(), rect.top(), rect.width(), m_pCombo->sizeHint().height());
        m_pCombo->show();
        break;
    }
    default:
        break;
    }
}

void CSelfListCtrl::mousePressEvent(QMouseEvent *e)
{
    // Committed before the base class handles the press, which may move the current cell or scroll
    // the table.
    CommitEditor();
    QTableWidget::mousePressEvent(e);
    if (e->button() != Qt::LeftButton)
        return;
    const int mark = currentRow();
    if (mark != m_nCurRow) {
        // Set before the queue runs, so that messages asking this list for a value get the newly
        // clicked row. Another click on the same row runs nothing.
        m_nCurRow = mark;
        RunMessageQueue(MessageQueue, this);
    }
}

void CSelfListCtrl::mouseDoubleClickEvent(QMouseEvent *e)
{
    CommitEditor();
    int row = -1;
    int column = -1;
    if (!HitTestCell(e->position().toPoint(), &row, &column)) {
        QTableWidget::mouseDoubleClickEvent(e);
        return;
    }
    EditCell(row, column);
}

void CSelfListCtrl::appendRow()
{
    const int row = rowCount();
    insertRow(row);
    // The first column takes the row's number counted from 1: with three rows present, the new one
    // has index 3 and shows "4". With no columns writeCell drops the text.
    writeCell(row, 0, QString::number(row + 1));
}

QString CSelfListCtrl::GetValue()
{
    CommitEditor();
    QString value;
    for (int row = 0; row < rowCount(); ++row) {
        QStringList cells;
        bool empty = true;
        for (int column = 0; column < Columns.size(); ++column) {
            cells << CellText(row, column).trimmed();
            empty = empty && cells.last().isEmpty();
        }
        // Empty rows are left out only until the first filled one. With two columns, an empty row,
        // a row "1", "a" and another empty row give "1 a", CR LF and a single blank.
        if (value.isEmpty()) {
            if (!empty)
                value = cells.join(u' ');
        } else {
            value += kRowBreak + cells.join(u' ');
        }
    }
    return value;
}

void CSelfListCtrl::SetValue(const QString &value)
{
    CommitEditor();
    setRowCount(0);
    if (!value.isEmpty()) {
        for (const QString &rowText : value.split(kRowBreak)) {
            if (rowText.isEmpty())
                continue;
            // Empty parts are kept, so two blanks in a row mean an empty cell between them. Parts
            // beyond the last column are dropped, and cells without a part get no item, which
            // CellText reads as empty.
            const QStringList cells = rowText.split(u' ');
            const int row = rowCount();
            insertRow(row);
            for (int column = 0; column < cells.size() && column < columnCount(); ++column)
                setItem(row, column, new QTableWidgetItem(cells.at(column)));
        }
    }
    // Unlike a click, this runs the queue even if row 0 was current before. With no rows m_nCurRow
    // keeps its old number, so its users compare it with rowCount first.
    if (rowCount() > 0) {
        m_nCurRow = 0;
        RunMessageQueue(MessageQueue, this);
    }
}

bool CSelfListCtrl::setListRow(const QString &value)
{
    // The value has the form control@title and is split at the first "@", so a title may hold
    // another one. For "Edit1@Price" the window is asked for the value of Edit1, which goes into
    // column Price of row m_nCurRow. Both parts must be present.
    if (ROnly || WindowReadOnly || value.isEmpty() || value.startsWith(u'@'))
        return false;
    const qsizetype at = value.indexOf(u'@');
    if (at < 0)
        return false;
    const QString control = value.left(at);
    const QString title = value.mid(at + 1);
    if (control.isEmpty() || title.isEmpty())
        return false;
    bool answered = false;
    const QString answer = AskWindowValue(parentWidget(), control, &answered);
    const int column = columnNamed(title);
    if (!answered || m_nCurRow < 0 || m_nCurRow >= rowCount() || column < 0)
        return false;
    CommitEditor();
    writeCell(m_nCurRow, column, answer);
    return true;
}

bool CSelfListCtrl::mayChangeRows()
{
    // A list a right hid or disabled takes no row from other controls and gives none up.
    if (BarredByRight(this))
        return false;
    if (ROnly || WindowReadOnly) {
        platform::prompt().messageBox(this, ReadOnlyEditText(), QStringLiteral("提示"),
                                      platform::MB_OK);
        return false;
    }
    return true;
}

bool CSelfListCtrl::event(QEvent *e)
{
    return DispatchControlMessage(this, e, &CSelfListCtrl::onDataChange) || QTableWidget::event(e);
}

LRESULT CSelfListCtrl::onDataChange(int code, LPARAM lParam)
{
    MessageArgs *args = CommandArgs(lParam);
    if (HandleCommonCommand(this, code) || HandleRightsCommand(code, &ROnly, &NoAdd, &NoDelete))
        return 1;
    switch (code) {
    case MT_ADD:
        // NoAdd is tested first and refuses silently; the read-only message comes from
        // mayChangeRows.
        if (NoAdd || !mayChangeRows())
            return 0;
        CommitEditor();
        appendRow();
        return 1;
    case MT_DELETE: {
        const int mark = currentRow();
        // mayChangeRows stands last because it may show a message: with no row to delete the user
        // is not bothered.
        if (NoDelete || mark < 0 || mark >= rowCount() || !mayChangeRows())
            return 0;
        CommitEditor();
        removeRow(mark);
        return 1;
    }
    case MT_SET_VALUE:
        SetValue(args ? args->Value : QString());
        return 1;
    case MT_GET_VALUE:
        if (!args)
            return 1;
        // Without a title the whole table is returned, with one a single cell of row m_nCurRow. No
        // current row clears the value, while an unknown title leaves it as the caller passed it.
        if (args->Param.isEmpty()) {
            args->Value = GetValue();
        } else {
            CommitEditor();
            const int column = columnNamed(args->Param);
            if (m_nCurRow < 0 || m_nCurRow >= rowCount())
                args->Value.clear();
            else if (column >= 0)
                args->Value = CellText(m_nCurRow, column);
        }
        return 1;
    case MT_SET_LIST_ROW:
        return setListRow(args ? args->Value : QString()) ? 1 : 0;
    default:
        return 0;
    }
}
