/*
 * Edits a nested set of conditions as a tree and keeps the resulting SQL text in view.
 * OnInitDialog reads FieldList into the field combo and the type table, and DataRight into tree
 * items. Each item carries an integer key that finds its condition in m_conditions, while the
 * nesting exists only in the tree widget. nodesOf joins the two again for both the displayed
 * statement and the text written by OnOK, so a dragged item needs no other bookkeeping. The three
 * input strings must be set before DoModal.
 */
#include "admin/CDataPower.h"

#include "admin/AdminRequests.h"
#include "controls/CTreeCtr.h"
#include "platform/Prompt.h"
#include "shell/OkCancelRow.h"
#include "shell/ResourceIcons.h"

#include <QComboBox>
#include <QDomDocument>
#include <QDomElement>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Binary and long-text columns take no condition.
bool fieldTakesCondition(int adoType)
{
    return adoType != 128 && adoType != 201 && adoType != 203 && adoType != 204 && adoType != 205;
}

// Item data slot holding the key into m_conditions. The root carries 0, which no condition can
// have because addItem increments the counter before using it.
constexpr int kConditionKeyRole = Qt::UserRole;

} // namespace

CDataPower::CDataPower(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("456"));
    setWindowTitle(QStringLiteral("数据权限设置"));
    auto *treeBox = new QGroupBox(QStringLiteral("条件集合树"), this);
    m_pTree = new CTreeCtr(treeBox);
    m_pTree->setObjectName(QStringLiteral("1069"));
    (new QVBoxLayout(treeBox))->addWidget(m_pTree);

    auto *single = new QGroupBox(QStringLiteral("单个条件组成"), this);
    auto *grid = new QGridLayout(single);
    m_pField = new QComboBox(single);
    m_pField->setObjectName(QStringLiteral("1002"));
    m_pSymbol = new QComboBox(single);
    m_pSymbol->setObjectName(QStringLiteral("1003"));
    m_pValue = new QComboBox(single);
    m_pValue->setObjectName(QStringLiteral("1024"));
    // Editable, so any text can be typed; the two entries are suggestions, and index -1 starts the
    // box empty.
    m_pValue->setEditable(true);
    m_pValue->addItems({QStringLiteral("UserName()"), QStringLiteral("GroupName()")});
    m_pValue->setCurrentIndex(-1);
    grid->addWidget(new QLabel(QStringLiteral("字段"), single), 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("比较符"), single), 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("条件值"), single), 0, 2);
    grid->addWidget(m_pField, 1, 0);
    grid->addWidget(m_pSymbol, 1, 1);
    grid->addWidget(m_pValue, 1, 2);

    auto *statement = new QGroupBox(QStringLiteral("最终权限控制语句"), this);
    m_pStatement = new QPlainTextEdit(statement);
    m_pStatement->setObjectName(QStringLiteral("1011"));
    m_pStatement->setReadOnly(true);
    (new QVBoxLayout(statement))->addWidget(m_pStatement);

    const OkCancelRow buttons = MakeOkCancelRow(this);
    buttons.ok->setDefault(true);
    connect(buttons.ok, &QPushButton::clicked, this, &CDataPower::OnOK);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(treeBox, 3);
    layout->addWidget(single);
    layout->addWidget(statement, 1);
    layout->addLayout(buttons.layout);
    resize(DialogUnits(0, 0, 297, 280).size());

    m_pMenu = new QMenu(this);
    m_pMenu->setObjectName(QStringLiteral("457"));
    m_pMenu->addAction(QStringLiteral("插入条件"), this, &CDataPower::OnInsertCondition);
    m_pMenu->addAction(QStringLiteral("删除条件"), this, &CDataPower::OnDeleteCondition);
    connect(m_pField, &QComboBox::currentIndexChanged, this, &CDataPower::OnFieldChange);
    connect(m_pTree, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem *current, QTreeWidgetItem *) { OnTreeSelChange(current); });
    // A drop rearranges the tree; the statement follows.
    connect(m_pTree->model(), &QAbstractItemModel::rowsInserted, this, &CDataPower::showCondition);
    // A drop changes the model in more than one step, so listening to both signals lets the last
    // of them see the finished tree. They also fire while items are being added or deleted by
    // code.
    connect(m_pTree->model(), &QAbstractItemModel::rowsRemoved, this, &CDataPower::showCondition);
}

