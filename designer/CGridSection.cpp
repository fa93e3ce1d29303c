/*
 * Edits a grid's part in a master/detail pair, its forced restrictions, its column formats and the
 * messages sent on row change and double click. OnInitDialog copies the grid into the widgets; the
 * sheet then supplies the statement's columns through SetFieldColumns and the stored formats
 * through CopySavedFormats, in that order. The grid type steers the page: OnGridTypeChanged adapts
 * labels and enabled boxes, and CheckPage asks more of a detail grid. WritePage copies everything
 * back, but leaves the master name or the formats alone when the page has no valid value for them.
 */
#include "designer/CGridSection.h"

#include "controls/CEditListCtrl.h"
#include "designer/BehaviourEditors.h"
#include "designer/BehaviourListPanel.h"
#include "designer/CDlgView.h"
#include "designer/ColumnFormatList.h"
#include "designer/MasterDataControls.h"
#include "grid/CGridCtrl.h"
#include "platform/Prompt.h"
#include "shell/ComboUtils.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace {

QCheckBox *makeCheck(QWidget *parent, const char *id, const QString &text)
{
    auto *box = new QCheckBox(text, parent);
    box->setObjectName(QLatin1String(id));
    return box;
}

QLabel *makeLabel(QWidget *parent, const char *id, const QString &text)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(id));
    return label;
}

// Turns a stored number into a selectable index. For a box of two items 0 and 1 pass unchanged,
// while 2 or -1 gives -1, which shows no selection.
int indexOrNone(const QComboBox *combo, int index)
{
    return index >= 0 && index < combo->count() ? index : -1;
}

} // namespace

CGridSection::CGridSection(QWidget *parent) : CGridSheetPage(parent)
{
    setObjectName(QStringLiteral("264"));
    m_pGridType = new QComboBox(this);
    m_pGridType->setObjectName(QStringLiteral("1014"));
    m_pGridType->addItems({QStringLiteral("主表"), QStringLiteral("从表")});
    // Connected only after the items are in: the first item added becomes current and emits this
    // signal, and the slot uses labels and boxes that are created further down.
    connect(m_pGridType, &QComboBox::currentIndexChanged, this, &CGridSection::OnGridTypeChanged);
    m_pMaster = new QComboBox(this);
    m_pMaster->setObjectName(QStringLiteral("1039"));
    m_pMasterLabel = makeLabel(this, "1050", QStringLiteral("主表控件"));
    m_pCascade = new QComboBox(this);
    m_pCascade->setObjectName(QStringLiteral("1002"));
    m_pCascade->addItems({QStringLiteral("否"), QStringLiteral("是")});
    m_pCascadeLabel = makeLabel(this, "1051", QStringLiteral("级联处理"));
    m_pRelation = new QPlainTextEdit(this);
    m_pRelation->setObjectName(QStringLiteral("1029"));
    m_pRelationLabel = makeLabel(this, "1052", QStringLiteral("从表绑定"));
    m_pExample = makeLabel(this, "1045", QString());
    m_pReadOnly = makeCheck(this, "1041", QStringLiteral("只读"));
    m_pNoAdd = makeCheck(this, "1042", QStringLiteral("禁止增加"));
    m_pNoDelete = makeCheck(this, "1043", QStringLiteral("禁止删除"));
    m_pLevel = makeCheck(this, "1044", QStringLiteral("数据分级"));
    m_pDelKey = makeCheck(this, "1054", QStringLiteral("Delete删除"));
    m_pFormats = new CEditListCtrl(this);
    m_pFormats->setObjectName(QStringLiteral("1000"));
    // The grid's master/detail lists write no EXPRESSIONPAR.
    m_pRowMessages = new BehaviourListPanel(
        BehaviourKind::MsgQueue, QStringLiteral("1001"), {QStringLiteral("1003"), QStringLiteral("增加")},
        {QStringLiteral("1004"), QStringLiteral("编辑")}, {QStringLiteral("1005"), QStringLiteral("删除")},
        this, false);
    m_pDblMessages = new BehaviourListPanel(
        BehaviourKind::MsgQueue, QStringLiteral("1006"), {QStringLiteral("1007"), QStringLiteral("增加")},
        {QStringLiteral("1008"), QStringLiteral("编辑")}, {QStringLiteral("1009"), QStringLiteral("删除")},
        this, false);

    auto *top = new QGridLayout;
    top->addWidget(new QLabel(QStringLiteral("本表作为"), this), 0, 0);
    top->addWidget(m_pGridType, 0, 1);
    top->addWidget(m_pMasterLabel, 0, 2);
    top->addWidget(m_pMaster, 0, 3);
    top->addWidget(m_pCascadeLabel, 0, 4);
    top->addWidget(m_pCascade, 0, 5);
    auto *binding = new QGroupBox(QStringLiteral("主从绑定"), this);
    auto *bindingLayout = new QVBoxLayout(binding);
    bindingLayout->addWidget(m_pRelationLabel);
    bindingLayout->addWidget(m_pRelation);
    bindingLayout->addWidget(m_pExample);
    auto *rights = new QGroupBox(QStringLiteral("强制权限控制"), this);
    auto *rightsLayout = new QVBoxLayout(rights);
    rightsLayout->addWidget(m_pReadOnly);
    rightsLayout->addWidget(m_pNoAdd);
    rightsLayout->addWidget(m_pNoDelete);
    auto *formats = new QGroupBox(QStringLiteral("显示格式"), this);
    (new QVBoxLayout(formats))->addWidget(m_pFormats);
    auto *rowGroup = new QGroupBox(QStringLiteral("换行时发送消息"), this);
    (new QVBoxLayout(rowGroup))->addWidget(m_pRowMessages);
    auto *dblGroup = new QGroupBox(QStringLiteral("双击时发送消息"), this);
    (new QVBoxLayout(dblGroup))->addWidget(m_pDblMessages);

    auto *middle = new QHBoxLayout;
    middle->addWidget(binding, 2);
    middle->addWidget(rights, 1);
    auto *flags = new QVBoxLayout;
    flags->addWidget(m_pLevel);
    flags->addWidget(m_pDelKey);
    flags->addStretch();
    middle->addLayout(flags, 1);
    auto *lists = new QHBoxLayout;
    lists->addWidget(formats);
    auto *messages = new QVBoxLayout;
    messages->addWidget(rowGroup);
    messages->addWidget(dblGroup);
    lists->addLayout(messages);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(middle);
    layout->addLayout(lists, 1);
}

