/*
 * Edits a tree of Word export settings held as XML. Each tree item carries in Qt::UserRole the
 * index of its record in m_items, and the root carries -1; m_nCurrent names the record shown in
 * the boxes. Typing only raises a flag, and the matching On...Edited method later stores the box
 * in the current record, so pending edits must be committed before m_nCurrent moves or the tree is
 * written. The field list is refilled by a query for the source's columns, and its marked rows are
 * folded back into the record's FIELD text. OnOK walks the tree, not the array, to write the
 * document.
 */
#include "report/COutWordPar.h"

#include "controls/CTreeCtr.h"
#include "data/CGetData.h"
#include "data/CSendData.h"
#include "data/RequestCode.h"
#include "data/RequestPath.h"
#include "foundation/ParamFilling.h"
#include "platform/Prompt.h"
#include "shell/OkCancelRow.h"
#include "shell/ResourceIcons.h"

#include <QCheckBox>
#include <QDomDocument>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace {

// Column 0 of a field row holds this text as its only record of being marked; OnFieldRowChanged
// and BuildFieldList compare against it, so display and test must use the same constant.
const QString kMarked = QStringLiteral("√");
const QString kGridText = QStringLiteral("Grid");
// The tree's pictures: a grid item and its selected form, and a grid item added by hand.
constexpr int kItemIcon = 280;
constexpr int kSelectedItemIcon = 281;
constexpr int kAddedItemIcon = 370;

QIcon itemIcon()
{
    QIcon icon;
    icon.addPixmap(ResourcePixmap(kItemIcon, 16), QIcon::Normal);
    icon.addPixmap(ResourcePixmap(kSelectedItemIcon, 16), QIcon::Selected);
    return icon;
}

// A null item gives -1, the same as the root, so current() returns null for both and the edit
// handlers store nothing.
int itemIndex(const QTreeWidgetItem *item)
{
    return item ? item->data(0, Qt::UserRole).toInt() : -1;
}

QLineEdit *lineEdit(QWidget *parent, const char *id)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(id));
    return edit;
}

// The COL texts of the FIELD element of a record-set reply document, in order.
QStringList replyColumns(const QString &xml)
{
    QStringList columns;
    QXmlStreamReader reader(xml);
    // Stops at the first FIELD element. If the XML is broken, the reader stops returning elements
    // and the columns read so far are returned.
    while (reader.readNextStartElement()) {
        // Going on without skipping makes the next readNextStartElement step into DATA's children.
        // Other elements are skipped whole, so a COL nested in one of them is not picked up.
        if (reader.name() == QLatin1String("DATA"))
            continue;
        if (reader.name() != QLatin1String("FIELD")) {
            reader.skipCurrentElement();
            continue;
        }
        while (reader.readNextStartElement()) {
            if (reader.name() == QLatin1String("COL"))
                columns.append(reader.readElementText());
            else
                reader.skipCurrentElement();
        }
        break;
    }
    return columns;
}

} // namespace

