/*
 * Writes generated report pages to the table Report and reads them back as CReportBand objects.
 * Store replaces the whole table in a transaction, while Load and StoredPages only query it. The
 * three share one connection, and each opens its own recordset on it.
 */
#include "report/core/ReportPageStore.h"

#include "data/CADORecordset.h"
#include "report/core/CReportBand.h"
#include "report/core/ReportTemplateStore.h"

ReportPageStore::ReportPageStore(const QString &connectionString)
{
    // Pages are archived by class name, so the classes are registered before a page can be read.
    RegisterReportClasses();
    m_db.Open(connectionString);
}

bool ReportPageStore::Store(const std::vector<std::unique_ptr<CReportBand>> &pages)
{
    if (!m_db.IsOpen() || m_db.BeginTrans() == 0)
        return false;
    bool ok = m_db.Execute(QStringLiteral("delete from Report"));
    CADORecordset rs(&m_db);
    ok = ok && rs.OpenQuery(QStringLiteral("select * from Report"));
    for (const auto &page : pages) {
        if (!ok)
            break;
        // The chain stops at the first step that fails, and ok then ends the loop and leads to the
        // rollback.
        ok = rs.AddNew() && rs.SetFieldShort(QStringLiteral("Page"), short(page->PageNo))
            && rs.SetFieldObject(page.get(), QStringLiteral("Contents")) && rs.Update();
    }
    // Closed on success and failure alike, before the transaction ends.
    rs.Close();
    if (!ok) {
        m_db.RollbackTrans();
        return false;
    }
    return m_db.CommitTrans();
}

std::unique_ptr<CReportBand> ReportPageStore::Load(int page)
{
    CADORecordset rs(&m_db);
    if (!m_db.IsOpen()
        || !rs.OpenQuery(QStringLiteral("select * from Report where Page=%1").arg(page))
        || rs.IsEOF())
        return nullptr;
    std::unique_ptr<CObject> object = rs.GetFieldObject(QStringLiteral("Contents"));
    // Ownership moves only after the cast succeeds; an object of another class stays with its
    // pointer and is freed on return.
    if (auto *band = dynamic_cast<CReportBand *>(object.get())) {
        object.release();
        return std::unique_ptr<CReportBand>(band);
    }
    return nullptr;
}

std::vector<int> ReportPageStore::StoredPages()
{
    std::vector<int> numbers;
    CADORecordset rs(&m_db);
    if (!m_db.IsOpen() || !rs.OpenQuery(QStringLiteral("select Page from Report order by Page")))
        return numbers;
    for (; !rs.IsEOF(); rs.MoveNext()) {
        int page = 0;
        if (rs.GetFieldInt(QStringLiteral("Page"), page))
            numbers.push_back(page);
    }
    return numbers;
}
