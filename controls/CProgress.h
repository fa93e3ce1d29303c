#pragma once
// The batch-progress bar of designed windows (control kind 28): runs a job over the records of a
// page query in a worker thread (preparation, count, pages of records with a statement per
// record, a final statement) and reports to named controls of its window.
#include "foundation/MessageType.h"
#include "platform/WinTypes.h"
#include "platform/WorkerThreads.h"

#include <QProgressBar>
#include <QRect>
#include <QSet>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>

class CProgress : public QProgressBar {
    Q_OBJECT
public:
    explicit CProgress(QWidget *parent = nullptr);
    // Stops a running job and waits for its worker; the worker's pending reports are dropped.
    ~CProgress() override;

    // Creates the bar in parent at rect (range 0 to 1000), visible unless hidden; false without
    // a parent.
    virtual bool CreateCtrl(const QRect &rect, QWidget *parent);

    // Design values, loaded from the design record before CreateCtrl.
    QString Name;              // Str1
    QString RangeCtrl;         // Str2: control that shows the range
    QString RangeSql;          // Str3: range query (column Count)
    QString ProgressCtrl;      // Str4
    QString TipSql;            // Str5
    QString TipCtrl;           // Str6
    QString PageSql;           // Str7
    QString ItemSql;           // Str8: run per record
    QString SuccessSql;        // Str9
    QString FailureSql;        // Str10
    QString FinishSql;         // Str11
    QString PrepareSql;        // Str12
    QString SuccessCountCtrl;  // Str13
    QString FailureCountCtrl;  // Str14
    int Hidden = 0;            // Ext1
    int PageSize = 100;
    // Set by the window builder when the window was opened read-only: the job's statements go
    // out marked so, and the data service refuses every one that would write.
    bool ReadOnlyWindow = false;

    // True while a job runs or its worker is still ending.
    bool IsRunning() const;
    int Total() const { return m_nTotal; }
    int PageCount() const { return m_nPageCount; }
    int CurrentPage() const { return m_nCurPage; }
    int Processed() const { return m_nProcessed; }
    int SuccessCount() const { return m_nSuccess; }
    int FailureCount() const { return m_nFailure; }

protected:
    bool event(QEvent *e) override;

private:
    LRESULT onDataChange(int code, LPARAM lParam);
    // MT_RUN_NEW (whole job) or MT_CONTINUE (page loop on): refused while a job runs.
    LRESULT start(bool fromBeginning);

    // Worker side.
    void runJob(bool fromBeginning);
    bool prepareRange();
    void runPages();
    // Runs the statement of each row of the page not done yet; the number of rows it ran for,
    // and the page's rows in *pageRows. Ends early when the job stops or the window goes.
    int runRecords(const QString &pageXml, int *pageRows);
    void finish();
    // The job does not start or ends: the tip says so, and a box gives the reason.
    void stopWithReason(const QString &reason);
    void tellReason(const QString &reason);
    // Runs fn on the interface thread while the window exists; false when it did not run.
    bool onInterface(const std::function<void()> &fn);
    void report(const QString &control, const QString &text);
    // The window's values of text's "?name" parameters (a Contents document, asked on the
    // interface thread); the names no control answers are listed in unfilled.
    QString windowValues(const QString &text, QStringList *unfilled = nullptr);
    // REQ_EXECUTE_SQL of a designer's statement with its values beside it; 1 done, 0 reply status
    // not 1 (its reason in *reason), -1 not sent (an empty statement included). A refused
    // statement stops the job and is said in a box.
    int execute(const QString &sql, const QString &values, QString *reason = nullptr);

    std::atomic<bool> m_bRunning{false};
    std::atomic<bool> m_bWindowAlive{true};
    std::atomic<int> m_nTotal{0};
    std::atomic<int> m_nPageCount{0};
    std::atomic<int> m_nCurPage{1};
    std::atomic<int> m_nProcessed{0};
    std::atomic<int> m_nSuccess{0};
    std::atomic<int> m_nFailure{0};
    // The rows whose statement already ran in this job, by their key: a page read again, and a
    // continued job, run only the rest.
    QSet<QString> m_DoneRows;
    // The first failed rows' reasons (interface of the worker only).
    QStringList m_FailureReasons;
    platform::WorkerThreads m_workers;
};