void CGridSection::OnInitDialog()
{
    // The columns of the format list are set up before the sheet fills in any rows.
    SetUpColumnFormatList(m_pFormats, {120, 50, 50, 80}, false);
    AttachEntryEditor(m_pRowMessages, View);
    AttachEntryEditor(m_pDblMessages, View);
    m_pMaster->clear();
    m_pMaster->addItem(QString());
    if (View)
        m_pMaster->addItems(MasterDataControls(View->ControlList));
    // The empty item became current when it was added. Index -1 keeps "nothing chosen" apart from
    // the empty item, a difference that CheckPage and WritePage depend on.
    m_pMaster->setCurrentIndex(-1);
    if (!Grid) {
        // Without a grid the type box stays at item 0 from the constructor. The call still has to
        // be made, since no change signal has set the example text or disabled the master boxes.
        OnGridTypeChanged(m_pGridType->currentIndex());
        return;
    }
    // An unknown stored type leaves the box without a selection, and CheckPage then refuses OK
    // until one is chosen.
    m_pGridType->setCurrentIndex(indexOrNone(m_pGridType, Grid->GridType));
    m_pCascade->setCurrentIndex(indexOrNone(m_pCascade, Grid->LevelRelationDealWith));
    if (!Grid->MastDataName.isEmpty())
        SelectComboString(Grid->MastDataName, m_pMaster);
    m_pRelation->setPlainText(Grid->RelationRegulation);
    m_pReadOnly->setChecked(Grid->ROnly != 0);
    m_pNoAdd->setChecked(Grid->NoAdd != 0);
    m_pNoDelete->setChecked(Grid->NoDelete != 0);
    m_pLevel->setChecked(Grid->IsLevel != 0);
    m_pDelKey->setChecked(Grid->DelKeyDelete != 0);
    // Called by hand because the box emits its signal only when the index changes. It already
    // stands at 0 after construction, so a grid with GridType 0 would otherwise show no example
    // text and keep the master boxes enabled.
    OnGridTypeChanged(m_pGridType->currentIndex());
    m_pRowMessages->Load(Grid->MessageQueue);
    m_pDblMessages->Load(Grid->DblClickMessageQueue);
}

