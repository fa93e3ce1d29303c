/*
 * Edits the batch job settings of a CProgress: eight SQL statements and the names of five display
 * controls. Two tables pair each label with a pointer to the CProgress member it edits, and the
 * constructor, OnInitDialog and OnOK walk them by index. DoModal fills the widgets, including the
 * lists of candidate control names gathered from the view, and OnOK writes them back through the
 * same member pointers.
 */
#include "designer/CProgressProperty.h"

#include "controls/CProgress.h"
#include "designer/CDlgView.h"
#include "designer/PropertyHelpers.h"
#include "foundation/ControlKinds.h"
#include "platform/Prompt.h"
#include "shell/OkCancelRow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The statements in the dialog's order, with their labels and members.
struct ProgressStatement {
    const char *label;
    QString CProgress::*member;
};
// The position is the key: entry i belongs to StatementIds[i] and m_pStatements[i]. Inserting or
// moving a row means changing StatementIds, the loop bounds and the statement calls in the
// constructor as well.
const ProgressStatement kStatements[8] = {
    {"前期数据处理SQL(可取界面参数)", &CProgress::PrepareSql},
    {"范围查询SQL(返回Count为数量,可取界面参数):", &CProgress::RangeSql},
    {"分页查询语句SQL(按页查询记录，然后执行.可取界面参数):", &CProgress::PageSql},
    {"单个执行语句SQL(以每个记录字段为参数执行SQL):", &CProgress::ItemSql},
    {"单个成功执行SQL(以每个记录字段为参数执行SQL):", &CProgress::SuccessSql},
    {"单个失败后执行SQL(以每个记录字段为参数执行SQL):", &CProgress::FailureSql},
    {"进度提示语句((以每个记录字段为参数执行SQL):):", &CProgress::TipSql},
    {"全部完成后执行SQL(可取界面参数):", &CProgress::FinishSql},
};

struct ProgressControl {
    const char *label;
    QString CProgress::*member;
};
// Tied by index to ControlIds and m_pControls in the same way.
const ProgressControl kControls[5] = {
    {"范围显示控件:", &CProgress::RangeCtrl},
    {"进度显示控件:", &CProgress::ProgressCtrl},
    {"成功数控件:", &CProgress::SuccessCountCtrl},
    {"失败数控件:", &CProgress::FailureCountCtrl},
    {"进度提示控件:", &CProgress::TipCtrl},
};

} // namespace

const char *const CProgressProperty::StatementIds[8] = {
    "PrepareSql", "RangeSql", "PageSql", "ItemSql", "SuccessSql", "FailureSql", "TipSql", "FinishSql"};
const char *const CProgressProperty::ControlIds[5] = {"RangeCtrl", "ProgressCtrl",
                                                      "SuccessCountCtrl", "FailureCountCtrl",
                                                      "TipCtrl"};