COutWordPar::COutWordPar(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("408"));
    setWindowTitle(QStringLiteral("OutWord参数设置"));

    m_pTree = new CTreeCtr(this);
    m_pTree->setObjectName(QStringLiteral("1069"));
    m_pMenu = new QMenu(this);
    m_pMenu->setObjectName(QStringLiteral("345"));
    // A null slot adds the entry with its id but leaves it unconnected, so choosing it runs no
    // method of this dialog.
    const auto addCommand = [this](int id, const QString &text, void (COutWordPar::*slot)()) {
        QAction *action = m_pMenu->addAction(text);
        action->setObjectName(QString::number(id));
        action->setData(id);
        if (slot)
            connect(action, &QAction::triggered, this, slot);
    };
    addCommand(ID_ADD_CHILD, QStringLiteral("增加子节点"), &COutWordPar::OnAddChild);
    addCommand(ID_DELETE_NODE, QStringLiteral("删除节点"), &COutWordPar::OnDeleteNode);
    addCommand(ID_EDIT_NODE, QStringLiteral("编辑节点"), nullptr); // nothing to edit in a Grid item
    m_pTree->m_pMenu = m_pMenu;

    m_pSource = lineEdit(this, "1010");
    m_pTemplate = lineEdit(this, "1011");
    m_pRelated = lineEdit(this, "1014");

    m_pFields = new QTreeWidget(this);
    m_pFields->setObjectName(QStringLiteral("1000"));
    m_pFields->setRootIsDecorated(false);
    m_pFields->setItemsExpandable(false);
    m_pFields->setUniformRowHeights(true);
    m_pFields->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_pFields->setSelectionMode(QAbstractItemView::SingleSelection);
    // Rows can't be edited in place: marks and bookmarks change through the boxes below, whose
    // handlers also rebuild FIELD.
    m_pFields->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_pFields->header()->setStretchLastSection(false);

    m_pMark = new QCheckBox(this);
    m_pMark->setObjectName(QStringLiteral("1017"));
    m_pField = lineEdit(this, "1019");
    // Read-only because its text is the key by which OnBookmarkEdited finds the row a bookmark
    // belongs to.
    m_pField->setReadOnly(true);
    m_pBookmark = lineEdit(this, "1020");

    auto *mode = new QGroupBox(QStringLiteral("导出方式"), this);
    // Both radio buttons have the group box as parent, which is what makes Qt treat them as
    // mutually exclusive.
    m_pFill = new QRadioButton(QStringLiteral("填充"), mode);
    m_pFill->setObjectName(QStringLiteral("1012"));
    m_pSplit = new QRadioButton(QStringLiteral("拆分"), mode);
    m_pSplit->setObjectName(QStringLiteral("1013"));
    auto *modeLayout = new QHBoxLayout(mode);
    modeLayout->addWidget(m_pFill);
    modeLayout->addWidget(m_pSplit);
    m_pFocus = new QCheckBox(QStringLiteral("导出焦点行"), this);
    m_pFocus->setObjectName(QStringLiteral("1016"));

    const OkCancelRow buttons = MakeOkCancelRow(this);

    auto *layout = new QGridLayout(this);
    // The tree spans rows 0 to 7, which is why the OK and Cancel row is placed in row 8.
    layout->addWidget(m_pTree, 0, 0, 8, 1);
    layout->addWidget(new QLabel(QStringLiteral("控件名称或SQL"), this), 0, 1);
    layout->addWidget(m_pSource, 0, 2, 1, 3);
    layout->addWidget(new QLabel(QStringLiteral("Dot模板"), this), 1, 1);
    layout->addWidget(m_pTemplate, 1, 2, 1, 3);
    layout->addWidget(new QLabel(QStringLiteral("主从关系"), this), 2, 1);
    layout->addWidget(m_pRelated, 2, 2, 1, 3);
    layout->addWidget(m_pFields, 3, 1, 1, 4);
    layout->addWidget(m_pMark, 4, 1, Qt::AlignRight);
    layout->addWidget(m_pField, 4, 2);
    layout->addWidget(m_pBookmark, 4, 3, 1, 2);
    layout->addWidget(mode, 5, 1, 1, 3);
    layout->addWidget(m_pFocus, 5, 4);
    layout->addLayout(buttons.layout, 8, 0, 1, 5);
    layout->setColumnStretch(0, 2);
    layout->setColumnStretch(2, 2);
    layout->setColumnStretch(3, 2);
    layout->setRowStretch(3, 1);
    resize(620, 400);

    // The previous item is ignored: m_nCurrent still names its record when the handler starts.
    connect(m_pTree, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem *item, QTreeWidgetItem *) { OnTreeSelChanging(item); });
    // textEdited comes from typing only, not from setText, so showing another record does not flag
    // its boxes as changed.
    connect(m_pSource, &QLineEdit::textEdited, this, [this] { m_bSourceChanged = true; });
    // editingFinished also comes when the box is left untouched; the flag then keeps
    // OnSourceEdited from sending another column query.
    connect(m_pSource, &QLineEdit::editingFinished, this, &COutWordPar::OnSourceEdited);
    connect(m_pTemplate, &QLineEdit::textEdited, this, [this] { m_bTemplateChanged = true; });
    connect(m_pTemplate, &QLineEdit::editingFinished, this, &COutWordPar::OnTemplateEdited);
    connect(m_pRelated, &QLineEdit::textEdited, this, [this] { m_bRelatedChanged = true; });
    connect(m_pRelated, &QLineEdit::editingFinished, this, &COutWordPar::OnRelatedEdited);
    connect(m_pBookmark, &QLineEdit::textEdited, this, [this] { m_bBookmarkChanged = true; });
    connect(m_pBookmark, &QLineEdit::editingFinished, this, &COutWordPar::OnBookmarkEdited);
    connect(m_pFields, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem *row, QTreeWidgetItem *) { OnFieldRowChanged(row); });
    connect(m_pMark, &QCheckBox::clicked, this, &COutWordPar::OnMarkClicked);
    // clicked, unlike toggled, is not emitted by setChecked, so filling the box in
    // OnTreeSelChanging does not write to a record.
    connect(m_pFocus, &QCheckBox::clicked, this, [this](bool checked) {
        if (WordGridItem *item = current())
            item->Focus = checked ? 1 : 0;
    });
    connect(m_pFill, &QRadioButton::clicked, this, [this] {
        if (WordGridItem *item = current(); item && m_pFill->isChecked())
            item->SPLIT = 0;
    });
    connect(m_pSplit, &QRadioButton::clicked, this, [this] {
        if (WordGridItem *item = current(); item && m_pSplit->isChecked())
            item->SPLIT = 1;
    });
    connect(buttons.ok, &QPushButton::clicked, this, &COutWordPar::OnOK);
}

