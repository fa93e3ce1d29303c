/*
 * Shows the rows of a parent-child table as a tree that is read from the data service one level at
 * a time. Each node keeps its row as a record, and m_Columns, set by the first level read after a
 * rebuild, fixes which cells a record holds and in what order. A node with unread children gets a
 * placeholder, which onExpanding() exchanges for the real level. Selecting a node fills the queued
 * messages from its record and sends them through the parent, while the menu commands add, edit
 * and delete rows and change the tree only after the service has answered with Status 1.
 */
#include "controls/CTreeCtrlCh.h"

#include "controls/ControlContract.h"
#include "controls/RecordRows.h"
#include "controls/SaveTexts.h"
#include "controls/TreeNodeItem.h"
#include "data/CGetData.h"
#include "data/CSendData.h"
#include "data/KeyValueList.h"
#include "data/ReadOnlyWindow.h"
#include "data/RequestCode.h"
#include "data/RequestPath.h"
#include "platform/Messages.h"
#include "platform/Prompt.h"
#include "foundation/BuiltIns.h"
#include "foundation/MessageQueue.h"
#include "foundation/MessageType.h"
#include "foundation/ParamFilling.h"
#include "foundation/SafeLiteral.h"
#include "foundation/WholeWords.h"
#include "foundation/WindowMessages.h"
#include "foundation/XmlItems.h"

#include <QApplication>
#include <QPointer>
#include <QContextMenuEvent>
#include <QMenu>
#include <QStyle>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace {

// ADO text types: the parent-ID value of the root level is '' for them, 0 for the others.
bool isTextType(int type)
{
    return type == 129 || type == 130 || (type >= 200 && type <= 203);
}

// The model id of a window reference "name-id": the number after the first "-", or the whole
// text without one.
int windowModelId(const QString &reference)
{
    // "Order-17" and "17" both give 17; a text that is no number, such as "Order", gives 0.
    const qsizetype dash = reference.indexOf(u'-');
    return (dash < 0 ? reference : reference.mid(dash + 1)).trimmed().toInt();
}

// An ITEM of a Contents document: attribute KEY = the column, text = its value.
void writeKeyItem(QXmlStreamWriter &writer, const QString &key, const QString &value)
{
    writer.writeStartElement(QStringLiteral("ITEM"));
    writer.writeAttribute(QStringLiteral("KEY"), key);
    WriteXmlText(writer, value);
    writer.writeEndElement();
}

// The node picture (image 0) and the selected node's (image 1), made once per tree.
QIcon makeNodeIcon(QWidget *tree)
{
    QIcon icon;
    icon.addPixmap(tree->style()->standardPixmap(QStyle::SP_DirClosedIcon), QIcon::Normal);
    icon.addPixmap(tree->style()->standardPixmap(QStyle::SP_DirOpenIcon), QIcon::Selected);
    return icon;
}

} // namespace

CTreeCtrlCh::CTreeCtrlCh(QWidget *parent)
    : QTreeWidget(parent)
{
    setHeaderHidden(true);
    setColumnCount(1);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setRootIsDecorated(true);
    m_NodeIcon = makeNodeIcon(this);
    connect(this, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem *current, QTreeWidgetItem *) { onSelectionChanged(current); });
    connect(this, &QTreeWidget::itemExpanded, this, &CTreeCtrlCh::onExpanding);
}

CTreeCtrlCh::~CTreeCtrlCh() = default;

bool CTreeCtrlCh::CreateCtrl(const QRect &rect, QWidget *parent)
{
    if (!PlaceControl(this, parent, rect, &m_nControlId))
        return false;
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setVisible(Hidden == 0);
    // The root is there even when LoadOnCreate is off; its rows then wait for RebuildTree(), since
    // a root without children has no level to expand.
    QTreeWidgetItem *root = InsertRootNode();
    if (LoadOnCreate)
        LoadChildNodes(root);
    return true;
}

bool CTreeCtrlCh::CreateVisible(QWidget *parent, const QRect &rect)
{
    return CreateShown(*this, Hidden, parent, rect);
}

