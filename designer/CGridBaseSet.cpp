/*
 * Carries a grid's basic settings between a CGridCtrl and the boxes of one property page.
 * OnInitDialog fills the combos first and then selects what the grid holds, while WritePage copies
 * the boxes back and reports a changed name to the view. The four key combos get their items only
 * from SetFieldNames, so SelectKeyFields finds nothing to select until that has run. An edit of
 * the statement sets m_bSqlChanged, and when the box loses focus with the flag set, the sheet is
 * told so that the fields can follow the new statement.
 */
#include "designer/CGridBaseSet.h"

#include "controls/COwnerButton.h"
#include "data/CGetData.h"
#include "data/CSendData.h"
#include "data/ReplyRows.h"
#include "data/RequestCode.h"
#include "data/RequestPath.h"
#include "designer/CDlgView.h"
#include "designer/CGridPropertySet.h"
#include "foundation/ControlKinds.h"
#include "foundation/WindowMessages.h"
#include "grid/CGridCtrl.h"
#include "platform/Prompt.h"
#include "reminders/CMsgTrigger.h"
#include "shell/ComboUtils.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>

namespace {

// Position in this array is the position in the stored key list: in "a;b", the combo "1027" shows
// a and "1028" shows b. kKeyLabels runs in the same order.
const char *const kKeyIds[4] = {"1027", "1028", "1029", "1030"};
const char *const kKeyLabels[4] = {"第一主键", "第二主键", "第三主键", "第四主键"};

QComboBox *makeCombo(QWidget *parent, const char *id)
{
    auto *combo = new QComboBox(parent);
    combo->setObjectName(QLatin1String(id));
    return combo;
}

// Selects the exact text, or nothing when no item has it (a filled combo selects its first item
// by itself). An empty stored window or control selects nothing; an empty key part selects the
// empty item, so that the part shows as a gap.
void selectExact(QComboBox *combo, const QString &text, bool emptySelects = false)
{
    combo->setCurrentIndex(-1);
    if (!text.isEmpty() || emptySelects)
        SelectComboString(text, combo);
}

// "NodeName-ID" of each data-collection window directly below the node; none when the query
// fails.
QStringList childWindows(int nodeId)
{
    // The text built here is also what WritePage stores, so a node with ID 12 and name Orders is
    // kept in the grid as "Orders-12". If the node is renamed later, the stored text matches no
    // item and the combo shows no selection.
    CSendData request;
    request.Command = REQ_QUERY;
    request.Sql = QStringLiteral("select ID,NodeName from Model where NodeType=3 and ParentID=%1").arg(nodeId);
    request.PageSize = 0;
    CGetData reply;
    QStringList windows;
    if (!SendRequest(reply, request) || reply.Status != 1)
        return windows;
    // The keys are looked up in upper case, although the statement spells the column NodeName. A
    // row that lacks either value is skipped, since half a "name-ID" text could not name a window.
    for (const auto &row : ReplyTextRows(reply.DataXml)) {
        const QString id = row.value(QStringLiteral("ID"));
        const QString name = row.value(QStringLiteral("NODENAME"));
        if (!id.isEmpty() && !name.isEmpty())
            windows << name + u'-' + id;
    }
    return windows;
}

} // namespace