// ParamText and Window must be set before this call, since OnInitDialog builds the tree from
// ParamText and later source lookups read Window.
int COutWordPar::DoModal()
{
    OnInitDialog();
    return platform::prompt().execDialog(this) == QDialog::Accepted ? platform::IDOK : platform::IDCANCEL;
}

void COutWordPar::OnInitDialog()
{
    m_pFields->setStyleSheet(QStringLiteral("QTreeView { background: rgb(247,247,255); color: rgb(0,0,255); }"
                                            "QTreeView::item { border-right: 1px solid #d0d0d8;"
                                            " border-bottom: 1px solid #d0d0d8; }"
                                            "QTreeView::item:selected { background: rgb(51,153,255); color: white; }"));
    m_pFields->setColumnCount(3);
    m_pFields->setHeaderLabels({QStringLiteral("勾选"), QStringLiteral("导出字段"), QStringLiteral("书签")});
    m_pFields->setColumnWidth(0, 20);
    m_pFields->setColumnWidth(1, 130);
    m_pFields->setColumnWidth(2, 130);

    // Records and tree are emptied together, because the indices in old items would point at the
    // wrong records after a reload.
    m_items.clear();
    m_nCurrent = -1;
    // Without the blocker, clearing and filling the tree could run OnTreeSelChanging while items
    // and records are out of step.
    const QSignalBlocker blocker(m_pTree);
    m_pTree->clear();
    auto *root = new QTreeWidgetItem(m_pTree, {QStringLiteral("Word")});
    root->setIcon(0, itemIcon());
    root->setData(0, Qt::UserRole, -1);
    QDomDocument document;
    // Empty or malformed text leaves just the root, to which grids can be added by hand.
    if (!ParamText.isEmpty() && document.setContent(ParamText))
        LoadGridItems(document.documentElement(), root);
    m_pTree->expandAll();
}