int CTreeCtrlCh::NodeNumber(const QTreeWidgetItem *item)
{
    // A null item and a placeholder both give -1, so a test for a number below 0 covers the two.
    return item ? item->data(0, Qt::UserRole).toInt() : -1;
}

// Numbers come from one running counter: after the reset in RebuildTree() the root gets 0 and the
// record nodes 1 and up, which the commands use to tell them apart. Placeholders are made without
// this method and carry -1.
QTreeWidgetItem *CTreeCtrlCh::addNode(QTreeWidgetItem *parent, const QString &text,
                                      QList<DataReplyCell> &&record)
{
    // Without a parent the item is made detached; its caller places it.
    auto *item = new TreeNodeItem(text, m_NodeIcon, m_nNodeCounter++, std::move(record));
    if (parent)
        parent->addChild(item);
    return item;
}

QTreeWidgetItem *CTreeCtrlCh::InsertRootNode()
{
    // Clearing the tree changes the current item; with signals on, onSelectionChanged() would send
    // messages for a tree that is being taken apart.
    const QSignalBlocker quiet(this);
    clear();
    // An empty column table lets the next level that is read define the columns anew.
    m_Columns.clear();
    QTreeWidgetItem *root = addNode(nullptr, RootNodeName);
    addTopLevelItem(root);
    return root;
}

QString CTreeCtrlCh::ChildCondition(QTreeWidgetItem *item) const
{
    // The root has no record, so its value is empty and the root-level value takes its place. With
    // ParentIDField "PID", a number type gives PID=0 for the root and PID=7 for a node whose ID is
    // 7; a text type gives PID='' and PID='A1'.
    QString value = NodeFieldValue(item, AutoIDField);
    if (value.isEmpty())
        value = isTextType(ParentIDFieldType) ? QString() : QStringLiteral("0");
    // The value goes in as a literal: a text type quoted with its apostrophes doubled, a number
    // type bare only when it is a number.
    const QString literal = isTextType(ParentIDFieldType)
        ? SqlStringLiteral(value)
        : KeyValueLiteral(ParentIDFieldType, KeyListValue{value, false});
    return ParentIDField + u'=' + literal;
}

void CTreeCtrlCh::LoadChildNodes(QTreeWidgetItem *item, const QString &condition)
{
    if (!item)
        return;
    // Signals stay off until the return, so replacing a level that holds the current item sends no
    // messages.
    const QSignalBlocker quiet(this);
    // The nodes below the item go, with their records.
    qDeleteAll(item->takeChildren());
    // A given condition replaces the parent-ID condition for this level alone; the levels below
    // are read through onExpanding(), which passes none.
    const QString levelCondition = condition.isEmpty() ? ChildCondition(item) : condition;
    CSendData request;
    request.Command = REQ_QUERY_BY_KEYS;
    request.KeyField = AutoIDField;
    request.KeyValue = DataCommand;
    request.Text6 = ParentIDField;
    request.Sql = ExpandFilterMacros(DataCommand, levelCondition);
    CGetData reply;
    // The old children are already gone here, so after a failed query the item is left without
    // any.
    if (!SendRequest(reply, request) || reply.Status != 1)
        return;
    QList<DataReplyColumn> columns;
    QList<RecordRow> rows;
    if (!ReadRecordRows(reply.DataXml, &columns, &rows))
        return;
    // The rows hold the cells by now; dropping the text keeps a large reply from taking memory
    // twice while the nodes are built.
    reply.DataXml.clear();
    // Later levels are fitted to this table by nodeDataFromCells(), so the records of the whole
    // tree share one column order.
    if (m_Columns.isEmpty())
        m_Columns = columns;
    // The nodes are made first and added to the item in one step.
    QList<QTreeWidgetItem *> nodes;
    nodes.reserve(rows.size());
    for (RecordRow &row : rows) {
        QString text;
        QList<DataReplyCell> data = nodeDataFromCells(std::move(row.cells), &text);
        QTreeWidgetItem *node = addNode(nullptr, text, std::move(data));
        // The placeholder makes Qt draw the expander, and its number -1 tells onExpanding() that
        // the level is still to be read. childCount can still be read here, since only the row's
        // cells were moved out.
        if (row.childCount > 0) {
            node->addChild(new TreeNodeItem(QStringLiteral("..."), m_NodeIcon, -1));
        }
        nodes.append(node);
    }
    item->addChildren(nodes);
}

