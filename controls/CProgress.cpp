#include "controls/CProgress.h"

#include "controls/ControlContract.h"
#include "controls/DataReplyDocument.h"
#include "data/PageWindow.h"
#include "data/ReadOnlyWindow.h"
#include "data/ReplyRows.h"
#include "data/RequestCode.h"
#include "data/RequestPath.h"
#include "foundation/ParamFilling.h"
#include "foundation/SafeLiteral.h"
#include "foundation/WholeWords.h"
#include "platform/db/AdoTypes.h"
#include "platform/InterfaceThread.h"
#include "platform/Messages.h"
#include "platform/Prompt.h"
#include "res/Strings.h"

namespace {

constexpr int kBarRange = 1000;
// How many failed rows' reasons the end of a job names; the count says how many failed.
constexpr int kReasonsKept = 3;

// The key of a record: its key columns' values, or every value when the query names no key.
QString progressRowKey(const QList<DataReplyColumn> &columns, const ReplyRow &row)
{
    QStringList keyed;
    QStringList all;
    for (const DataReplyColumn &column : columns) {
        const QString value = row.value(column.name).text;
        all << value;
        if (column.attr & adodb::adFldKeyColumn)
            keyed << value;
    }
    return (keyed.isEmpty() ? all : keyed).join(QChar(0x1f));
}

} // namespace

CProgress::CProgress(QWidget *parent) : QProgressBar(parent)
{
    setRange(0, kBarRange);
    setValue(0);
    setTextVisible(false);
}

CProgress::~CProgress()
{
    // Reports still on their way find no window and are dropped; the wait answers the calls the
    // worker makes to the interface thread meanwhile, so it cannot hang on one.
    m_bRunning = false;
    m_bWindowAlive = false;
    m_workers.Join();
}

bool CProgress::CreateCtrl(const QRect &rect, QWidget *parent)
{
    int id = 0;
    if (!PlaceControl(this, parent, rect, &id))
        return false;
    setRange(0, kBarRange);
    setVisible(Hidden != 1);
    return true;
}

bool CProgress::IsRunning() const
{
    return m_bRunning || m_workers.Running() > 0;
}

bool CProgress::event(QEvent *e)
{
    return DispatchControlMessage(this, e, &CProgress::onDataChange) || QProgressBar::event(e);
}

LRESULT CProgress::onDataChange(int code, LPARAM)
{
    if (HandleCommonCommand(this, code))
        return 1;
    switch (code) {
    case MT_RUN_NEW:
        return start(true);
    case MT_CONTINUE:
        return start(false);
    case MT_STOP:
        m_bRunning = false;
        return 1;
    default:
        return 0;
    }
}

LRESULT CProgress::start(bool fromBeginning)
{
    // A stopped job whose worker is still ending counts as running, so two never overlap.
    if (IsRunning()) {
        platform::prompt().messageBox(this, QStringLiteral("进度正在进行中"), res::AFX_IDS_APP_TITLE,
                                      platform::MB_OK);
        return 0;
    }
    m_bRunning = true;
    m_workers.Start([this, fromBeginning] { runJob(fromBeginning); });
    return 1;
}

void CProgress::runJob(bool fromBeginning)
{
    if (fromBeginning) {
        m_nTotal = m_nPageCount = m_nProcessed = m_nSuccess = m_nFailure = 0;
        m_nCurPage = 1;
        m_DoneRows.clear();
        m_FailureReasons.clear();
        if (!prepareRange()) {
            m_bRunning = false;
            return;
        }
    }
    runPages();
}