void COutWordPar::LoadGridItems(const QDomElement &parent, QTreeWidgetItem *parentItem)
{
    // Walks the elements depth first, so the index is taken before the children append theirs. A
    // grid A holding B, followed by a sibling C, gives A 0, B 1 and C 2. Missing attributes load
    // as empty text or 0.
    for (QDomElement grid = parent.firstChildElement(QStringLiteral("GRID")); !grid.isNull();
         grid = grid.nextSiblingElement(QStringLiteral("GRID"))) {
        WordGridItem item;
        item.CTRL = grid.attribute(QStringLiteral("CTRL"));
        item.DOT = grid.attribute(QStringLiteral("DOT"));
        item.FIELD = grid.attribute(QStringLiteral("FIELD"));
        item.Related = grid.attribute(QStringLiteral("Related"));
        // Older documents carry the focus flag as "FOCUS".
        item.Focus = (grid.hasAttribute(QStringLiteral("Focus")) ? grid.attribute(QStringLiteral("Focus"))
                                                                 : grid.attribute(QStringLiteral("FOCUS")))
                         .toInt();
        item.SPLIT = grid.attribute(QStringLiteral("SPLIT")).toInt();
        m_items.append(item);
        auto *treeItem = new QTreeWidgetItem(parentItem, {kGridText});
        treeItem->setIcon(0, itemIcon());
        treeItem->setData(0, Qt::UserRole, int(m_items.size() - 1));
        LoadGridItems(grid, treeItem);
    }
}

// The pointer leads into m_items and may dangle after an append, so fetch it anew for each use and
// do not keep it. Null means that no grid item is shown.
WordGridItem *COutWordPar::current()
{
    return m_nCurrent >= 0 && m_nCurrent < m_items.size() ? &m_items[m_nCurrent] : nullptr;
}

void COutWordPar::CommitPendingEdits()
{
    // The source goes first: a changed one relists the fields and clears the bookmark flag, so a
    // bookmark typed against the old list is not applied to the new one.
    OnSourceEdited();
    OnTemplateEdited();
    OnRelatedEdited();
    OnBookmarkEdited();
}

void COutWordPar::OnTreeSelChanging(QTreeWidgetItem *item)
{
    // Must run before m_nCurrent changes, or text typed for the old item would be stored in the
    // new one.
    CommitPendingEdits();
    m_nCurrent = itemIndex(item);
    const WordGridItem *shown = current();
    if (!shown)
        return;
    m_pSource->setText(shown->CTRL);
    m_pTemplate->setText(shown->DOT);
    m_pRelated->setText(shown->Related);
    m_pFocus->setChecked(shown->Focus != 0);
    (shown->SPLIT != 0 ? m_pSplit : m_pFill)->setChecked(true);
    // Has to come before the marking below: it replaces the rows and queries the columns that the
    // entries are matched against.
    ListSourceFields(shown->CTRL);

    // Each entry marks the first row of its field: "field" or "field:bookmark".
    for (const QString &entry : shown->FIELD.split(u';')) {
        // For "Name:bm1;Age" the first entry marks the row Name with bookmark bm1 and the second
        // marks Age with none. Only the first colon splits, so a bookmark may itself contain one.
        const qsizetype colon = entry.indexOf(u':');
        const QString field = colon > 0 ? entry.left(colon) : entry;
        const QString bookmark = colon > 0 ? entry.mid(colon + 1) : QString();
        for (int i = 0; i < m_pFields->topLevelItemCount(); ++i) {
            QTreeWidgetItem *row = m_pFields->topLevelItem(i);
            if (row->text(1) == field) {
                row->setText(0, kMarked);
                row->setText(2, bookmark);
                break;
            }
        }
    }
}