// Brings the cells into the order of m_Columns: with columns ID and NAME, the cells NAME=Box,
// SIZE=3, ID=7 become ID=7, NAME=Box. A cell outside the table is dropped, a column without a cell
// is left out, and the first cell of a name wins. The text stays empty when the name field is not
// among the cells kept.
QList<DataReplyCell> CTreeCtrlCh::nodeDataFromCells(const QList<DataReplyCell> &cells,
                                                    QString *text) const
{
    QList<DataReplyCell> data;
    data.reserve(m_Columns.size());
    text->clear();
    for (const DataReplyColumn &column : m_Columns) {
        for (const DataReplyCell &cell : cells) {
            if (cell.name != column.name)
                continue;
            data.append(cell);
            if (cell.name == NodeNameField)
                *text = cell.text;
            break;
        }
    }
    return data;
}

QList<DataReplyCell> CTreeCtrlCh::nodeDataFromCells(QList<DataReplyCell> &&cells, QString *text) const
{
    // A level's rows have the column table's cells in its order: they are kept as they are.
    bool same = cells.size() == m_Columns.size();
    for (qsizetype i = 0; same && i < cells.size(); ++i)
        same = cells.at(i).name == m_Columns.at(i).name;
    // As an lvalue the list goes to the copying overload above, which reorders and filters it.
    if (!same)
        return nodeDataFromCells(std::as_const(cells), text);
    text->clear();
    for (const DataReplyCell &cell : std::as_const(cells))
        if (cell.name == NodeNameField) {
            *text = cell.text;
            break;
        }
    return std::move(cells);
}

QList<DataReplyCell> *CTreeCtrlCh::nodeRecord(QTreeWidgetItem *item)
{
    // The cast gives null for a null item as well as for one of another class. The pointer
    // returned leads into the item and is good only while the item lives, which is why code that
    // opens a window or sends messages copies the record first.
    auto *node = dynamic_cast<TreeNodeItem *>(item);
    return node ? &node->Record : nullptr;
}

const QList<DataReplyCell> *CTreeCtrlCh::nodeRecord(const QTreeWidgetItem *item)
{
    const auto *node = dynamic_cast<const TreeNodeItem *>(item);
    return node ? &node->Record : nullptr;
}

QString CTreeCtrlCh::NodeFieldValue(const QTreeWidgetItem *item, const QString &field) const
{
    const QList<DataReplyCell> *entry = nodeRecord(item);
    return entry ? CellText(*entry, field) : QString();
}

int CTreeCtrlCh::columnType(const QString &name) const
{
    for (const DataReplyColumn &column : m_Columns)
        if (column.name == name)
            return column.type;
    // No such column: OnEditNode() uses this value to leave out cells that the column table does
    // not know.
    return -1;
}

QString CTreeCtrlCh::NodeKeyValueList(const QList<DataReplyCell> &nodeData) const
{
    KeyValueListWriter list;
    // The order follows KeyFields, not the record, and empty parts are skipped: "ID;;SUB" gives
    // ID, then SUB. A key without a cell is left out, so a node without a record yields a list
    // with no entries, which the callers test with IsEmptyKeyList().
    for (const QString &key : KeyFields.split(u';', Qt::SkipEmptyParts)) {
        for (const DataReplyCell &value : nodeData) {
            if (value.name != key)
                continue;
            list.Add(columnType(key), value.text);
            break;
        }
    }
    return list.Text();
}

void CTreeCtrlCh::onExpanding(QTreeWidgetItem *item)
{
    // Looking at the first child is enough: a placeholder is put in before any other child. A
    // level already read has a numbered node there and is not queried again.
    if (item && item->childCount() > 0 && NodeNumber(item->child(0)) < 0)
        LoadChildNodes(item);
}

