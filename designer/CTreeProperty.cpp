/*
 * Edits a tree control's data binding, taking field names from the columns its SQL statement
 * yields. OnInitDialog loads the tree's members, asks for the columns and selects the stored
 * fields. When the SQL editor loses focus after a change, the event filter leads to OnSqlLeft,
 * which refills the field lists. OnOK checks the automatic numbering and then writes everything to
 * the tree. Throughout, a combo index of -1 means "keep the stored value", while the blank entry
 * is a real choice that clears it.
 */
#include "designer/CTreeProperty.h"

#include "controls/CTreeCtrlCh.h"
#include "designer/BehaviourEditors.h"
#include "designer/BehaviourListPanel.h"
#include "designer/CDlgView.h"
#include "designer/KeyFieldChain.h"
#include "designer/PropertyHelpers.h"
#include "foundation/BuiltIns.h"
#include "platform/Prompt.h"
#include "shell/ChildWindowCombo.h"
#include "shell/OkCancelRow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QComboBox *treeCombo(QWidget *parent, const char *id)
{
    auto *combo = new QComboBox(parent);
    combo->setObjectName(QString::fromLatin1(id));
    return combo;
}

// The sorted drop lists open with no selection; a stored text is chosen exact first.
void sortUnselected(QComboBox *combo)
{
    // Sorting moves whole items, so a column type kept as item data stays with its column name.
    // The index is reset last because filling the list has already selected an item.
    combo->model()->sort(0);
    combo->setCurrentIndex(-1);
}

} // namespace

CTreeProperty::CTreeProperty(CTreeCtrlCh *tree, CDlgView *view, QWidget *parent)
    : QDialog(parent), m_pTree(tree), m_pView(view)
{
    setObjectName(QStringLiteral("348"));
    setWindowTitle(QStringLiteral("树形结构属性"));
    auto line = [this](const char *id) {
        auto *edit = new QLineEdit(this);
        edit->setObjectName(QString::fromLatin1(id));
        return edit;
    };
    m_pName = line("name");
    m_pRootName = line("rootName");
    m_pTable = line("table");
    m_pHidden = new QCheckBox(QStringLiteral("控件隐藏"), this);
    m_pHidden->setObjectName(QStringLiteral("hidden"));
    m_pSql = new QPlainTextEdit(this);
    m_pSql->setObjectName(QStringLiteral("sql"));
    // The editor has no signal for losing focus, so its events are watched through eventFilter.
    m_pSql->installEventFilter(this);
    // Setting the text from code raises this signal as well, which is why OnInitDialog clears the
    // flag as its last step.
    connect(m_pSql, &QPlainTextEdit::textChanged, this, [this] { m_bSqlChanged = true; });
    m_pAddDialog = treeCombo(this, "addDialog");
    m_pEditDialog = treeCombo(this, "editDialog");
    const char *keyIds[4] = {"key1", "key2", "key3", "key4"};
    for (int i = 0; i < 4; ++i)
        m_pKeys[i] = treeCombo(this, keyIds[i]);
    m_pIdField = treeCombo(this, "idField");
    m_pParentIdField = treeCombo(this, "parentIdField");
    m_pNodeNameField = treeCombo(this, "nodeNameField");
    m_pAutoField = treeCombo(this, "autoField");
    m_pAutoRule = new QPlainTextEdit(this);
    m_pAutoRule->setObjectName(QStringLiteral("autoRule"));
    m_pMessages = new BehaviourListPanel(
        BehaviourKind::MsgQueue, QStringLiteral("messages"),
        {QStringLiteral("addMessage"), QStringLiteral("增加消息")},
        {QStringLiteral("editMessage"), QStringLiteral("编辑消息")},
        {QStringLiteral("deleteMessage"), QStringLiteral("删除消息")}, this);
    AttachEntryEditor(m_pMessages, view);

    auto *top = new QFormLayout;
    top->addRow(QStringLiteral("控件名称:"), m_pName);
    top->addRow(QStringLiteral("根节点名称:"), m_pRootName);
    top->addRow(QString(), m_pHidden);
    auto *sourceBox = new QGroupBox(QStringLiteral("数据源"), this);
    auto *sourceLayout = new QVBoxLayout(sourceBox);
    sourceLayout->addWidget(m_pSql);
    auto *fields = new QGridLayout;
    const struct {
        const char *label;
        QWidget *field;
    } rows[] = {{"数据源表:", m_pTable},         {"增加对话框:", m_pAddDialog},
                {"编辑对话框:", m_pEditDialog},  {"第一主键", m_pKeys[0]},
                {"第二主键", m_pKeys[1]},        {"第三主键", m_pKeys[2]},
                {"第四主键", m_pKeys[3]},        {"ID字段:", m_pIdField},
                {"父ID字段:", m_pParentIdField}, {"节点名字段:", m_pNodeNameField}};
    int n = 0;
    for (const auto &row : rows) {
        // Two label and field pairs share each grid row, labels in columns 0 and 2, fields in 1
        // and 3. The fourth entry has n = 3, so its label lands in row 1, column 2 and its field
        // in column 3.
        fields->addWidget(new QLabel(QString::fromUtf8(row.label), this), n / 2, (n % 2) * 2);
        fields->addWidget(row.field, n / 2, (n % 2) * 2 + 1);
        ++n;
    }
    sourceLayout->addLayout(fields);
    auto *autoBox = new QGroupBox(QStringLiteral("自动编号字段"), this);
    auto *autoLayout = new QVBoxLayout(autoBox);
    autoLayout->addWidget(m_pAutoField);
    autoLayout->addWidget(m_pAutoRule);
    auto *messagesBox = new QGroupBox(QStringLiteral("点击节点时发送的消息"), this);
    auto *messagesLayout = new QVBoxLayout(messagesBox);
    messagesLayout->addWidget(m_pMessages);
    const OkCancelRow buttons = MakeOkCancelRow(this);
    connect(buttons.ok, &QPushButton::clicked, this, &CTreeProperty::OnOK);
    auto *left = new QVBoxLayout;
    left->addLayout(top);
    left->addWidget(sourceBox);
    auto *right = new QVBoxLayout;
    right->addWidget(autoBox);
    right->addWidget(messagesBox);
    auto *columns = new QHBoxLayout;
    columns->addLayout(left);
    columns->addLayout(right);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(columns);
    layout->addLayout(buttons.layout);
}