// Empties the list and the three boxes under it first, so an unknown source, an empty one or a
// failed request ends with no fields shown.
void COutWordPar::ListSourceFields(const QString &ctrl)
{
    {
        // Clearing the rows moves the current row; with signals on, OnFieldRowChanged would store
        // a pending bookmark and rebuild FIELD from a list being torn down.
        const QSignalBlocker blocker(m_pFields);
        m_pFields->clear();
    }
    m_pMark->setChecked(false);
    m_pField->clear();
    m_pBookmark->clear();
    // Any bookmark still pending belonged to a row that is now gone.
    m_bBookmarkChanged = false;

    const QString text = ctrl.trimmed();
    QString sql;
    // A space inside the trimmed text marks it as SQL: "SELECT A FROM T" has one at index 6 and is
    // used as it stands. "Grid1" has none and is looked up as a name, first the window's, then the
    // grids' in order, the first match winning.
    if (text.indexOf(u' ') > 0)
        sql = text;
    else if (!text.isEmpty() && text == Window.name)
        sql = Window.sql;
    else
        for (const DesignGrid &grid : std::as_const(Window.grids))
            if (grid.name == text) {
                sql = grid.sql;
                break;
            }
    if (sql.trimmed().isEmpty())
        return;

    // Only the column list is needed: one page of one record.
    CSendData request;
    request.Command = REQ_QUERY;
    request.Sql = FillParamDefaults(sql);
    request.PageSize = 1;
    request.PageIndex = 1;
    CGetData reply;
    if (!SendRequest(reply, request) || reply.Status != 1)
        return;
    const QSignalBlocker blocker(m_pFields);
    for (const QString &column : replyColumns(reply.DataXml))
        new QTreeWidgetItem(m_pFields, {QString(), column, QString()});
}

void COutWordPar::OnSourceEdited()
{
    // The flag is lowered before the work, so a second call, from focus loss and then from
    // CommitPendingEdits, does nothing.
    if (!m_bSourceChanged)
        return;
    m_bSourceChanged = false;
    ListSourceFields(m_pSource->text());
    if (WordGridItem *item = current())
        item->CTRL = m_pSource->text();
}

void COutWordPar::OnTemplateEdited()
{
    if (!m_bTemplateChanged)
        return;
    m_bTemplateChanged = false;
    if (WordGridItem *item = current())
        item->DOT = m_pTemplate->text();
}

void COutWordPar::OnRelatedEdited()
{
    if (!m_bRelatedChanged)
        return;
    m_bRelatedChanged = false;
    if (WordGridItem *item = current())
        item->Related = m_pRelated->text();
}

void COutWordPar::OnBookmarkEdited()
{
    if (!m_bBookmarkChanged)
        return;
    m_bBookmarkChanged = false;
    // The row is found by the name in m_pField, not as the current row: when called from
    // OnFieldRowChanged the list has already moved on, while m_pField still names the row that was
    // typed for. Among equal names the first row takes the bookmark.
    for (int i = 0; i < m_pFields->topLevelItemCount(); ++i) {
        QTreeWidgetItem *row = m_pFields->topLevelItem(i);
        if (row->text(1) == m_pField->text()) {
            row->setText(2, m_pBookmark->text());
            break;
        }
    }
    BuildFieldList();
}

void COutWordPar::OnFieldRowChanged(QTreeWidgetItem *row)
{
    // Stores the bookmark of the row being left, before the boxes are overwritten with the new
    // row.
    OnBookmarkEdited();
    if (!row)
        return;
    m_pMark->setChecked(row->text(0) == kMarked);
    m_pField->setText(row->text(1));
    m_pBookmark->setText(row->text(2));
}

void COutWordPar::OnMarkClicked()
{
    QTreeWidgetItem *row = m_pFields->currentItem();
    if (!row)
        return;
    row->setText(0, m_pMark->isChecked() ? kMarked : QString());
    BuildFieldList();
}

// Entries follow the order of the list, not the order in which rows were marked. With Name marked
// and bookmarked bm1, Age marked without a bookmark and City unmarked, the result is
// "Name:bm1;Age". A bookmark on an unmarked row stays in the list but is not written.
void COutWordPar::BuildFieldList()
{
    WordGridItem *item = current();
    if (!item)
        return;
    QStringList entries;
    for (int i = 0; i < m_pFields->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *row = m_pFields->topLevelItem(i);
        if (row->text(0) != kMarked)
            continue;
        entries.append(row->text(2).isEmpty() ? row->text(1) : row->text(1) + u':' + row->text(2));
    }
    item->FIELD = entries.join(u';');
}