int CDataPower::DoModal()
{
    OnInitDialog();
    return platform::prompt().execDialog(this) == QDialog::Accepted ? 1 : 0;
}

// Rebuilds everything from the input strings, so the dialog can be opened repeatedly.
void CDataPower::OnInitDialog()
{
    m_pTree->clear();
    m_pTree->m_pMenu = m_pMenu;
    m_conditions.clear();
    // The counter may restart only because the tree and the condition table have just been
    // emptied; otherwise a new key could meet an old entry.
    m_nLastKey = 0;
    auto *root = new QTreeWidgetItem(m_pTree, {CtrlName});
    root->setIcon(0, ResourceIcon(280));
    root->setData(0, kConditionKeyRole, 0);
    m_fieldTypes.clear();
    m_pField->clear();
    QDomDocument fields;
    // An empty or malformed FieldList leaves the combo without fields, and then no condition can
    // be inserted.
    if (!FieldList.isEmpty() && fields.setContent(FieldList))
        for (QDomElement e = fields.documentElement().firstChildElement(QStringLiteral("ITEM")); !e.isNull();
             e = e.nextSiblingElement(QStringLiteral("ITEM"))) {
            const int type = e.attribute(QStringLiteral("TYPE")).toInt();
            // The type is recorded even for a field that is not offered, because the whole table
            // goes to ComposeDataRight. For example, a column of type 203 enters m_fieldTypes but
            // not the combo.
            m_fieldTypes.insert(e.text(), type);
            if (fieldTakesCondition(type))
                m_pField->addItem(e.text(), type);
        }
    // Adding the first entry makes a combo select it; this undoes that so the user has to choose a
    // field.
    m_pField->setCurrentIndex(-1);
    QList<DataRightNode> nodes;
    // When the text is empty or cannot be read, the tree starts with its root alone.
    if (!DataRight.isEmpty() && ReadDataRight(DataRight, &nodes))
        loadConditions(nodes, root);
    root->setExpanded(true);
    showCondition();
}

// Creates the item, gives it the next key and files its condition under that key. Field Dept,
// symbol = and value A show as Dept=A; a node without a condition gets a key but no table entry,
// which is how nodesOf recognises it.
QTreeWidgetItem *CDataPower::addItem(QTreeWidgetItem *parent, const DataRightNode &node)
{
    // Constructing the item under its parent already emits rowsInserted, before the key is set.
    // The statement computed at that moment lacks the condition, so callers must run showCondition
    // again once the item is complete.
    auto *item = new QTreeWidgetItem(parent, {node.hasCondition ? node.Field + node.Symbol + node.Value
                                                                 : QStringLiteral("空条件")});
    item->setIcon(0, ResourceIcon(280));
    item->setData(0, kConditionKeyRole, ++m_nLastKey);
    if (node.hasCondition) {
        DataRightNode condition = node;
        // The tree holds the nesting, so a second copy of the children here would go stale after a
        // drag or a deletion.
        condition.Children.clear();
        m_conditions.insert(m_nLastKey, condition);
    }
    return item;
}

// Walks depth first, creating each item before its children because they need it as their parent.
// Siblings keep their order.
void CDataPower::loadConditions(const QList<DataRightNode> &nodes, QTreeWidgetItem *parent)
{
    for (const DataRightNode &node : nodes) {
        QTreeWidgetItem *item = addItem(parent, node);
        loadConditions(node.Children, item);
        item->setExpanded(true);
    }
}

void CDataPower::OnFieldChange()
{
    // Index -1 means that no field is chosen. The old comparisons may stay listed, since
    // OnInsertCondition checks the field first and choosing a field rebuilds the list.
    if (m_pField->currentIndex() < 0)
        return;
    m_pSymbol->clear();
    m_pSymbol->addItems(ComparisonsForType(m_pField->currentData().toInt()));
    m_pSymbol->setCurrentIndex(-1);
}