// Returns false without opening anything when the control is null or not a tree; otherwise true
// tells the caller that OnOK has written the tree.
bool CTreeProperty::Run(QWidget *control, CDlgView *view)
{
    auto *tree = qobject_cast<CTreeCtrlCh *>(control);
    if (!tree)
        return false;
    CTreeProperty dialog(tree, view, view);
    return dialog.DoModal() == 1;
}

int CTreeProperty::DoModal()
{
    OnInitDialog();
    return platform::prompt().execDialog(this) == QDialog::Accepted ? 1 : 0;
}

// The order matters: the SQL text must be in its editor before fillFieldLists reads it, and each
// list must be filled before a stored text can be selected in it.
void CTreeProperty::OnInitDialog()
{
    m_pName->setText(m_pTree->Name);
    m_pTable->setText(m_pTree->DataListName);
    m_pRootName->setText(m_pTree->RootNodeName);
    m_pSql->setPlainText(m_pTree->DataCommand);

    // Without a view there is no designed window, and -1 stands in for its node.
    const int nodeId = m_pView ? m_pView->NodeId : -1;
    for (QComboBox *windows : {m_pAddDialog, m_pEditDialog}) {
        FillChildWindowCombo(windows, nodeId);
        sortUnselected(windows);
    }
    SelectComboText(m_pAddDialog, m_pTree->AddDlgName);
    SelectComboText(m_pEditDialog, m_pTree->EditDlgName);

    fillFieldLists();
    selectStoredFields();
    m_pAutoRule->setPlainText(m_pTree->AutoFieldRegulation);
    SelectComboText(m_pAutoField, m_pTree->AutoField);
    m_pHidden->setChecked(m_pTree->Hidden != 0);
    m_pMessages->Load(m_pTree->MessageQueue);
    m_bSqlChanged = false;
}