bool CProgress::prepareRange()
{
    if (m_bWindowAlive && !PrepareSql.isEmpty()) {
        report(TipCtrl, QStringLiteral("正在进行数据准备......"));
        execute(PrepareSql, windowValues(PrepareSql));
    }
    if (m_bWindowAlive)
        report(TipCtrl, QStringLiteral("正在查询计算范围......"));
    if (RangeSql.isEmpty()) {
        stopWithReason(QStringLiteral("没有设置计算范围的语句,进度没有开始"));
        return false;
    }
    QStringList unfilled;
    const QString values = windowValues(RangeSql, &unfilled);
    if (!unfilled.isEmpty()) {
        onInterface([this] {
            platform::prompt().messageBox(this, QStringLiteral("参数替换不全,命令执行退出"),
                                          QStringLiteral("警告"), platform::MB_OK);
        });
        return false;
    }
    CSendData request;
    request.Command = REQ_QUERY;
    request.CtrlName = Name;
    request.Sql = RangeSql;
    request.Contents = values;
    request.PageSize = 1;
    request.PageIndex = 1;
    CGetData reply;
    if (!SendRequest(reply, request, FailureBox::NotShown)) {
        stopWithReason(QStringLiteral("访问服务失败,进度没有开始"));
        return false;
    }
    if (reply.Status != 1) {
        stopWithReason(QStringLiteral("计算范围的语句执行失败,进度没有开始:\r\n") + reply.Message);
        return false;
    }
    DataReplyDocument document;
    if (!ReadDataReply(reply.DataXml, &document) || !document.hasRow) {
        stopWithReason(QStringLiteral("计算范围的语句没有返回记录,进度没有开始"));
        return false;
    }
    // The count column is found whatever the case the engine gives its name.
    bool found = false;
    const QString count = CellText(document.firstRow, QStringLiteral("COUNT"), &found, Qt::CaseInsensitive);
    if (!found) {
        stopWithReason(QStringLiteral("计算范围的语句没有返回COUNT列,进度没有开始"));
        return false;
    }
    const int total = qMax(0, count.trimmed().toInt());
    m_nTotal = total;
    // A page size of 0 or below: one page of every row.
    m_nPageCount = PageSize > 0 ? PageCountOf(total, PageSize) : (total > 0 ? 1 : 0);
    report(RangeCtrl, QString::number(total));
    return true;
}

void CProgress::runPages()
{
    // The page statement is read again at the same page after a page with rows still to do: the
    // job's own statements may take its rows out of the statement's set (a filter on a state the
    // job sets), and the rows after them move up into the page. A page whose rows are all done
    // moves the job on to the next one. The job ends once it has run the rows it counted, or at a
    // page short of full with nothing left to do. Each row runs once: the rows done are kept by
    // their key for the whole job. A job that counted no page reads none.
    while (m_nPageCount > 0) {
        const int page = m_nCurPage;
        CSendData request;
        request.Command = REQ_QUERY;
        request.CtrlName = Name;
        request.Sql = PageSql;
        request.Contents = windowValues(PageSql);
        request.PageSize = PageSize;
        request.PageIndex = page;
        CGetData reply;
        if (!SendRequest(reply, request, FailureBox::NotShown)) {
            m_bRunning = false;
            report(TipCtrl, QStringLiteral("在执行第%1页查询时访问服务失败,进度中断").arg(page));
            return;
        }
        if (reply.Status != 1) {
            m_bRunning = false;
            report(TipCtrl, QStringLiteral("在执行第%1页查询时返回错误,进度中断").arg(page));
            tellReason(QStringLiteral("在执行第%1页查询时返回错误,进度中断:\r\n").arg(page) + reply.Message);
            return;
        }
        int rows = 0;
        const int ran = runRecords(reply.DataXml, &rows);
        if (!m_bRunning) {
            report(TipCtrl, QStringLiteral("进度终止"));
            return;
        }
        if (!m_bWindowAlive) {
            m_bRunning = false;
            return;
        }
        if (m_nTotal > 0 && m_DoneRows.size() >= m_nTotal)
            break;
        if (ran > 0)
            continue;
        if (PageSize <= 0 || rows < PageSize)
            break;
        ++m_nCurPage;
    }
    finish();
}

int CProgress::runRecords(const QString &pageXml, int *pageRows)
{
    DataReplyDocument document;
    QList<ReplyRow> rows;
    *pageRows = 0;
    if (!ReadDataReply(pageXml, &document) || !ReadReplyRows(pageXml, &rows))
        return 0;
    *pageRows = int(rows.size());
    int ran = 0;
    for (const ReplyRow &row : std::as_const(rows)) {
        const QString key = progressRowKey(document.columns, row);
        if (m_DoneRows.contains(key))
            continue;
        // The row's values: put into the tip once where the designer wrote its name, and beside
        // each statement for the data service to put in as values.
        NamedValues values;
        for (const DataReplyColumn &column : std::as_const(document.columns))
            values.insert(column.name, row.value(column.name).text);
        const QString tip = FillReferences(TipSql, {values.lookup(), {}, {}}, ParamLiteral::AsWritten);
        const auto rowValues = [&values](const QString &statement) {
            return StatementValues(statement, values.lookup(), nullptr);
        };
        if (!TipCtrl.isEmpty() && !TipSql.isEmpty() && m_bWindowAlive)
            report(TipCtrl, tip);
        m_DoneRows.insert(key);
        ++ran;
        QString reason;
        if (execute(ItemSql, rowValues(ItemSql), &reason) == 1) {
            ++m_nSuccess;
            if (m_bWindowAlive) {
                const int processed = ++m_nProcessed;
                const int total = m_nTotal;
                // A total of 0 (a continued job whose count failed) leaves the bar where it is.
                if (total > 0) {
                    const int position = int(qMin<qint64>(qint64(processed) * kBarRange / total,
                                                          kBarRange));
                    onInterface([this, position] { setValue(position); });
                }
                report(ProgressCtrl, QString::number(processed));
                report(SuccessCountCtrl, QString::number(m_nSuccess));
            }
            execute(SuccessSql, rowValues(SuccessSql));
        } else {
            ++m_nFailure;
            // The first reasons are kept for the end of the job, with the row's tip.
            if (!reason.isEmpty() && m_FailureReasons.size() < kReasonsKept)
                m_FailureReasons << (tip.isEmpty() ? reason : tip + QStringLiteral(": ") + reason);
            execute(FailureSql, rowValues(FailureSql));
            report(FailureCountCtrl, QString::number(m_nFailure));
        }
        if (!m_bRunning || !m_bWindowAlive)
            return ran;
    }
    return ran;
}

