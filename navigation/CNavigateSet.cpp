/*
 * Lists the stored panels and starts the work on them. DoModal fills the tree through fillList and
 * runs the dialog, and the four buttons lead to adding, the two ways of editing, and deleting.
 * Editing and deleting first go through selectedRow, which tells the user when nothing is
 * selected. The three methods that design a panel share openDesigner, which ties the designer's
 * PanelSaved signal back to fillList, and then load the panel into the new frame's view.
 */
#include "navigation/CNavigateSet.h"

#include "controls/COwnerButton.h"
#include "navigation/CTransFrm.h"
#include "navigation/CTransView.h"
#include "navigation/NavigatePanelStore.h"
#include "platform/Prompt.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QTreeWidget>
#include <QVBoxLayout>

CNavigateSet::CNavigateSet(SharedConnection db, QWidget *guideView, QWidget *parent)
    : QDialog(parent), m_db(db), m_guideView(guideView)
{
    setObjectName(QStringLiteral("288"));
    setWindowTitle(QStringLiteral("用户面板列表"));
    // Modal to the main window alone: the designer frames it opens are windows of their own.
    setWindowModality(Qt::WindowModal);
    m_pList = new QTreeWidget(this);
    m_pList->setObjectName(QStringLiteral("1000"));
    m_pList->setRootIsDecorated(false);
    m_pList->setSelectionBehavior(QAbstractItemView::SelectRows);
    auto *row = new QHBoxLayout;
    struct Entry {
        const char *id;
        const char16_t *text;
        const char16_t *tip;
    };
    // The ids become object names and also choose the handler in the click lambda below. An id
    // added here without its own branch there would fall into the last one, which deletes.
    const Entry entries[] = {
        {"1001", u"增加", u"为本软件增加一个用户操作面板"},
        {"1002", u"远程编辑", u"在本软件为网络版的情况下，编辑完一个面板后，远程保存到服务器上的数据库中"},
        {"1004", u"当地编辑", u"不管当前是单机版还是网络版，编辑完一个面板后，保存到当前客户端连接的数据库中"},
        {"1003", u"删除", u"删除上表中选定的面板"},
    };
    for (const Entry &entry : entries) {
        auto *button = new COwnerButton(this);
        button->setObjectName(QString::fromLatin1(entry.id));
        button->setText(QString::fromUtf16(entry.text));
        button->SetTooltipText(QString::fromUtf16(entry.tip), true);
        button->SetFlat(false);
        button->setMinimumSize(90, 28);
        row->addWidget(button);
        const QString id = QString::fromLatin1(entry.id);
        // The id is captured by value because the entry and the loop variable are gone by the time
        // a button is clicked.
        connect(button, &QPushButton::clicked, this, [this, id] {
            if (id == QLatin1String("1001"))
                OnAdd();
            else if (id == QLatin1String("1002"))
                OnRemoteEdit();
            else if (id == QLatin1String("1004"))
                OnLocalEdit();
            else
                OnDelete();
        });
    }
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_pList);
    layout->addLayout(row);
    resize(420, 320);
}

int CNavigateSet::DoModal()
{
    OnInitDialog();
    return platform::prompt().execDialog(this) == QDialog::Accepted ? 1 : 0;
}

void CNavigateSet::OnInitDialog()
{
    m_pList->clear();
    m_pList->setHeaderLabels({QStringLiteral("序号"), QStringLiteral("面板名称"), QStringLiteral("修改时间")});
    m_pList->setColumnWidth(0, 70);
    m_pList->setColumnWidth(1, 120);
    m_pList->setColumnWidth(2, 120);
    QPalette palette = m_pList->palette();
    palette.setColor(QPalette::Base, QColor(247, 247, 255));
    palette.setColor(QPalette::Text, QColor(0, 0, 255));
    m_pList->setPalette(palette);
    fillList();
}

void CNavigateSet::fillList()
{
    // Clearing comes before the query, so a failed query leaves an empty list rather than outdated
    // rows. The refill also drops the selection, which happens after each save in a designer.
    m_pList->clear();
    QList<ReplyRow> rows;
    if (!QueryRows(QStringLiteral("select AutoID,NavigateName,ModifyTime from Navigate"), &rows))
        return;
    // The values are looked up by upper-case field names, although the query spells them in mixed
    // case. The column order matters too: the handlers read the number from column 0 and the name
    // from column 1.
    for (const ReplyRow &row : std::as_const(rows))
        m_pList->addTopLevelItem(new QTreeWidgetItem(
            {row.value(QStringLiteral("AUTOID")).text, row.value(QStringLiteral("NAVIGATENAME")).text,
             row.value(QStringLiteral("MODIFYTIME")).text}));
}

int CNavigateSet::selectedRow(const QString &refusal)
{
    // The current item can be unselected, for example after the user deselects it, so both
    // conditions are needed before its index counts as a choice.
    const int row = m_pList->currentItem() && m_pList->currentItem()->isSelected()
        ? m_pList->indexOfTopLevelItem(m_pList->currentItem())
        : -1;
    if (row < 0)
        platform::prompt().messageBox(this, refusal, QString(), platform::MB_OK);
    return row;
}

CTransFrm *CNavigateSet::openDesigner()
{
    auto *frame = new CTransFrm(m_guideView);
    // Connected before any panel is loaded, so a save made in this designer refreshes the list. Qt
    // drops the connection by itself when either the view or this dialog is destroyed.
    connect(frame->View(), &CTransView::PanelSaved, this, &CNavigateSet::fillList);
    frame->showMaximized();
    return frame;
}

CTransFrm *CNavigateSet::OnAdd()
{
    CTransFrm *frame = openDesigner();
    // A new panel has no AutoID to pass, so -1 stands in its place.
    frame->View()->LoadPanelById(-1);
    return frame;
}

CTransFrm *CNavigateSet::OnRemoteEdit()
{
    const int row = selectedRow(QStringLiteral("请选定要编辑的面板"));
    if (row < 0)
        return nullptr;
    // The number is taken out of the row before the designer opens, so a later rebuild of the list
    // cannot affect which panel is loaded.
    const int id = m_pList->topLevelItem(row)->text(0).toInt();
    CTransFrm *frame = openDesigner();
    frame->View()->LoadPanelById(id);
    return frame;
}

CTransFrm *CNavigateSet::OnLocalEdit()
{
    const int row = selectedRow(QStringLiteral("请选定要编辑的面板"));
    if (row < 0)
        return nullptr;
    const QString name = m_pList->topLevelItem(row)->text(1);
    CTransFrm *frame = openDesigner();
    // This way goes by name over the connection given to the constructor, whereas OnRemoteEdit
    // goes by number and passes no connection.
    frame->View()->LoadPanelByName(m_db, name);
    return frame;
}

void CNavigateSet::OnDelete()
{
    const int row = selectedRow(QStringLiteral("请选定要删除的面板"));
    if (row < 0)
        return;
    if (platform::prompt().messageBox(this, QStringLiteral("你真的要删除当前选定的面板吗"),
                                      QStringLiteral("警告"), platform::MB_YESNO)
        != platform::IDYES)
        return;
    // The row is removed only when the deletion reports success. takeTopLevelItem hands over
    // ownership of the item, so it has to be deleted here.
    if (DeletePanel(m_pList->topLevelItem(row)->text(0).toInt()))
        delete m_pList->takeTopLevelItem(row);
}