QString BuiltInFunctionHelp()
{
    // Adjacent literals join into one string, so a comma stands only at the end of a numbered
    // entry. A comma missed there would merge two entries into one line. The texts hold Chinese
    // characters and go through fromUtf8.
    static const char *const items[] = {
        "1.UserName():返回当前登陆用户名",
        "2.GroupName():返回当前登陆用户所在用户组名称.",
        "3.Filter():返回当前筛选条件,如无筛选条件,返回(1=1).如:select * from T where Filter(),"
        "无筛选条件时为select * from T where (1=1)",
        "4.WhereFilter():返回当前筛选条件,如无筛选条件,返回空,也就是此语句连where都没有.如有条件,"
        "则自动带where+条件。如:select * from T WhereFilter(),无筛选条件时为select * from T",
        "5.AndFilter():返回当前筛选条件,如无筛选条件,返回空,也就是不带And,有条件时,自动带And."
        "如:select * from T where A=1 AndFilter()",
        "6.OrFilter():返回当前筛选条件,如无筛选条件,返回空,也就是不带Or,有条件时,自动带Or.."
        "如:select * from T where A=1 OrFilter()",
        "7.PageSize():返回每页记录数,在SQL语句被执行前自动替换。如SQL中含有此函数，则总记录数、合计、"
        "平均等值将由记录数、合计、平均SQL语句获得",
        "8.PageIndex():返回页码,在SQL语句被执行前自动替换。如SQL中含有此函数，则总记录数、合计、"
        "平均等值将由记录数、合计、平均SQL语句获得",
        "9.OrderFilter(DefaultField):返回排序语句,没有客户排序时，使用默认排序字段。与PageIndex()和"
        "PageSize()配合使用,在SQL语句被执行前自动替换。",
    };
    QString text = QStringLiteral("内置函数就可以插入到SQL语句中的函数,在运行时，系统根据当前条件，自动将"
                                  "函数替换成相应的条件值进行查询.内置函数须注意大小写");
    for (const char *item : items)
        text += QStringLiteral("\r\n") + QString::fromUtf8(item);
    return text;
}