void CProgress::finish()
{
    if (m_bWindowAlive) {
        QString text = m_nFailure > 0 ? QStringLiteral("进度完成,%1条成功,%2条失败").arg(m_nSuccess).arg(m_nFailure)
                                      : QStringLiteral("进度全部完成");
        if (!FinishSql.isEmpty()) {
            report(TipCtrl, QStringLiteral("正在进行最后处理......"));
            const int result = execute(FinishSql, windowValues(FinishSql));
            if (result == 0)
                text = QStringLiteral("最后处理失败");
            else if (result < 0)
                text = QStringLiteral("最后请求服务失败");
        }
        report(TipCtrl, text);
        if (m_nFailure > 0) {
            QString reasons = QStringLiteral("%1条记录处理失败").arg(m_nFailure);
            for (const QString &reason : std::as_const(m_FailureReasons))
                reasons += QStringLiteral("\r\n") + reason;
            if (!m_FailureReasons.isEmpty() && m_nFailure > m_FailureReasons.size())
                reasons += QStringLiteral("\r\n……");
            tellReason(reasons);
        }
    }
    m_bRunning = false;
}

void CProgress::stopWithReason(const QString &reason)
{
    report(TipCtrl, reason.section(QStringLiteral("\r\n"), 0, 0));
    tellReason(reason);
}

void CProgress::tellReason(const QString &reason)
{
    onInterface([this, &reason] {
        platform::prompt().messageBox(this, reason, QStringLiteral("警告"), platform::MB_OK);
    });
}

bool CProgress::onInterface(const std::function<void()> &fn)
{
    bool ran = false;
    platform::CallOnInterfaceThread([&] {
        // Read on the interface thread, where the destructor clears it: the window cannot go
        // while fn runs.
        if (!m_bWindowAlive)
            return;
        fn();
        ran = true;
    });
    return ran;
}

void CProgress::report(const QString &control, const QString &text)
{
    if (control.isEmpty())
        return;
    onInterface([&] {
        MessageArgs args;
        args.Target = control;
        args.Value = text;
        SendMessage(parentWidget(), WM_SENDTOWND, MT_SET_VALUE, LPARAM(&args));
    });
}

QString CProgress::windowValues(const QString &text, QStringList *unfilled)
{
    QString values;
    if (ExtractParamNames(text).isEmpty())
        return values;
    onInterface([&] { values = StatementValues(text, WindowValueLookup(parentWidget()), unfilled); });
    return values;
}

int CProgress::execute(const QString &sql, const QString &values, QString *reason)
{
    if (sql.isEmpty())
        return -1;
    CSendData request;
    request.Command = REQ_EXECUTE_SQL;
    request.CtrlName = Name;
    request.Sql = sql;
    request.Contents = values;
    if (ReadOnlyWindow)
        MarkFromReadOnlyWindow(request);
    CGetData reply;
    // A failed statement is counted, not shown: a box for each record would hold the job up.
    if (!SendRequest(reply, request, FailureBox::NotShown))
        return -1;
    // A statement the data service refuses (a value where none can stand) is refused for every
    // record alike: the job stops and the reason is said once.
    if (reply.Status != 1 && IsRefusalText(reply.Message)) {
        m_bRunning = false;
        const QString reason = reply.Message;
        onInterface([this, &reason] {
            platform::prompt().messageBox(this, reason, QStringLiteral("警告"), platform::MB_OK);
        });
    }
    if (reason && reply.Status != 1)
        *reason = reply.Message;
    return reply.Status == 1 ? 1 : 0;
}
