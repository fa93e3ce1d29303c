#pragma once
// 自动事务分配: which prompt transactions a department receives. Left, every prompt transaction;
// right, the department's AutoSet; ">>" appends the left selection (again if already there), "<<"
// removes the right selection. OK makes the AutoSet text: empty for an empty list, else a CONTENTS
// document of ITEM AUTOID elements in list order.
#include <QDialog>

class QTreeWidget;

class CAutoTransactionSet : public QDialog {
    Q_OBJECT
public:
    explicit CAutoTransactionSet(const QString &autoSet, QWidget *parent = nullptr);
    int DoModal();
    QString AutoSet() const { return m_autoSet; }
    QTreeWidget *Available() const { return m_available; }
    QTreeWidget *Assigned() const { return m_assigned; }
    void OnAssign();
    void OnRemove();
    void OnOK();

private:
    QString m_autoSet;
    QTreeWidget *m_available = nullptr;
    QTreeWidget *m_assigned = nullptr;
};

// The rights manager's call: edits autoSet for one department; true (autoSet replaced) on OK.
bool EditDepartmentTransactions(QWidget *parent, QString &autoSet);