// Builds the boxes and their layout with empty values; combos that depend on the grid or the view
// are filled in OnInitDialog.
CGridBaseSet::CGridBaseSet(QWidget *parent) : CGridSheetPage(parent)
{
    setObjectName(QStringLiteral("262"));
    m_pName = new QLineEdit(this);
    m_pName->setObjectName(QLatin1String(kNameEdit));
    m_pSql = new QPlainTextEdit(this);
    m_pSql->setObjectName(QLatin1String(kSqlEdit));
    // QPlainTextEdit has no signal for losing focus, so the page watches the box's events and
    // picks out FocusOut in eventFilter.
    m_pSql->installEventFilter(this);
    // textChanged also fires when setPlainText fills the box from code, which is why OnInitDialog
    // has to reset the flag as its last step.
    connect(m_pSql, &QPlainTextEdit::textChanged, this, [this] { m_bSqlChanged = true; });
    m_pTable = new QLineEdit(this);
    m_pTable->setObjectName(QLatin1String(kTableEdit));
    m_pSum = new QLineEdit(this);
    m_pSum->setObjectName(QLatin1String(kSumEdit));
    m_pAvg = new QLineEdit(this);
    m_pAvg->setObjectName(QLatin1String(kAvgEdit));
    m_pCountSql = new QPlainTextEdit(this);
    m_pCountSql->setObjectName(QLatin1String(kCountSqlEdit));
    m_pPageSize = new QSpinBox(this);
    m_pPageSize->setObjectName(QLatin1String(kPageSizeEdit));
    // A QSpinBox ends at 99 unless told otherwise, and setValue clamps to the range: without this
    // line a stored 200 would be shown, and then written back, as 99.
    m_pPageSize->setRange(0, 99999999);
    for (int i = 0; i < 4; ++i)
        m_pKeys[i] = makeCombo(this, kKeyIds[i]);
    m_pEditWnd = makeCombo(this, "1032");
    m_pAddWnd = makeCombo(this, "1038");
    m_pParamWnd = makeCombo(this, "1026");
    m_pCountCtrl = makeCombo(this, "1033");
    m_pPagesCtrl = makeCombo(this, "1034");
    m_pCurPageCtrl = makeCombo(this, "1035");
    m_pHidden = new QCheckBox(QStringLiteral("隐藏"), this);
    m_pHidden->setObjectName(QStringLiteral("1041"));
    m_pParamSource = makeCombo(this, "1042");
    // The item index is the stored ParamSource value, so the order of these two texts must not
    // change: 0 is the parameter window, 1 the working window.
    m_pParamSource->addItems({QStringLiteral("参数窗口"), QStringLiteral("工作窗口")});
    m_pParamSource->setToolTip(QStringLiteral(
        "SQL中?名称的值从哪里来:\n参数窗口:打开窗口时带来的参数;没有时弹出所选的参数窗口;"
        "没有选择参数窗口时取本窗口同名控件的值。\n工作窗口:每次刷新都取本窗口同名控件的值。"));
    m_pHelp = new COwnerButton(this);
    m_pHelp->setObjectName(QStringLiteral("1001"));
    m_pHelp->setText(QStringLiteral("内置函数说明"));
    m_pMsgTrigger = new COwnerButton(this);
    m_pMsgTrigger->setObjectName(QStringLiteral("1002"));
    m_pMsgTrigger->setText(QStringLiteral("短信触发器"));
    connect(m_pMsgTrigger, &QPushButton::clicked, this, &CGridBaseSet::OnMsgTrigger);

    auto label = [this](const QString &text) { return new QLabel(text, this); };
    auto *grid = new QGridLayout(this);
    grid->addWidget(label(QStringLiteral("控件名称:")), 0, 0);
    grid->addWidget(m_pName, 0, 1);
    grid->addWidget(label(QStringLiteral("数据源表")), 0, 2);
    grid->addWidget(m_pTable, 0, 3);
    grid->addWidget(label(QStringLiteral("数据源SQL:")), 1, 0, Qt::AlignTop);
    grid->addWidget(m_pSql, 1, 1, 1, 3);
    // Places two keys on a row, each as a label with its combo to the right. For i = 3 the label
    // goes to row 3, column 2, and the combo to row 3, column 3.
    for (int i = 0; i < 4; ++i) {
        grid->addWidget(label(QString::fromUtf8(kKeyLabels[i])), 2 + i / 2, (i % 2) * 2);
        grid->addWidget(m_pKeys[i], 2 + i / 2, (i % 2) * 2 + 1);
    }
    grid->addWidget(label(QStringLiteral("字段合计:(如:总金额-销售额;总进货额-进货额)")), 4, 0, 1, 2);
    grid->addWidget(m_pSum, 5, 0, 1, 2);
    grid->addWidget(label(QStringLiteral("字段平均:(如:平均进价-进价;平均销售价-销售价)")), 4, 2, 1, 2);
    grid->addWidget(m_pAvg, 5, 2, 1, 2);
    grid->addWidget(label(QStringLiteral("记录数、合计、平均SQL(Count为记录数)")), 6, 0, 1, 4);
    grid->addWidget(m_pCountSql, 7, 0, 1, 4);
    grid->addWidget(label(QStringLiteral("编辑窗口:")), 8, 0);
    grid->addWidget(m_pEditWnd, 8, 1);
    grid->addWidget(label(QStringLiteral("新增窗口:")), 8, 2);
    grid->addWidget(m_pAddWnd, 8, 3);
    grid->addWidget(label(QStringLiteral("参数窗口")), 9, 0);
    grid->addWidget(m_pParamWnd, 9, 1);
    grid->addWidget(label(QStringLiteral("参数来源:")), 9, 2);
    grid->addWidget(m_pParamSource, 9, 3);
    grid->addWidget(label(QStringLiteral("总记录数控件")), 10, 0);
    grid->addWidget(m_pCountCtrl, 10, 1);
    grid->addWidget(label(QStringLiteral("总页数控件")), 10, 2);
    grid->addWidget(m_pPagesCtrl, 10, 3);
    grid->addWidget(label(QStringLiteral("当前页控件")), 11, 0);
    grid->addWidget(m_pCurPageCtrl, 11, 1);
    grid->addWidget(label(QStringLiteral("每页记录数:")), 11, 2);
    grid->addWidget(m_pPageSize, 11, 3);
    auto *row = new QHBoxLayout;
    row->addWidget(m_pHidden);
    row->addStretch();
    row->addWidget(m_pHelp);
    row->addWidget(m_pMsgTrigger);
    grid->addLayout(row, 12, 0, 1, 4);
}

