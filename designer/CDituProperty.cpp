/*
 * Edits the name, hidden flag, parameter window and two SQL texts of a map view. Run checks the
 * control's type and opens the dialog on the stack; DoModal first loads the inputs through
 * OnInitDialog and then executes it. OnOK writes the inputs straight into the CDTHtmlView members,
 * so leaving the dialog another way changes nothing.
 */
#include "designer/CDituProperty.h"

#include "controls/CDTHtmlView.h"
#include "designer/CDlgView.h"
#include "designer/PropertyFields.h"
#include "designer/PropertyHelpers.h"
#include "platform/Prompt.h"
#include "shell/ChildWindowCombo.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QLabel *mapNote(QWidget *parent, const QString &text)
{
    auto *note = new QLabel(text, parent);
    note->setWordWrap(true);
    return note;
}

} // namespace

CDituProperty::CDituProperty(CDTHtmlView *map, CDlgView *view, QWidget *parent)
    : QDialog(parent), m_pMap(map), m_pView(view)
{
    setObjectName(QStringLiteral("399"));
    setWindowTitle(QStringLiteral("地图"));
    m_pName = NamedLineEdit(this, QStringLiteral("1010"));
    m_pHidden = NamedCheckBox(this, QStringLiteral("1039"), QStringLiteral("控件隐藏"));
    m_pParamWindow = new QComboBox(this);
    m_pParamWindow->setObjectName(QStringLiteral("1002"));
    m_pParamWindow->setEditable(true);
    // A typed text stays typed: it never becomes an item of the list.
    m_pParamWindow->setInsertPolicy(QComboBox::NoInsert);
    m_pTrackSql = NamedTextEdit(this, QStringLiteral("1011"));
    m_pMarkerSql = NamedTextEdit(this, QStringLiteral("1019"));

    auto *top = new QFormLayout;
    top->addRow(QStringLiteral("控件名称"), m_pName);
    top->addRow(m_pHidden);
    auto *track = new QGroupBox(QStringLiteral("轨迹连线参数"), this);
    auto *trackForm = new QFormLayout(track);
    trackForm->addRow(QStringLiteral("参数窗口"), m_pParamWindow);
    trackForm->addRow(QStringLiteral("查询"), m_pTrackSql);
    trackForm->addRow(mapNote(
        this, QStringLiteral("说明:查询SQL是地图进行连线时所使用的查询语句,该查询字段必须是位置座标。"
                             "参数窗口为进行查询时不定数据的提供窗口,如时间段等.")));
    auto *markers = new QGroupBox(QStringLiteral("标记SQL"), this);
    auto *markerLayout = new QVBoxLayout(markers);
    markerLayout->addWidget(m_pMarkerSql);
    markerLayout->addWidget(mapNote(
        this, QStringLiteral("说明:标记SQL是在地图上设置标记时使用的查询语句,该语句必须返回三个字段,"
                             "分别是标题字段,内容字段,座标字段。参数为查询标志,如车牌号码等唯一可标志"
                             "定位的数据,由消息参数传入")));
    const OkCancelRow buttons = MakeDialogButtons(this, QStringLiteral("确定"), QStringLiteral("取消"));
    connect(buttons.ok, &QPushButton::clicked, this, &CDituProperty::OnOK);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(track);
    layout->addWidget(markers);
    layout->addLayout(buttons.layout);
}

bool CDituProperty::Run(QWidget *control, CDlgView *view)
{
    // A null control or one of another class gives null here, and Run returns false without
    // opening a dialog.
    auto *map = qobject_cast<CDTHtmlView *>(control);
    if (!map)
        return false;
    CDituProperty dialog(map, view, view);
    return dialog.DoModal() == 1;
}

int CDituProperty::DoModal()
{
    // The inputs are loaded before the dialog is executed, so it opens with the map's values
    // already in place.
    OnInitDialog();
    return platform::prompt().execDialog(this) == QDialog::Accepted ? 1 : 0;
}

void CDituProperty::OnInitDialog()
{
    // Without a view there is no node whose child windows could be listed, and -1 is passed as the
    // node id.
    FillChildWindowCombo(m_pParamWindow, m_pView ? m_pView->NodeId : -1);
    // The list is sorted; the empty first item stays first.
    m_pParamWindow->model()->sort(0);
    // Filling and sorting may leave an item current. Clearing it first means the dialog starts
    // without a choice when there is no map.
    m_pParamWindow->setCurrentIndex(-1);
    if (!m_pMap)
        return;
    SelectComboText(m_pParamWindow, m_pMap->ParWndID);
    m_pName->setText(m_pMap->Name);
    m_pTrackSql->setPlainText(m_pMap->TrackSql);
    m_pMarkerSql->setPlainText(m_pMap->MarkerSql);
    SetChecked(m_pHidden, m_pMap->Hidden);
}

void CDituProperty::OnOK()
{
    if (m_pMap) {
        // An item counts as selected only while the edit shows its text.
        const int index = m_pParamWindow->currentIndex();
        // Typing in an editable combo can leave currentIndex on the earlier item. With "A"
        // selected and "AB" typed, the index still points to "A" but the texts differ, so ParWndID
        // keeps its stored value. With no item selected the index is -1 and the member is left
        // alone as well.
        if (index >= 0 && m_pParamWindow->itemText(index) == m_pParamWindow->currentText())
            m_pMap->ParWndID = m_pParamWindow->currentText();
        m_pMap->Name = m_pName->text();
        m_pMap->TrackSql = m_pTrackSql->toPlainText();
        m_pMap->MarkerSql = m_pMarkerSql->toPlainText();
        m_pMap->Hidden = CheckedValue(m_pHidden);
    }
    // There is no check that could refuse the input; even without a map the dialog closes as
    // accepted.
    accept();
}