void CTreeProperty::fillFieldLists()
{
    QComboBox *lists[] = {m_pIdField, m_pParentIdField, m_pNodeNameField, m_pAutoField,
                          m_pKeys[0],  m_pKeys[1],        m_pKeys[2],       m_pKeys[3]};
    for (QComboBox *list : lists) {
        // Every list gets a blank entry besides the columns, so a field once stored can be cleared
        // again. When no columns come back, the blank is all there is.
        list->clear();
        list->addItem(QString());
    }
    QList<DataReplyColumn> columns;
    // The condition 1=2 is false for every row, so where the placeholder takes effect the query
    // describes its columns without fetching data. The result is remembered because OnOK rewrites
    // the keys only when the columns are known.
    m_bColumnsKnown = QueryStatementColumns(
        ExpandFilterMacros(m_pSql->toPlainText(), QStringLiteral("1=2")), &columns);
    for (const DataReplyColumn &column : std::as_const(columns)) {
        // The two ID lists also carry the column type as item data, which OnOK stores beside the
        // name; the other lists need the name alone.
        m_pIdField->addItem(column.name, column.type);
        m_pParentIdField->addItem(column.name, column.type);
        for (QComboBox *list : {m_pNodeNameField, m_pAutoField, m_pKeys[0], m_pKeys[1],
                                m_pKeys[2], m_pKeys[3]})
            list->addItem(column.name);
    }
    for (QComboBox *list : lists)
        sortUnselected(list);
}

void CTreeProperty::selectStoredFields()
{
    SelectComboText(m_pIdField, m_pTree->AutoIDField);
    SelectComboText(m_pParentIdField, m_pTree->ParentIDField);
    SelectComboText(m_pNodeNameField, m_pTree->NodeNameField);
    // The stored keys are one string joined by semicolons, in the order of the four lists. "a;b"
    // selects a in the first and b in the second, leaving the other two unselected; parts beyond
    // the fourth are ignored.
    const QStringList parts = m_pTree->KeyFields.split(QLatin1Char(';'));
    for (int i = 0; i < 4 && i < parts.size(); ++i)
        SelectComboText(m_pKeys[i], parts[i]);
}

bool CTreeProperty::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_pSql && event->type() == QEvent::FocusOut)
        OnSqlLeft();
    // The event is passed on, so the editor still does its own focus handling.
    return QDialog::eventFilter(watched, event);
}

void CTreeProperty::OnSqlLeft()
{
    // Merely passing through the editor costs no query and leaves the current selections alone.
    if (!m_bSqlChanged)
        return;
    fillFieldLists();
    // The selections come from the tree, not from the lists as they stood, so choices made in
    // these fields but not yet confirmed with OK are replaced.
    selectStoredFields();
    m_bSqlChanged = false;
}

void CTreeProperty::OnOK()
{
    // A numbering rule is demanded only when a real field is chosen; the blank entry and no
    // selection both pass. The check comes before the first assignment, so a refusal leaves the
    // tree unchanged.
    if (m_pAutoField->currentIndex() >= 0 && !m_pAutoField->currentText().isEmpty()
        && m_pAutoRule->toPlainText().isEmpty()) {
        platform::prompt().messageBox(this, QStringLiteral("您设置了自动编号字段,但未设置编号规则"),
                                      QString(), platform::MB_OK);
        return;
    }
    // With nothing selected the stored field survives, even if it is not among the listed columns;
    // with the blank entry selected the index is 0 or more and an empty name is written.
    if (m_pAutoField->currentIndex() >= 0)
        m_pTree->AutoField = m_pAutoField->currentText();
    m_pTree->AutoFieldRegulation = m_pAutoRule->toPlainText();
    m_pTree->Name = m_pName->text();
    m_pTree->DataListName = m_pTable->text();
    m_pTree->RootNodeName = m_pRootName->text();
    m_pTree->DataCommand = m_pSql->toPlainText();
    m_pTree->Hidden = m_pHidden->isChecked() ? 1 : 0;
    if (m_pAddDialog->currentIndex() >= 0)
        m_pTree->AddDlgName = m_pAddDialog->currentText();
    if (m_pEditDialog->currentIndex() >= 0)
        m_pTree->EditDlgName = m_pEditDialog->currentText();
    if (m_pNodeNameField->currentIndex() >= 0)
        m_pTree->NodeNameField = m_pNodeNameField->currentText();
    if (m_pIdField->currentIndex() >= 0) {
        m_pTree->AutoIDField = m_pIdField->currentText();
        // Name and type are written together so they cannot drift apart. The blank entry has no
        // item data, so choosing it stores an empty name and type 0.
        m_pTree->AutoIDFieldType = m_pIdField->currentData().toInt();
    }
    if (m_pParentIdField->currentIndex() >= 0) {
        m_pTree->ParentIDField = m_pParentIdField->currentText();
        m_pTree->ParentIDFieldType = m_pParentIdField->currentData().toInt();
    }
    // Keys can only be chosen from known columns: without them the stored keys stay.
    if (m_bColumnsKnown)
        m_pTree->KeyFields = KeyFieldChain(m_pKeys);
    m_pTree->MessageQueue = m_pMessages->Text();
    accept();
}