void CGridBaseSet::OnInitDialog()
{
    // The empty first item lets the user clear a setting: choosing it gives index 0 and WritePage
    // stores an empty text. Index -1, nothing selected, makes WritePage keep the stored setting
    // instead.
    QComboBox *displays[] = {m_pCountCtrl, m_pPagesCtrl, m_pCurPageCtrl};
    for (QComboBox *combo : displays)
        combo->addItem(QString());
    // One query of the data-collection windows below the designed window fills all three.
    const QStringList windows = childWindows(View ? View->NodeId : -1);
    for (QComboBox *combo : {m_pEditWnd, m_pAddWnd, m_pParamWnd}) {
        combo->addItem(QString());
        combo->addItems(windows);
    }
    if (View) {
        // Only controls that can show a number as text are offered for the record count, page
        // count and current page, and each is added to all three combos by its name.
        for (const CtrlEntry &entry : std::as_const(View->ControlList)) {
            const int kind = GetControlKind(entry.control);
            if (kind == CK_STATIC || kind == CK_EDIT || kind == CK_LISTBOX)
                for (QComboBox *combo : displays)
                    combo->addItem(entry.name);
        }
    }
    m_pHelp->SetTooltipText(BuiltInFunctionHelp());
    m_pMsgTrigger->SetTooltipText(
        QStringLiteral("短信触发器是当表格发生某些事件时(如增加、修改、删除)，自动触发短信平台去发送短"
                       "信的功能.短信是不是被发送，还在于用户有没有连接短信猫。"));
    m_pMsgTrigger->SetFlat(false);

    // Adding items makes a combo select its first one. For a page without a grid this reset is
    // what leaves the boxes blank; otherwise the parameter source would show its first choice as
    // if it had been set.
    for (QComboBox *combo : {m_pEditWnd, m_pAddWnd, m_pParamWnd, m_pCountCtrl, m_pPagesCtrl,
                             m_pCurPageCtrl, m_pParamSource})
        combo->setCurrentIndex(-1);
    if (!Grid)
        return;
    m_pName->setText(Grid->Name);
    m_pPageSize->setValue(Grid->PageRecordCount);
    m_pSql->setPlainText(Grid->SQLText);
    m_pTable->setText(Grid->DataList);
    m_pSum->setText(Grid->SumField);
    m_pAvg->setText(Grid->AvgField);
    m_pCountSql->setPlainText(Grid->CountSQLText);
    m_pHidden->setChecked(Grid->Hidden != 0);
    // The key combos need their field items before this call. When SetFieldNames comes later, it
    // drops the selection and the keys must be selected again.
    SelectKeyFields(Grid->DataKeyField);
    selectExact(m_pEditWnd, Grid->DataShowDlgName);
    selectExact(m_pAddWnd, Grid->AddDlgName);
    selectExact(m_pParamWnd, Grid->ParWndID);
    selectExact(m_pCountCtrl, Grid->RecordCountName);
    selectExact(m_pPagesCtrl, Grid->RecordPageName);
    selectExact(m_pCurPageCtrl, Grid->CurPageName);
    // An index outside the item list is shown as no selection: with two items, a stored 1 selects
    // the second and a stored 2 gives -1.
    m_pParamSource->setCurrentIndex(
        Grid->ParamSource >= 0 && Grid->ParamSource < m_pParamSource->count() ? Grid->ParamSource : -1);
    // Filling the boxes is no edit of the statement.
    m_bSqlChanged = false;
}

// Replaces the items of all four combos and leaves them unselected, so the earlier choice is lost.
// A caller that wants to keep the keys has to take them from JoinKeyFields or the grid and pass
// them to SelectKeyFields afterwards.
void CGridBaseSet::SetFieldNames(const QStringList &fields)
{
    for (QComboBox *combo : m_pKeys) {
        combo->clear();
        combo->addItem(QString());
        combo->addItems(fields);
        combo->setCurrentIndex(-1);
    }
}

// Handles at most four parts and leaves combos beyond the last part as they are. For "a;;c" the
// first combo shows a, the second its empty item and the third c.
void CGridBaseSet::SelectKeyFields(const QString &keys)
{
    const QStringList parts = keys.split(u';');
    for (int i = 0; i < 4 && i < parts.size(); ++i)
        selectExact(m_pKeys[i], parts.at(i), true);
}

QString CGridBaseSet::JoinKeyFields() const
{
    QStringList keys;
    // Stopping at the first gap or repeat keeps the list free of empty and double parts: a, b, a,
    // c gives "a;b", and an unselected first combo gives an empty list.
    for (QComboBox *combo : m_pKeys) {
        const QString key = combo->currentText();
        if (key.isEmpty() || keys.contains(key))
            break;
        keys << key;
    }
    return keys.join(u';');
}