// Index 1 is the detail grid; 0 and -1 both get the master wording. The relation box holds field
// pairs such as "a=b;c=d" for a detail grid, but a list of detail tables for a master, so its
// label and example change together.
void CGridSection::OnGridTypeChanged(int index)
{
    const bool detail = index == 1;
    m_pRelationLabel->setText(detail ? QStringLiteral("主从关联") : QStringLiteral("从表绑定"));
    m_pExample->setText(detail ? QStringLiteral("例:主表字段1=从表字段1;主表字段2=从表字段2")
                               : QStringLiteral("例:从表1;从表2;从表3"));
    // The casts give the braced list one element type, as labels and combo boxes have different
    // ones. The boxes are only disabled: they keep their values, and WritePage still stores them
    // for a master grid.
    for (QWidget *w : {static_cast<QWidget *>(m_pMasterLabel), static_cast<QWidget *>(m_pMaster),
                       static_cast<QWidget *>(m_pCascadeLabel), static_cast<QWidget *>(m_pCascade)})
        w->setEnabled(detail);
}

void CGridSection::SetFieldColumns(const QList<DataReplyColumn> &columns)
{
    FillColumnFormatRows(m_pFormats, columns);
}

// Needs the rows made by SetFieldColumns; the sheet calls the two one after the other.
void CGridSection::CopySavedFormats(const QString &showFormat)
{
    CopySavedColumnFormats(m_pFormats, showFormat);
}

bool CGridSection::CheckPage()
{
    QString refusal;
    const int type = m_pGridType->currentIndex();
    // The order of the tests decides which single message appears. A master grid (0) passes with
    // an empty relation, whereas a detail grid (1) needs a relation text first and then a selected
    // master entry.
    if (type < 0)
        refusal = QStringLiteral("本表作为不能为空");
    else if (type == 1 && m_pRelation->toPlainText().isEmpty())
        refusal = QStringLiteral("本表为从表,字段关联不能为空");
    else if (type == 1 && m_pMaster->currentIndex() < 0)
        refusal = QStringLiteral("本表为从表,主表控件不能为空");
    if (refusal.isEmpty())
        return true;
    platform::prompt().messageBox(this, refusal, QString(), platform::MB_OK);
    return false;
}

void CGridSection::WritePage()
{
    if (!Grid)
        return;
    // CheckPage has refused -1 by now, so the sheet's OK stores 0 or 1 here.
    Grid->GridType = m_pGridType->currentIndex();
    Grid->RelationRegulation = m_pRelation->toPlainText();
    Grid->ROnly = m_pReadOnly->isChecked() ? 1 : 0;
    Grid->NoAdd = m_pNoAdd->isChecked() ? 1 : 0;
    Grid->NoDelete = m_pNoDelete->isChecked() ? 1 : 0;
    Grid->IsLevel = m_pLevel->isChecked() ? 1 : 0;
    Grid->DelKeyDelete = m_pDelKey->isChecked() ? 1 : 0;
    // This index is not checked beforehand, so an empty selection is stored as -1 and OnInitDialog
    // shows it as empty again.
    Grid->LevelRelationDealWith = m_pCascade->currentIndex();
    // With index -1 the stored master name is kept, while choosing the empty item clears it.
    if (m_pMaster->currentIndex() >= 0)
        Grid->MastDataName = m_pMaster->currentText();
    // Without a field list the column list is empty, not the grid's formats.
    if (!FieldListFailed())
        Grid->ShowFormat = ColumnFormatText(m_pFormats);
    // Both message lists are stored as one text each, in the form that Load takes when the sheet
    // opens again.
    Grid->MessageQueue = m_pRowMessages->Text();
    Grid->DblClickMessageQueue = m_pDblMessages->Text();
}