void CTreeCtrlCh::onSelectionChanged(QTreeWidgetItem *current)
{
    if (MessageQueue.isEmpty() || !current)
        return;
    QList<XmlItem> items;
    if (!ReadXmlItems(MessageQueue, &items))
        return;
    // The number is taken now because the item may be gone once the first message has been sent.
    const int node = NodeNumber(current);
    // A message may rebuild this tree and delete the item: the list fills its parameters from a
    // copy of the selected record, and stops when the tree's panel goes.
    const QList<DataReplyCell> *selected = nodeRecord(current);
    const QList<DataReplyCell> record = selected ? *selected : QList<DataReplyCell>();
    current = nullptr;
    const QPointer<CTreeCtrlCh> self(this);
    for (const XmlItem &item : std::as_const(items)) {
        // Asked before every entry, since the message sent in the previous round may have ended
        // the list or deleted the tree.
        if (MessageQueueStopped(self))
            return;
        const QString receiver = item.attribute(QStringLiteral("ACCEPT"));
        const int type = item.intAttribute(QStringLiteral("MESSAGETYPE"));
        const QString stored = item.attribute(QStringLiteral("MESSAGEPAR"));
        if (stored.isEmpty())
            continue;
        // The root and placeholders carry no record: the rest of the list is not sent.
        if (stored.contains(ParamMarker) && node < 1)
            return;
        // The record's values go in in one pass over the designer's parameter; an open-window
        // list goes as written with them beside it in Param, for the window to fill once split.
        const ReferenceLookup recordValue = [&record](const QString &name) -> std::optional<QString> {
            // This lookup gives a text for any name; the one for Param below answers with no value
            // when the record lacks the field.
            return CellText(record, name);
        };
        const FilledText parameter = FillMessageParameter(stored, type, recordValue);
        // A parameter that cannot be filled drops only its own entry; the loop goes on with the
        // next.
        if (!parameter.ok())
            continue;
        MessageArgs args;
        args.Target = receiver;
        args.Value = parameter.text;
        args.FromValues = parameter.fromValues;
        if (type == MT_OPEN_WINDOW)
            args.Param = StatementValues(stored, [&record](const QString &name) -> std::optional<QString> {
                // The flag tells a field that is present but empty from one the record does not
                // have.
                bool found = false;
                const QString value = CellText(record, name, &found);
                return found ? std::optional<QString>(value) : std::nullopt;
            }, nullptr);
        args.Sender = this;
        // The message type travels as wParam and the receiver's name in Target, for the parent to
        // route. The record may live on the stack because SendMessage() returns only after it has
        // been handled.
        SendMessage(parentWidget(), WM_SENDTOWND, WPARAM(type), LPARAM(&args));
    }
}

// Builds the menu with the command ids as action data. The caller deletes it, and null means that
// there is nothing to show.
QMenu *CTreeCtrlCh::BuildContextMenu()
{
    // A read-only tree adds, deletes and edits nothing: it offers no menu.
    if (ROnly || WindowReadOnly)
        return nullptr;
    auto *menu = new QMenu(this);
    QAction *add = menu->addAction(QStringLiteral("增加子节点"));
    add->setData(int(ID_DATATREE_ADD_CHILD));
    add->setEnabled(!NoAdd && !WindowNoAdd);
    QAction *remove = menu->addAction(QStringLiteral("删除节点"));
    remove->setData(int(ID_DATATREE_DELETE));
    remove->setEnabled(!NoDelete && !WindowNoDelete);
    QAction *edit = menu->addAction(QStringLiteral("编辑节点"));
    edit->setData(int(ID_DATATREE_EDIT));
    return menu;
}

void CTreeCtrlCh::contextMenuEvent(QContextMenuEvent *e)
{
    QMenu *menu = BuildContextMenu();
    if (!menu)
        return;
    QAction *chosen = platform::prompt().execMenu(menu, e->globalPos());
    // The id is read before the menu is deleted, as the action belongs to the menu; no choice or a
    // disabled action gives 0, which matches no command. The menu goes before the command runs,
    // because a command can open a window during which the tree, the menu's parent, is destroyed.
    const int command = chosen && chosen->isEnabled() ? chosen->data().toInt() : 0;
    delete menu;
    if (command == ID_DATATREE_ADD_CHILD)
        OnAddChild();
    else if (command == ID_DATATREE_DELETE)
        OnDeleteNode();
    else if (command == ID_DATATREE_EDIT)
        OnEditNode();
}

