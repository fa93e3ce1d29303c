/*
 * Edits a CSelfListCtrl through a modal dialog and turns its column table into XML text. Run
 * checks the control's type, DoModal fills the fields from the control, and OnOK writes the name,
 * restrictions and messages back. The column handlers take another path: they change the control's
 * Columns at once, bring the list widget into step and finish in columnsChanged, which rebuilds
 * ColumnDoc and flags the view. Row n of the list widget stands for Columns[n], so the two must
 * change together.
 */
#include "designer/CListCtrlProperty.h"

#include "designer/BehaviourEditors.h"
#include "designer/BehaviourListPanel.h"
#include "designer/CDlgView.h"
#include "designer/CSelfColSet.h"
#include "platform/Prompt.h"
#include "shell/OkCancelRow.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <QXmlStreamWriter>

// Goes through the stream writer so that special characters in attribute values are escaped: a
// field text of A&B still gives well-formed XML. The text has no XML declaration, since no
// document start is written. A column of width 80 and type 0 gets FieldWidth "80" and ColType "0";
// an empty SelStr is still written as an empty attribute.
QString SelfListColumnDocument(const QList<SelfListColumn> &columns)
{
    QString text;
    QXmlStreamWriter w(&text);
    w.writeStartElement(QStringLiteral("Data"));
    for (const SelfListColumn &column : columns) {
        w.writeStartElement(QStringLiteral("COL"));
        w.writeAttribute(QStringLiteral("FieldText"), column.FieldText);
        w.writeAttribute(QStringLiteral("FieldWidth"), QString::number(column.FieldWidth));
        w.writeAttribute(QStringLiteral("ColType"), QString::number(column.ColType));
        w.writeAttribute(QStringLiteral("SelStr"), column.SelStr);
        w.writeEndElement();
    }
    w.writeEndElement();
    return text;
}

CListCtrlProperty::CListCtrlProperty(CSelfListCtrl *list, CDlgView *view, QWidget *parent)
    : QDialog(parent), m_pListCtrl(list), m_pView(view)
{
    setObjectName(QStringLiteral("351"));
    setWindowTitle(QStringLiteral("采集表格属性设置"));
    m_pName = new QLineEdit(this);
    m_pName->setObjectName(QStringLiteral("name"));
    m_pFields = new QListWidget(this);
    m_pFields->setObjectName(QStringLiteral("fields"));
    auto button = [this](const char *id, const char *label, void (CListCtrlProperty::*slot)()) {
        auto *b = new QPushButton(QString::fromUtf8(label), this);
        b->setObjectName(QString::fromLatin1(id));
        // Push buttons inside a QDialog are auto-default unless told otherwise, so without this
        // Enter in the name field could press a column button.
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, slot);
        return b;
    };
    auto check = [this](const char *id, const char *label) {
        auto *box = new QCheckBox(QString::fromUtf8(label), this);
        box->setObjectName(QString::fromLatin1(id));
        return box;
    };
    m_pReadOnly = check("readOnly", "内容只读");
    m_pNoAdd = check("noAdd", "禁止增加");
    m_pNoDelete = check("noDelete", "禁止删除");
    m_pMessages = new BehaviourListPanel(
        BehaviourKind::MsgQueue, QStringLiteral("messages"),
        {QStringLiteral("addMessage"), QStringLiteral("增加")},
        {QStringLiteral("editMessage"), QStringLiteral("编辑")},
        {QStringLiteral("deleteMessage"), QStringLiteral("删除")}, this);
    AttachEntryEditor(m_pMessages, view);

    auto *nameRow = new QHBoxLayout;
    nameRow->addWidget(new QLabel(QStringLiteral("控件名称:"), this));
    nameRow->addWidget(m_pName);
    auto *fieldsBox = new QGroupBox(QStringLiteral("字段列表"), this);
    auto *fieldsLayout = new QVBoxLayout(fieldsBox);
    fieldsLayout->addWidget(m_pFields);
    auto *columnButtons = new QHBoxLayout;
    columnButtons->addWidget(button("addColumn", "增加列", &CListCtrlProperty::OnAddColumn));
    columnButtons->addWidget(button("editColumn", "修改列", &CListCtrlProperty::OnEditColumn));
    columnButtons->addWidget(button("deleteColumn", "删除列", &CListCtrlProperty::OnDeleteColumn));
    fieldsLayout->addLayout(columnButtons);
    auto *checks = new QVBoxLayout;
    checks->addWidget(m_pReadOnly);
    checks->addWidget(m_pNoAdd);
    checks->addWidget(m_pNoDelete);
    checks->addStretch();
    auto *upper = new QHBoxLayout;
    upper->addWidget(fieldsBox, 1);
    upper->addLayout(checks);
    auto *messagesBox = new QGroupBox(QStringLiteral("行选择改变时发送消息"), this);
    auto *messagesLayout = new QVBoxLayout(messagesBox);
    messagesLayout->addWidget(m_pMessages);
    const OkCancelRow buttons = MakeOkCancelRow(this);
    connect(buttons.ok, &QPushButton::clicked, this, &CListCtrlProperty::OnOK);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(nameRow);
    layout->addLayout(upper);
    layout->addWidget(messagesBox);
    layout->addLayout(buttons.layout);
}