// Adds the condition as a child of the selected item, which may be the root. Selection, field,
// symbol and value are checked in that order, and the first failure shows a message and changes
// nothing.
void CDataPower::OnInsertCondition()
{
    QTreeWidgetItem *selected = m_pTree->currentItem();
    if (!selected) {
        platform::prompt().messageBox(this, QStringLiteral("请选择节点"), QString(), platform::MB_OK);
        return;
    }
    const auto notice = [this](const QString &text, const QString &caption) {
        platform::prompt().messageBox(this, text, caption, platform::MB_OK);
    };
    if (m_pField->currentIndex() < 0)
        return notice(QStringLiteral("请选择字段"), QStringLiteral("提示"));
    if (m_pSymbol->currentIndex() < 0)
        return notice(QStringLiteral("请选择比较符"), QStringLiteral("提示"));
    DataRightNode node;
    node.Field = m_pField->currentText();
    node.Symbol = m_pSymbol->currentText();
    node.Value = m_pValue->currentText();
    const QString problem = CheckConditionValue(m_pField->currentData().toInt(), node.Symbol, node.Value);
    if (!problem.isEmpty())
        return notice(problem, QStringLiteral("警告"));
    // A comparison starting with " is " is complete in itself, so text left in the value box must
    // not be appended to it.
    if (node.Symbol.startsWith(QLatin1String(" is ")))
        node.Value.clear();
    addItem(selected, node);
    selected->setExpanded(true);
    showCondition();
}

void CDataPower::OnDeleteCondition()
{
    QTreeWidgetItem *selected = m_pTree->currentItem();
    if (!selected) {
        platform::prompt().messageBox(this, QStringLiteral("请选择节点"), QString(), platform::MB_OK);
        return;
    }
    if (!selected->parent()) {
        platform::prompt().messageBox(this, QStringLiteral("不能删除根节点"), QString(), platform::MB_OK);
        return;
    }
    if (platform::prompt().messageBox(this, QStringLiteral("确实要删除当前节点吗？"), QString(),
                                      platform::MB_OKCANCEL)
        != platform::IDOK)
        return;
    // Deleting an item also deletes its children and takes it out of the tree. Their entries stay
    // in m_conditions but are not found again, because lookups start from items in the tree and
    // keys are not reused during an opening.
    delete selected;
    showCondition();
}

// Selecting the root empties the three input boxes; selecting a condition, or having no current
// item, leaves them alone.
void CDataPower::OnTreeSelChange(QTreeWidgetItem *item)
{
    if (!item || item->parent())
        return;
    m_pField->setCurrentIndex(-1);
    m_pSymbol->setCurrentIndex(-1);
    m_pValue->setCurrentText(QString());
}

// The reverse of loadConditions: reads the children of one item, in display order, into nodes. A
// null parent gives an empty list, which covers a tree without a root.
QList<DataRightNode> CDataPower::nodesOf(QTreeWidgetItem *parent) const
{
    QList<DataRightNode> nodes;
    for (int i = 0; parent && i < parent->childCount(); ++i) {
        QTreeWidgetItem *item = parent->child(i);
        const auto found = m_conditions.constFind(item->data(0, kConditionKeyRole).toInt());
        // A key without an entry yields a node that only groups its children.
        DataRightNode node = found != m_conditions.constEnd() ? *found : DataRightNode{false, {}, {}, {}, {}};
        node.Children = nodesOf(item);
        nodes.append(node);
    }
    return nodes;
}

QString CDataPower::ConditionText() const
{
    return ComposeDataRight(nodesOf(m_pTree->topLevelItem(0)), m_fieldTypes);
}

void CDataPower::showCondition()
{
    m_pStatement->setPlainText(ConditionText());
}

void CDataPower::OnOK()
{
    // The input text is replaced here and nowhere else in the dialog, so cancelling leaves
    // DataRight as the caller set it.
    DataRight = WriteDataRight(nodesOf(m_pTree->topLevelItem(0)));
    accept();
}