void CTreeCtrlCh::refuse(const QString &text)
{
    platform::prompt().messageBox(this, text, QStringLiteral("提示"), platform::MB_OK);
}

int CTreeCtrlCh::selectedNode() const
{
    return currentItem() ? NodeNumber(currentItem()) : -1;
}

// Tells whether an add or delete may go ahead. The order of the tests decides what the user sees:
// a barred tree stays silent, a refused right shows the caller's text, and a read-only tree shows
// the general one, so at most one message appears.
bool CTreeCtrlCh::mayWrite(bool refused, const QString &refusal)
{
    // A tree a right hid or disabled takes no road that changes its rows.
    if (BarredByRight(this))
        return false;
    if (refused) {
        refuse(refusal);
        return false;
    }
    // A read-only tree (its right, or its window opened read-only) adds and deletes nothing either.
    if (ROnly || WindowReadOnly) {
        refuse(ReadOnlyEditText());
        return false;
    }
    return true;
}

void CTreeCtrlCh::markReadOnly(CSendData &request) const
{
    // The flags may change while a dialog is open, after the command tested them, so they are read
    // again just before the request is sent.
    if (ROnly || WindowReadOnly)
        MarkFromReadOnlyWindow(request);
}

void CTreeCtrlCh::OnAddChild()
{
    if (!mayWrite(NoAdd || WindowNoAdd, QStringLiteral("您没有增加节点的权限！")))
        return;
    // A child is linked to its parent through the parent's AutoIDField value, so without that
    // field no row can be placed.
    if (DataListName.isEmpty() || AutoIDField.isEmpty()) {
        refuse(QStringLiteral("树结构的数据源或ID字段不能为空"));
        return;
    }
    QTreeWidgetItem *parentItem = currentItem();
    // Number 0 passes here, unlike in deleting and editing: the root may be given children.
    if (!parentItem || NodeNumber(parentItem) < 0 || !OpenWindow)
        return;
    QString result;
    QPointer<CTreeCtrlCh> self(this);
    // The tree can be destroyed while the window is open, so self is tested before any member is
    // touched again.
    if (OpenWindow(this, windowModelId(AddDlgName), &result) != platform::IDOK || !self)
        return;
    QList<DataReplyCell> values;
    if (!ReadChildValues(result, &values))
        return;
    const QString parentValue = NodeFieldValue(parentItem, AutoIDField);
    CSendData request;
    request.Command = REQ_ADD_RECORD;
    // Passing the parent's ID makes it the parent field of the new row, whatever the window
    // returned for that field.
    request.Contents = recordContents(values, &parentValue);
    request.TableName = DataListName;
    request.KeyField = KeyFields;
    request.CtrlName = Name;
    request.Param = WindowId;
    request.AutoField = AutoField;
    request.AutoRule = AutoFieldRegulation;
    QList<RecordRow> rows;
    if (!sendRecordRequest(request, &rows))
        return;
    QString text;
    // The node is built from the row in the reply rather than from the values entered, so it shows
    // what the service returned.
    QList<DataReplyCell> data =
        rows.isEmpty() ? QList<DataReplyCell>() : nodeDataFromCells(rows.first().cells, &text);
    // If the parent's level has not been read yet, its placeholder stays the first child, and the
    // next expansion replaces this node along with it by reading the whole level.
    addNode(parentItem, text, std::move(data));
}

// Writes the columns to be saved, in the order of m_Columns; values for other columns are ignored.
// Without stored it describes a new row: parentValue "7" puts the parent field first with 7, and
// the other fields follow. With stored it describes an edit: stored NAME=Box, SIZE=3 against
// values NAME=Box, SIZE=4 writes SIZE=4 alone.
QString CTreeCtrlCh::recordContents(const QList<DataReplyCell> &values, const QString *parentValue,
                                    const QList<DataReplyCell> *stored) const
{
    QString contents;
    QXmlStreamWriter writer(&contents);
    writer.writeStartElement(QStringLiteral("CONTENTS"));
    if (parentValue)
        writeKeyItem(writer, ParentIDField, *parentValue);
    for (const DataReplyColumn &column : m_Columns) {
        // The parent field was written before the loop; a second item for it could contradict the
        // first.
        if (parentValue && column.name == ParentIDField)
            continue;
        // The window's controls are bound to the columns by name in any case.
        const DataReplyCell *cell = FindCell(values, column.name, Qt::CaseInsensitive);
        if (!cell)
            continue;
        const QString &text = cell->text;
        // A new record leaves to the column's default what the user did not give.
        if (!stored && cell->untouched)
            continue;
        // An edit writes only what changed: an untouched field keeps what is stored, also
        // another user's change of it.
        bool had = false;
        // CellText() alone would make a column the record lacks look equal to an empty new text;
        // had keeps the two apart, so such a column is written.
        if (stored && CellText(*stored, column.name, &had, Qt::CaseInsensitive) == text && had)
            continue;
        writeKeyItem(writer, column.name, text);
    }
    writer.writeEndElement();
    return contents;
}

