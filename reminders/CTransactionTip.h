#pragma once
// The reminder manager (自动事务管理): a hidden modeless dialog of the main frame that owns the
// reminder engine and lists the armed prompt transactions with their run state. Its buttons view
// the data behind a reminder, suspend and resume transactions (not in the network setting) and
// set their parameter values. Reminders go to the main window as WM_TRANSACTIONTIP; the status
// animation follows the running count through WM_ANIMATE.
#include "reminders/core/ReminderEngine.h"

#include <QDialog>
#include <QHash>
#include <QPointer>

class CColorListCtrl;
class QTableWidgetItem;

class CTransactionTip : public QDialog, private ReminderEngineHost {
    Q_OBJECT
public:
    // Row states kept in each row's item data.
    enum RowState { RowNormal = 0, RowDue = 1, RowSuspended = 2, RowConditionFailed = 3 };

    CTransactionTip(QWidget *frame, SharedConnection connection, ReminderClock &clock, bool network);
    ~CTransactionTip() override;

    ReminderEngine &Engine() { return m_engine; }
    bool ArmAutoTransaction(const AutoRuntime &row) { return m_engine.Arm(row); }
    void FillList();
    void ScheduleFirstRuns() { m_engine.ScheduleFirstRuns(); }
    void StopAllTimers();
    void ResetRowColors();
    bool MarkRowDue(int autoId) override;
    void ClearRowMark(int autoId) override;
    // "提醒条件无法执行" in the row's state, the reason in its tool tip.
    void MarkRowFailed(int autoId, const QString &reason) override;
    QString GetRunCode(int autoId) const { return m_engine.GetRunCode(autoId); }
    QString GetParameterItems(int autoId) const { return m_engine.GetParameterItems(autoId); }
    CColorListCtrl *List() const { return m_list; }
    // A row's state; -1 for a row that is not there.
    int RowStateOf(int row) const;

    void OnViewSelected();
    void OnSuspendSelected();
    void OnResumeSelected();
    void OnSuspendAll();
    void OnResumeAll();
    void OnParameters();

private:
    void SendTip(int autoId, const QString &tip) override;
    void PostWriteBack(CSendData &request) override;
    void Note(const QString &text) override;
    void colourRow(int row, int colour);
    void showFailure(int row, const QString &reason);
    void setRowState(int row, int state, const QString &text = QString());
    QString rowId(int row) const;
    // The selected row; -1 (after "请先选择目标事务") when there is none.
    int selectedRow(bool warn);
    QWidget *mainWindow() const { return parentWidget(); }

    ReminderEngine m_engine;
    CColorListCtrl *m_list = nullptr;
    // Why a transaction's delivery condition failed, by AutoID, until the timers stop.
    QHash<int, QString> m_failures;
};
