#pragma once
// The local table Report of generated pages: every run first deletes all rows, then stores one row
// per page (Page, and Contents the archived CReportBand). The store has a connection of its own to
// the program's database, so a report worker never shares the interface thread's connection.
#include "data/CDbConnection.h"

#include <QString>

#include <memory>
#include <vector>

class CReportBand;

class ReportPageStore {
public:
    // Opens a connection with the program database's connection string.
    explicit ReportPageStore(const QString &connectionString);

    bool IsOpen() const { return m_db.IsOpen(); }
    QString LastError() const { return m_db.GetLastError(); }

    // Deletes the rows of the last report and stores these pages, all in one transaction.
    bool Store(const std::vector<std::unique_ptr<CReportBand>> &pages);
    // The stored page n; null when no row holds it or its contents do not load.
    std::unique_ptr<CReportBand> Load(int page);
    // The page numbers stored, in page order.
    std::vector<int> StoredPages();

private:
    CDbConnection m_db;
};