// Succeeds only when the service answers with Status 1 and its rows can be read; rows then holds
// the record as returned. The callers change the tree on success only.
bool CTreeCtrlCh::sendRecordRequest(CSendData &request, QList<RecordRow> *rows)
{
    markReadOnly(request);
    CGetData reply;
    if (!SendRequest(reply, request) || reply.Status != 1)
        return false;
    QList<DataReplyColumn> columns;
    return ReadRecordRows(reply.DataXml, &columns, rows);
}

void CTreeCtrlCh::OnDeleteNode()
{
    if (!mayWrite(NoDelete || WindowNoDelete, QStringLiteral("您没有删除节点的权限！")))
        return;
    QTreeWidgetItem *item = currentItem();
    if (!item || NodeNumber(item) < 0)
        return;
    // The root carries no record: its empty key list would delete nothing while the tree emptied.
    if (NodeNumber(item) == 0) {
        refuse(QStringLiteral("根节点不对应任何记录，不能删除"));
        return;
    }
    // The store deletes every node below it too: the question says so.
    if (platform::prompt().messageBox(this, QStringLiteral("您确实要删除当前节点及其下的所有子节点吗?"),
                                      QStringLiteral("提示"), platform::MB_YESNO)
        != platform::IDYES)
        return;
    CSendData request;
    request.Command = REQ_CASCADE_DELETE;
    request.TableName = DataListName;
    request.KeyField = KeyFields;
    const QList<DataReplyCell> *record = nodeRecord(item);
    request.KeyValue = NodeKeyValueList(record ? *record : QList<DataReplyCell>());
    // The cascade needs both columns: a row's AutoIDField value is what its children hold in
    // ParentIDField.
    request.Text6 = AutoIDField;
    request.Text7 = ParentIDField;
    // Without a key value the request would name no row, so it is stopped before it is sent.
    if (IsEmptyKeyList(request.KeyValue)) {
        refuse(QStringLiteral("节点没有主键值，不能删除"));
        return;
    }
    markReadOnly(request);
    CGetData reply;
    if (!SendRequest(reply, request) || reply.Status != 1)
        return;
    // Deleting the item takes its descendants out of the tree as well. Signals are on here, so
    // when Qt makes another node current, onSelectionChanged() runs for it.
    delete item;
}