CProgressProperty::CProgressProperty(CProgress *progress, CDlgView *view, QWidget *parent)
    : QDialog(parent), m_pProgress(progress), m_pView(view)
{
    setObjectName(QStringLiteral("435"));
    setWindowTitle(QStringLiteral("进度条属性"));
    m_pName = new QLineEdit(this);
    m_pName->setObjectName(QStringLiteral("Name"));
    m_pHidden = new QCheckBox(QStringLiteral("控件隐藏"), this);
    m_pHidden->setObjectName(QStringLiteral("Hidden"));
    for (int i = 0; i < 8; ++i) {
        m_pStatements[i] = new QPlainTextEdit(this);
        m_pStatements[i]->setObjectName(QString::fromLatin1(StatementIds[i]));
        m_pStatements[i]->setFixedHeight(48);
    }
    for (int i = 0; i < 5; ++i) {
        m_pControls[i] = new QComboBox(this);
        m_pControls[i]->setObjectName(QString::fromLatin1(ControlIds[i]));
    }
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("控件名称:"), m_pName);
    form->addRow(QString(), m_pHidden);
    auto statement = [&](int i) {
        form->addRow(QString::fromUtf8(kStatements[i].label), m_pStatements[i]);
    };
    auto control = [&](int i) {
        form->addRow(QString::fromUtf8(kControls[i].label), m_pControls[i]);
    };
    // The order of the job: preparation, range, pages, per record with its success and failure
    // statements, tip, completion.
    statement(0);
    statement(1);
    control(0);
    statement(2);
    statement(3);
    control(1);
    statement(4);
    control(2);
    statement(5);
    control(3);
    statement(6);
    control(4);
    statement(7);
    const OkCancelRow buttons = MakeOkCancelRow(this);
    buttons.ok->setDefault(true);
    connect(buttons.ok, &QPushButton::clicked, this, &CProgressProperty::OnOK);
    // Created without a parent because the scroll area takes ownership in setWidget. Installing
    // the form moves the fields from the dialog into this widget, so they scroll while the buttons
    // stay below.
    auto *body = new QWidget;
    body->setLayout(form);
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setWidget(body);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(scroll);
    layout->addLayout(buttons.layout);
    resize(560, 640);
}

bool CProgressProperty::Run(QWidget *control, CDlgView *view)
{
    auto *progress = qobject_cast<CProgress *>(control);
    if (!progress)
        return false;
    CProgressProperty dialog(progress, view, view);
    return dialog.DoModal() == 1;
}

int CProgressProperty::DoModal()
{
    OnInitDialog();
    return platform::prompt().execDialog(this) == QDialog::Accepted ? 1 : 0;
}

void CProgressProperty::OnInitDialog()
{
    // An empty item and the labels, edit boxes and drop-down lists of the window, sorted as the
    // drop lists sort (ignoring case), so the empty item comes first.
    QStringList names{QString()};
    // Without a view the lists offer just the empty item. An entry whose control is null gets kind
    // -1 instead of a GetControlKind call.
    if (m_pView)
        for (const CtrlEntry &entry : std::as_const(m_pView->ControlList)) {
            const int kind = entry.control ? GetControlKind(entry.control) : -1;
            if (kind == CK_STATIC || kind == CK_EDIT || kind == CK_LISTBOX)
                names << entry.name;
        }
    // The stable sort keeps names that differ only in case in the order of ControlList: b, A, a
    // becomes A, a, b after the empty item.
    std::stable_sort(names.begin(), names.end(), [](const QString &a, const QString &b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    for (QComboBox *combo : m_pControls) {
        combo->clear();
        combo->addItems(names);
        // Adding items to an empty combo box selects the first one, so the selection is taken back
        // before the stored name is looked up.
        combo->setCurrentIndex(-1);
    }
    if (!m_pProgress)
        return;
    m_pName->setText(m_pProgress->Name);
    for (int i = 0; i < 5; ++i)
        SelectComboText(m_pControls[i], m_pProgress->*kControls[i].member);
    // Only the value 1 counts as hidden; another non-zero value shows as unchecked and is saved as
    // 0 on OK.
    m_pHidden->setChecked(m_pProgress->Hidden == 1);
    for (int i = 0; i < 8; ++i)
        m_pStatements[i]->setPlainText(m_pProgress->*kStatements[i].member);
}

void CProgressProperty::OnOK()
{
    if (m_pProgress) {
        m_pProgress->Name = m_pName->text();
        // A field with no item selected stores the empty text.
        for (int i = 0; i < 5; ++i)
            m_pProgress->*kControls[i].member =
                m_pControls[i]->currentIndex() >= 0 ? m_pControls[i]->currentText() : QString();
        m_pProgress->Hidden = m_pHidden->isChecked() ? 1 : 0;
        // The member pointer picks the field of this CProgress, so statement i returns to the
        // member it was loaded from.
        for (int i = 0; i < 8; ++i)
            m_pProgress->*kStatements[i].member = m_pStatements[i]->toPlainText();
    }
    accept();
}
