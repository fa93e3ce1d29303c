/*
 * Lists a grid's triggers and after-save SQL calculations and lets the user add, edit and delete
 * them. Unlike settings that wait for WritePage, each change is sent to the store at once; only
 * when that succeeds do the list, the grid's HasTriggers or HasSqlCal flag and the design's
 * modified mark follow. The list rows serve as the working copy: editing and deleting read their
 * values back from the cells, so the column order set in OnInitDialog binds all the other methods.
 */
#include "designer/CGridCalSet.h"

#include "data/CGetData.h"
#include "data/CSendData.h"
#include "data/ReplyRows.h"
#include "data/RequestCode.h"
#include "data/RequestPath.h"
#include "designer/CDlgView.h"
#include "designer/CSqlCalDlg.h"
#include "designer/CTriggerDlg.h"
#include "designer/MasterDataControls.h"
#include "designer/ReportListLook.h"
#include "designer/TriggerStore.h"
#include "foundation/SafeLiteral.h"
#include "grid/CGridCtrl.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <array>

namespace {

// Passed as the first argument of SaveTriggerItem and SaveSqlCalItem to choose the operation, so
// the numbers must stay in step with those functions.
enum { RuleDelete = 0, RuleInsert = 1, RuleUpdate = 2 };

QPushButton *makeCalButton(QWidget *parent, const char *id, const QString &text)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(QLatin1String(id));
    // A push button inside a QDialog is auto-default, so Enter could press it; switching that off
    // keeps Enter from opening an editor or deleting a row.
    button->setAutoDefault(false);
    return button;
}

} // namespace

CGridCalSet::CGridCalSet(QWidget *parent) : CGridSheetPage(parent)
{
    setObjectName(QStringLiteral("266"));
    m_pTriggers = new QTableWidget(this);
    m_pTriggers->setObjectName(QStringLiteral("1006"));
    m_pSqlCals = new QTableWidget(this);
    m_pSqlCals->setObjectName(QStringLiteral("1000"));

    // Builds one titled box with its list above three right-aligned buttons. Buttons and actions
    // are matched by position alone: the first id, "1009" for the triggers, is wired to the first
    // method, OnAddTrigger.
    auto group = [this](const QString &title, QTableWidget *list,
                        const std::array<std::pair<const char *, QString>, 3> &buttons,
                        const std::array<void (CGridCalSet::*)(), 3> &actions) {
        auto *box = new QGroupBox(title, this);
        auto *row = new QHBoxLayout;
        row->addStretch();
        for (int i = 0; i < 3; ++i) {
            QPushButton *button = makeCalButton(box, buttons[i].first, buttons[i].second);
            connect(button, &QPushButton::clicked, this, actions[i]);
            row->addWidget(button);
        }
        auto *layout = new QVBoxLayout(box);
        list->setParent(box);
        layout->addWidget(list);
        layout->addLayout(row);
        return box;
    };
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(group(QStringLiteral("触发器"), m_pTriggers,
                            {{{"1009", QStringLiteral("增加")},
                              {"1007", QStringLiteral("编辑")},
                              {"1008", QStringLiteral("删除")}}},
                            {&CGridCalSet::OnAddTrigger, &CGridCalSet::OnEditTrigger,
                             &CGridCalSet::OnDeleteTrigger}));
    layout->addWidget(group(QStringLiteral("保存后SQL计算"), m_pSqlCals,
                            {{{"1005", QStringLiteral("新增")},
                              {"1003", QStringLiteral("编辑")},
                              {"1004", QStringLiteral("删除")}}},
                            {&CGridCalSet::OnAddSqlCal, &CGridCalSet::OnEditSqlCal,
                             &CGridCalSet::OnDeleteSqlCal}));
    auto *note = new QLabel(QStringLiteral("注:保存后SQL计算是一种特殊的触发器,其计算结果直接在后台更新相应"
                                           "数据,并将结果返回到客户端并显示。"),
                            this);
    note->setWordWrap(true);
    layout->addWidget(note);
}