// Sends the node's record to the edit window and saves the differences. It makes its own checks
// instead of calling mayWrite(), because editing has no separate right and its refusal has its own
// text.
void CTreeCtrlCh::OnEditNode()
{
    if (BarredByRight(this))
        return;
    if (ROnly || WindowReadOnly) {
        refuse(QStringLiteral("您没有修改节点的权限！"));
        return;
    }
    if (DataListName.isEmpty() || AutoIDField.isEmpty()) {
        refuse(QStringLiteral("树结构的数据源或主键字段不能为空"));
        return;
    }
    QTreeWidgetItem *item = currentItem();
    if (!item || NodeNumber(item) < 0 || !OpenWindow)
        return;
    if (NodeNumber(item) == 0) {
        refuse(QStringLiteral("根节点不对应任何记录，不能编辑"));
        return;
    }
    const QList<DataReplyCell> *kept = nodeRecord(item);
    // The copy serves twice: it fills the window, and afterwards it is the state the result is
    // compared with, even if the item's own record has changed meanwhile.
    const QList<DataReplyCell> data = kept ? *kept : QList<DataReplyCell>();
    const QString keys = NodeKeyValueList(data);
    if (IsEmptyKeyList(keys)) {
        refuse(QStringLiteral("节点没有主键值，不能编辑"));
        return;
    }
    QString record;
    const QList<DataReplyCell> &values = data;
    {
        // The writer keeps a pointer to record; its block ends before the window receives the same
        // string, which carries the values in and the result out.
        QXmlStreamWriter writer(&record);
        writer.writeStartElement(QStringLiteral("Contents"));
        WriteXmlTextElement(writer, QStringLiteral("LIST"), DataListName);
        WriteXmlTextElement(writer, QStringLiteral("KEY"), KeyFields);
        WriteXmlTextElement(writer, QStringLiteral("VALUE"), keys);
        for (const DataReplyCell &value : std::as_const(values)) {
            if (columnType(value.name) != -1)
                writeKeyItem(writer, value.name, value.text);
        }
        writer.writeEndElement();
    }
    QPointer<CTreeCtrlCh> self(this);
    if (OpenWindow(this, windowModelId(EditDlgName), &record) != platform::IDOK || !self)
        return;
    QList<DataReplyCell> result;
    if (!ReadChildValues(record, &result))
        return;
    CSendData request;
    request.Command = REQ_UPDATE_RECORD;
    // With the old record given, only changed columns are written. If there are none, the text
    // equals the empty document that the same method makes from no values, and the comparison
    // below ends the edit.
    request.Contents = recordContents(result, nullptr, &data);
    // Nothing changed: nothing to write.
    if (request.Contents == recordContents({}, nullptr))
        return;
    request.TableName = DataListName;
    request.KeyField = KeyFields;
    // These are the keys from before the edit, so the row is found even when a key column is among
    // the changes.
    request.KeyValue = keys;
    request.Param = WindowId;
    request.CtrlName = Name;
    QList<RecordRow> rows;
    if (!sendRecordRequest(request, &rows) || rows.isEmpty())
        return;
    // A reply without the name field leaves the node's text alone, while one with an empty name
    // clears it. The text from nodeDataFromCells() could not tell the two apart and is therefore
    // ignored.
    bool named = false;
    const QString text = rows.first().cell(NodeNameField, &named);
    QString unused;
    const QList<DataReplyCell> newData = nodeDataFromCells(rows.first().cells, &unused);
    if (named)
        item->setText(0, text);
    // The next edit compares with this record, so it has to follow what the service returned.
    if (QList<DataReplyCell> *record = nodeRecord(item))
        *record = newData;
}

void CTreeCtrlCh::RebuildTree(const QString &condition)
{
    // The counter is reset before the root is made, because OnDeleteNode() and OnEditNode()
    // recognise the root by its number 0.
    m_nNodeCounter = 0;
    LoadChildNodes(InsertRootNode(), condition);
}

bool CTreeCtrlCh::event(QEvent *e)
{
    // A message that the dispatcher takes ends here; everything else goes on to the tree widget.
    return DispatchControlMessage(this, e, &CTreeCtrlCh::onDataChange,
                                  &CTreeCtrlCh::onSocketReturn)
        || QTreeWidget::event(e);
}

LRESULT CTreeCtrlCh::onDataChange(int code, LPARAM lParam)
{
    MessageArgs *args = CommandArgs(lParam);
    // The rights command writes straight into the three flags, which BuildContextMenu() and
    // mayWrite() read at their next call; a menu already open is not changed.
    if (HandleCommonCommand(this, code) || HandleRightsCommand(code, &ROnly, &NoAdd, &NoDelete))
        return 1;
    switch (code) {
    case MT_REBUILD_TREE:
        // Without a record the condition is empty, and the first level is read by its parent ID as
        // usual.
        RebuildTree(args ? args->Value : QString());
        return 0;
    default:
        return 0;
    }
}

void CTreeCtrlCh::onSocketReturn(int, const CGetData *reply)
{
    // A reply with Status 0 is shown only when it brings a text; the others pass silently.
    if (reply && reply->Status == 0 && !reply->Message.isEmpty())
        platform::prompt().messageBox(this, reply->Message, QString(), platform::MB_OK);
}