// Changes nothing in the grid. The name is tested first, so when both boxes are empty the user is
// told about the name alone.
bool CGridBaseSet::CheckPage()
{
    QString refusal;
    if (m_pName->text().isEmpty())
        refusal = QStringLiteral("控件名称不能为空");
    else if (m_pSql->toPlainText().isEmpty())
        refusal = QStringLiteral("数据源命令不能为空");
    if (refusal.isEmpty())
        return true;
    platform::prompt().messageBox(this, refusal, QString(), platform::MB_OK);
    return false;
}

void CGridBaseSet::WritePage()
{
    if (!Grid)
        return;
    // Taken before the next line overwrites it; read any later, the rename test at the end would
    // compare the new name with itself and the view would not hear of the change.
    const QString oldName = Grid->Name;
    Grid->Name = m_pName->text();
    Grid->SQLText = m_pSql->toPlainText();
    Grid->DataList = m_pTable->text();
    Grid->PageRecordCount = m_pPageSize->value();
    Grid->SumField = m_pSum->text();
    Grid->AvgField = m_pAvg->text();
    Grid->CountSQLText = m_pCountSql->toPlainText();
    Grid->Hidden = m_pHidden->isChecked() ? 1 : 0;
    // Without a field list the combos show none of the stored keys: they stay as they were.
    if (!FieldListFailed())
        Grid->DataKeyField = JoinKeyFields();
    // Pairs each combo with the setting it edits, so that one loop can apply the same rule to all
    // six.
    const std::pair<QComboBox *, QString *> chosen[] = {
        {m_pEditWnd, &Grid->DataShowDlgName}, {m_pAddWnd, &Grid->AddDlgName},
        {m_pParamWnd, &Grid->ParWndID},       {m_pCountCtrl, &Grid->RecordCountName},
        {m_pPagesCtrl, &Grid->RecordPageName}, {m_pCurPageCtrl, &Grid->CurPageName},
    };
    // A stored window or control that is not among the items leaves its combo at -1, for instance
    // after the window query failed. Skipping that combo keeps the setting from being wiped by a
    // mere opening and saving of the page.
    for (const auto &[combo, setting] : chosen)
        if (combo->currentIndex() >= 0)
            *setting = combo->currentText();
    Grid->ParamSource = m_pParamSource->currentIndex();
    // The grid's triggers, calculations and text-message rules follow the name at the next save.
    if (View && !oldName.isEmpty() && oldName != Grid->Name)
        View->NoteControlRenamed(oldName, Grid->Name);
}

// Losing focus without an edit sends nothing, which spares the sheet a needless refresh each time
// the user passes through the box.
void CGridBaseSet::OnSqlFocusLost()
{
    if (!m_bSqlChanged)
        return;
    // The message carries the address of this local string, so the receiver may use it only while
    // SendMessage runs and must copy what it wants to keep.
    const QString sql = m_pSql->toPlainText();
    if (Sheet)
        SendMessage(Sheet, WM_SQLTEXTCHANGE, 0, reinterpret_cast<LPARAM>(&sql));
    // Cleared after the message, so SqlChanged() still answers true while the sheet handles it.
    // Without a sheet the flag is cleared as well.
    m_bSqlChanged = false;
}

// The rules are opened under Grid->Name, the name last written to the grid, and not under a new
// name that stands in the name box but has not been written yet.
void CGridBaseSet::OnMsgTrigger()
{
    // The table and statement as the page shows them now, before they are written to the grid.
    if (Grid)
        EditMessageRules(this, View ? View->NodeId : -1, Grid->Name, m_pTable->text().trimmed(),
                         m_pSql->toPlainText());
}

bool CGridBaseSet::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_pSql && event->type() == QEvent::FocusOut)
        OnSqlFocusLost();
    // The event goes on to the base class even after it was handled here. Returning true instead
    // would keep FocusOut from the statement box, which needs it to update its own focus state.
    return CGridSheetPage::eventFilter(watched, event);
}