void CGridCalSet::OnInitDialog()
{
    // Cell 1 of a trigger row is the moment and cell 2 the statement. The calculation list below
    // has them the other way round, statement in 1 and moment in 2, so cell numbers cannot be
    // carried over from one list to the other.
    SetReportListLook(m_pTriggers,
                      {QStringLiteral("名称"), QStringLiteral("触发时刻"), QStringLiteral("执行语句")},
                      {80, 80, 80});
    SetReportListLook(m_pSqlCals,
                      {QStringLiteral("名称"), QStringLiteral("执行语句"), QStringLiteral("执行时刻"),
                       QStringLiteral("结果控件"), QStringLiteral("字段替换")},
                      {80, 80, 160, 160, 160});
    if (!Grid)
        return;
    loadSqlCals();
    LoadControlTriggers(m_pTriggers, WindowIdText(), Grid->Name);
}

// Adds one row per stored calculation of this grid, and leaves the list empty when the request or
// the reading of its reply fails. It uses Grid unchecked, so the caller must have tested it. Both
// values go into the statement through a single arg call, which keeps a "%1" inside the control
// name from being taken for a placeholder.
void CGridCalSet::loadSqlCals()
{
    const QString id = WindowIdText();
    // Without a window id the condition would read "ID= and", which is no valid SQL, and a grid
    // without a name has nothing to look up.
    if (id.isEmpty() || Grid->Name.isEmpty())
        return;
    CSendData request;
    request.Command = REQ_QUERY;
    // The name is a value here, never statement text.
    request.Sql = QStringLiteral("select * from SQLCal where ID=%1 and CtrlName=%2")
                      .arg(id, SqlStringLiteral(Grid->Name));
    CGetData reply;
    if (!SendRequest(reply, request) || reply.Status != 1)
        return;
    QList<ReplyRow> rows;
    if (!ReadReplyRows(reply.DataXml, &rows))
        return;
    for (const ReplyRow &row : std::as_const(rows)) {
        QStringList cells;
        // These columns must stay in the order of the headings, because OnEditSqlCal and
        // OnDeleteSqlCal fetch the values by cell number.
        for (const char *column : {"NAME", "COMMAND", "STIME", "RESULT", "SHIFT"})
            cells << row.value(QLatin1String(column)).text;
        SetReportListRow(m_pSqlCals, -1, cells);
    }
}

// Triggers and calculations were already stored when they were edited, so all that is left to do
// here is to empty two text settings of the grid.
void CGridCalSet::WritePage()
{
    if (!Grid)
        return;
    Grid->RetiredText1.clear();
    Grid->RetiredText2.clear();
}

// Gives the control names as one text such as "a;b", or an empty text when the page has no view.
QString CGridCalSet::CandidateResults() const
{
    return View ? MasterDataControls(View->ControlList, Grid).join(u';') : QString();
}

void CGridCalSet::OnAddTrigger()
{
    if (!Grid)
        return;
    CTriggerDlg dialog(this);
    if (dialog.DoModal() != 1)
        return;
    // Storing comes before the list: if it fails, the method leaves with the list, the flag and
    // the modified mark untouched, so the page does not show a trigger that was not saved.
    if (!SaveTriggerItem(RuleInsert, WindowIdText(), Grid->Name, dialog.Name,
                         QString::number(dialog.Moment), dialog.Statement))
        return;
    SetReportListRow(m_pTriggers, -1,
                     {dialog.Name, QString::number(dialog.Moment), dialog.Statement});
    // Set on every add, cleared in OnDeleteTrigger when the last row goes. Editing leaves it
    // alone, as the number of rows stays the same.
    Grid->HasTriggers = 1;
    MarkDesignModified();
}

void CGridCalSet::OnEditTrigger()
{
    const int row = m_pTriggers->currentRow();
    if (!Grid || row < 0)
        return;
    // Refills the dialog from the row's cells; the moment is kept there as text and turned back
    // into a number. The name is locked because the update is sent under the name the row already
    // has.
    const QStringList cells = ReportListRow(m_pTriggers, row);
    CTriggerDlg dialog(this);
    dialog.Name = cells.at(0);
    dialog.Moment = cells.at(1).toInt();
    dialog.Statement = cells.at(2);
    dialog.NameLocked = true;
    if (dialog.DoModal() != 1)
        return;
    if (!SaveTriggerItem(RuleUpdate, WindowIdText(), Grid->Name, dialog.Name,
                         QString::number(dialog.Moment), dialog.Statement))
        return;
    SetReportListRow(m_pTriggers, row,
                     {dialog.Name, QString::number(dialog.Moment), dialog.Statement});
    MarkDesignModified();
}

