#pragma once
// 系统监测: test-runs everything an administrator stored that holds a statement or an expression
// (automatic transactions, SQL calculations, triggers, every window design) against the
// program's own database connection. Each statement runs in a transaction of its own that is
// rolled back at once, so the walk changes no data and one failure does not abort the rest of
// the walk on engines that stop a transaction at its first error. The connection is taken for
// each statement and each read of the stored tables only: every failure is shown with its place
// and the question whether to skip it (No ends the walk) while the other threads and the
// reminders work on.
#include "data/SharedConnection.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

class CADORecordset;
class CDlgFile1;
class QWidget;

class DesignChecker {
public:
    DesignChecker(SharedConnection connection, QWidget *owner);

    // The whole walk, from the first question to "核查完毕".
    void Run();

    // One stored design of model row id; false when the walk was stopped.
    bool CheckWindowDesign(const CDlgFile1 &root, int id, const QString &nodeName);
    bool CheckControlRecords(const std::vector<std::unique_ptr<CDlgFile1>> &records);

    // The tests. Each gives true when it passes; *error gets the failure's text.
    bool TestStatement(const QString &text, QString *error); // parameters filled first
    bool RunStatement(const QString &sql, QString *error);   // as it stands
    bool TestExpression(const QString &text);
    bool TestMessageList(const QString &list);

private:
    // The statement's rows (kept in memory), read under the connection; null when it failed,
    // with *error its text.
    std::unique_ptr<CADORecordset> readRows(const QString &sql, QString *error);
    bool walkTable(const QString &table, const QString &column,
                   const std::function<bool(CADORecordset &, QString *)> &fill,
                   const std::function<QString(CADORecordset &)> &place);
    // Asks whether to skip the failure; false (and the walk stopped) on No.
    bool skip(const QString &text);
    bool designFailure(const QString &error, const QString &control, const QString &source);
    bool statementSlot(const QString &text, const QString &control, const QString &source,
                       bool fixedListAllowed = false);
    bool messageSlot(const QString &text, const QString &control, const QString &source);
    bool checkListSlot(const QString &text, const QString &control, const QString &source,
                       bool statementsOnly = false);
    bool gridRules(const QString &table, const QString &column, const QString &control,
                   const QString &source);
    bool gridRowOperations(const QString &text, const QString &control);

    SharedConnection m_connection;
    QWidget *m_owner;
    bool m_stopped = false;
    int m_id = 0;
    QString m_nodeName;
};