// Returns false without opening anything when the control is null or of another class, because
// qobject_cast then gives null. The view serves both as the dialog's parent and as the design to
// flag.
bool CListCtrlProperty::Run(QWidget *control, CDlgView *view)
{
    auto *list = qobject_cast<CSelfListCtrl *>(control);
    if (!list)
        return false;
    CListCtrlProperty dialog(list, view, view);
    return dialog.DoModal() == 1;
}

int CListCtrlProperty::DoModal()
{
    OnInitDialog();
    return platform::prompt().execDialog(this) == QDialog::Accepted ? 1 : 0;
}

// Reads through m_pListCtrl without a null test, so the dialog must be built on an existing list;
// Run ensures this.
void CListCtrlProperty::OnInitDialog()
{
    m_pName->setText(m_pListCtrl->Name);
    m_pReadOnly->setChecked(m_pListCtrl->ROnly != 0);
    m_pNoAdd->setChecked(m_pListCtrl->NoAdd != 0);
    m_pNoDelete->setChecked(m_pListCtrl->NoDelete != 0);
    listColumns();
    m_pMessages->Load(m_pListCtrl->MessageQueue);
}

void CListCtrlProperty::listColumns()
{
    // Clearing first avoids doubled rows, but it also drops the current row, so the former
    // selection is gone after an edit or a deletion.
    m_pFields->clear();
    for (const SelfListColumn &column : std::as_const(m_pListCtrl->Columns))
        m_pFields->addItem(column.FieldText);
}

void CListCtrlProperty::columnsChanged()
{
    m_pListCtrl->ColumnDoc = SelfListColumnDocument(m_pListCtrl->Columns);
    if (m_pView)
        m_pView->Modified = 1;
}

// Gives an index that is valid for Columns, or -1. With two columns, rows 0 and 1 pass, while row
// -1 (nothing selected) and row 2 both give -1.
int CListCtrlProperty::selectedColumn() const
{
    const int row = m_pFields->currentRow();
    return row >= 0 && row < m_pListCtrl->Columns.size() ? row : -1;
}

void CListCtrlProperty::OnAddColumn()
{
    CSelfColSet set(this);
    if (set.DoModal() != 1)
        return;
    // The new column goes to the end of both the table and the widget, which keeps the row numbers
    // equal without a full refill.
    m_pListCtrl->Columns.append({set.FieldText, set.FieldWidth, set.ColType, set.SelStr});
    m_pFields->addItem(set.FieldText);
    columnsChanged();
}

void CListCtrlProperty::OnEditColumn()
{
    const int index = selectedColumn();
    if (index < 0)
        return;
    // This reference is read only before the nested dialog opens; the result is stored by index
    // afterwards, so nothing depends on the reference outliving the modal loop.
    const SelfListColumn &column = m_pListCtrl->Columns[index];
    CSelfColSet set(this);
    set.FieldText = column.FieldText;
    set.FieldWidth = column.FieldWidth;
    set.ColType = column.ColType;
    set.SelStr = column.SelStr;
    if (set.DoModal() != 1)
        return;
    m_pListCtrl->Columns[index] = {set.FieldText, set.FieldWidth, set.ColType, set.SelStr};
    listColumns();
    columnsChanged();
}

void CListCtrlProperty::OnDeleteColumn()
{
    const int index = selectedColumn();
    if (index < 0)
        return;
    m_pListCtrl->Columns.removeAt(index);
    listColumns();
    columnsChanged();
}

// The name is checked before the first write, so a refusal leaves the dialog open and the
// control's name, restrictions and messages untouched.
void CListCtrlProperty::OnOK()
{
    const QString name = m_pName->text();
    if (name.isEmpty()) {
        platform::prompt().messageBox(this, QStringLiteral("请输入控件名称"), QStringLiteral("提示"),
                                      platform::MB_OK);
        return;
    }
    m_pListCtrl->Name = name;
    m_pListCtrl->ROnly = m_pReadOnly->isChecked() ? 1 : 0;
    m_pListCtrl->NoAdd = m_pNoAdd->isChecked() ? 1 : 0;
    m_pListCtrl->NoDelete = m_pNoDelete->isChecked() ? 1 : 0;
    // Written again even if no column button was used, so that after OK the document matches the
    // table in all cases.
    m_pListCtrl->ColumnDoc = SelfListColumnDocument(m_pListCtrl->Columns);
    m_pListCtrl->MessageQueue = m_pMessages->Text();
    accept();
}