void CGridCalSet::OnDeleteTrigger()
{
    const int row = m_pTriggers->currentRow();
    if (!Grid || row < 0)
        return;
    // The delete request carries the moment, with name and statement left empty, so the moment is
    // what picks the trigger within this window and grid. It has to be read before the row is
    // removed.
    const QString moment = ReportListRow(m_pTriggers, row).at(1);
    if (!SaveTriggerItem(RuleDelete, WindowIdText(), Grid->Name, QString(), moment, QString()))
        return;
    m_pTriggers->removeRow(row);
    // Counted after the removal: deleting the only row gives 0 here and clears the flag, where a
    // count taken earlier would still be 1.
    if (m_pTriggers->rowCount() == 0)
        Grid->HasTriggers = 0;
    MarkDesignModified();
}

void CGridCalSet::OnAddSqlCal()
{
    if (!Grid)
        return;
    CSqlCalDlg dialog(this);
    // The dialog gets the view and the possible result controls before DoModal, since it is modal
    // and returns only once the user has finished.
    dialog.View = View;
    dialog.CandidateResults = CandidateResults();
    if (dialog.DoModal() != 1)
        return;
    // The store takes moment, statement, shift, result control, while the list row below takes
    // statement, moment, result control, shift. Several of these are plain strings, so a swapped
    // pair would compile without complaint.
    if (!SaveSqlCalItem(RuleInsert, WindowIdText(), Grid->Name, dialog.Name,
                        QString::number(dialog.Moment), dialog.Statement, dialog.Shift,
                        dialog.ResultCtrl))
        return;
    SetReportListRow(m_pSqlCals, -1,
                     {dialog.Name, dialog.Statement, QString::number(dialog.Moment),
                      dialog.ResultCtrl, dialog.Shift});
    Grid->HasSqlCal = 1;
    MarkDesignModified();
}

void CGridCalSet::OnEditSqlCal()
{
    const int row = m_pSqlCals->currentRow();
    if (!Grid || row < 0)
        return;
    // Reads the five cells in the order of the list's headings: name, statement, moment, result
    // control, shift.
    const QStringList cells = ReportListRow(m_pSqlCals, row);
    CSqlCalDlg dialog(this);
    dialog.View = View;
    dialog.CandidateResults = CandidateResults();
    dialog.Name = cells.at(0);
    dialog.Statement = cells.at(1);
    dialog.Moment = cells.at(2).toInt();
    dialog.ResultCtrl = cells.at(3);
    dialog.Shift = cells.at(4);
    dialog.NameLocked = true;
    if (dialog.DoModal() != 1)
        return;
    if (!SaveSqlCalItem(RuleUpdate, WindowIdText(), Grid->Name, dialog.Name,
                        QString::number(dialog.Moment), dialog.Statement, dialog.Shift,
                        dialog.ResultCtrl))
        return;
    SetReportListRow(m_pSqlCals, row,
                     {dialog.Name, dialog.Statement, QString::number(dialog.Moment),
                      dialog.ResultCtrl, dialog.Shift});
    MarkDesignModified();
}

void CGridCalSet::OnDeleteSqlCal()
{
    const int row = m_pSqlCals->currentRow();
    if (!Grid || row < 0)
        return;
    // Here the moment is cell 2, not cell 1 as in the trigger list. As with triggers, it is the
    // one value besides window and grid that the delete request carries.
    const QString moment = ReportListRow(m_pSqlCals, row).at(2);
    if (!SaveSqlCalItem(RuleDelete, WindowIdText(), Grid->Name, QString(), moment, QString(),
                        QString(), QString()))
        return;
    m_pSqlCals->removeRow(row);
    if (m_pSqlCals->rowCount() == 0)
        Grid->HasSqlCal = 0;
    MarkDesignModified();
}