void COutWordPar::OnAddChild()
{
    QTreeWidgetItem *selected = m_pTree->currentItem();
    if (!selected) {
        platform::prompt().messageBox(this, QStringLiteral("请选择节点"), QStringLiteral("提示"), platform::MB_OK);
        return;
    }
    // The record must be appended before its index is taken: with two records present, the new one
    // gets index 2. The new item goes under the selected one, so grids can nest to any depth.
    m_items.append(WordGridItem());
    auto *item = new QTreeWidgetItem(selected, {kGridText});
    item->setIcon(0, ResourceIcon(kAddedItemIcon));
    item->setData(0, Qt::UserRole, int(m_items.size() - 1));
    selected->setExpanded(true);
}

// Deleting an item also deletes its children. Removing their records would shift the later indices
// that other items hold, and the selection change caused by the deletion can still commit typing
// to the old record. The root can be deleted too; OnOK then writes a Word element without grids.
void COutWordPar::OnDeleteNode()
{
    QTreeWidgetItem *selected = m_pTree->currentItem();
    if (!selected) {
        platform::prompt().messageBox(this, QStringLiteral("请选择要删除的节点"), QStringLiteral("提示"),
                                      platform::MB_OK);
        return;
    }
    // The records stay in the array; nothing refers to them once their items are gone.
    delete selected;
}

// The children are written before the end element, which reproduces the tree's nesting in the
// document. Order and presence come from the tree, so records of deleted items are left out.
void COutWordPar::WriteGridItems(QXmlStreamWriter &writer, const QTreeWidgetItem *parentItem) const
{
    for (int i = 0; i < parentItem->childCount(); ++i) {
        const QTreeWidgetItem *child = parentItem->child(i);
        const int index = itemIndex(child);
        if (index < 0 || index >= m_items.size())
            continue;
        const WordGridItem &item = m_items.at(index);
        writer.writeStartElement(QStringLiteral("GRID"));
        writer.writeAttribute(QStringLiteral("FIELD"), item.FIELD);
        writer.writeAttribute(QStringLiteral("CTRL"), item.CTRL);
        writer.writeAttribute(QStringLiteral("DOT"), item.DOT);
        writer.writeAttribute(QStringLiteral("Related"), item.Related);
        writer.writeAttribute(QStringLiteral("SPLIT"), QString::number(item.SPLIT));
        writer.writeAttribute(QStringLiteral("Focus"), QString::number(item.Focus));
        WriteGridItems(writer, child);
        writer.writeEndElement();
    }
}

void COutWordPar::OnOK()
{
    // OK can arrive while a box still has the focus and its edit is not yet stored.
    CommitPendingEdits();
    QString text;
    QXmlStreamWriter writer(&text);
    // No writeStartDocument, so the text starts directly with the Word element and has no XML
    // declaration.
    writer.writeStartElement(QStringLiteral("Word"));
    // The root item, when it was not deleted: the top of the tree.
    for (int i = 0; i < m_pTree->topLevelItemCount(); ++i)
        if (itemIndex(m_pTree->topLevelItem(i)) == -1) {
            WriteGridItems(writer, m_pTree->topLevelItem(i));
            break;
        }
    writer.writeEndElement();
    ParamText = text;
    accept();
}

// Works on copies in the dialog, so a cancel leaves the caller's text untouched. parameter must
// not be null, as it is read before the dialog opens.
bool EditWordParameters(QWidget *parent, const NodeDesign &window, QString *parameter)
{
    COutWordPar dialog(parent);
    dialog.Window = window;
    dialog.ParamText = *parameter;
    if (dialog.DoModal() != platform::IDOK)
        return false;
    *parameter = dialog.ParamText;
    return true;
}
