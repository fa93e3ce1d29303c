#pragma once
// The one object through which the program reaches its own database: it holds the in-process
// data service, whose first connection is the program's database connection; opens that database
// at start-up and after a restore, recognises the engine, brings an older "SQL Server" system
// database up to the current columns, keys and defaults, and marks in the stored window designs
// which controls have triggers and SQL calculations. It also carries what the request path needs
// for the requests it sends to the application server instead (the wait for their replies, how
// the interface thread waits for them, how many may be under way at once).
#include "data/CLocalDataService.h"
#include "data/LoginRights.h"
#include "data/RequestGate.h"
#include "data/RequestSlots.h"
#include "foundation/Settings.h"

#include <QString>

#include <functional>

class CDlgFile1;
class CGetData;
class ReplyWaiter;

class CDataGateway {
public:
    // Creates the local cache database file (an "Access" database with the system tables). The
    // schema creation lives with the administration; the program installs it here.
    using CacheDatabaseCreator = std::function<bool(const QString &path)>;
    // The network client's local copy of the server's modules and panels, in the program folder.
    static inline const QString kCacheFile = QStringLiteral("xtgl.dvi");

    CDataGateway();
    ~CDataGateway();
    CDataGateway(const CDataGateway &) = delete;
    CDataGateway &operator=(const CDataGateway &) = delete;

    CLocalDataService &DataService() { return m_service; }
    // The program's database connection, under the data service's lock while the use lives: the
    // report worker's requests run on it at the same time.
    ConnectionUse UseConnection() { return m_service.Shared().Use(); }
    // The same for users that keep it and take a use for each piece of work.
    SharedConnection Shared() { return m_service.Shared(); }

    // 1 when a database is open afterwards, else 0.
    int OpenLocalDatabase();
    // Sets g_process.DbKind from the connection string: 0 for the Jet provider (or SQLite), 1 for
    // SQLOLEDB (or PostgreSQL); any other string leaves it.
    void DetectEngine();
    // Stand-alone setting with a "SQL Server" database only: the schema upgrade, then the
    // rule-flag marking.
    void UpgradeDatabase();
    void UpdateDesignRuleFlags();

    static void SetCacheDatabaseCreator(CacheDatabaseCreator creator);

    // How long a request to the application server waits for its reply once it is sent: the
    // time the server may work on it (BaseSet ReplyWaitSeconds, read at start-up).
    int ReplyWaitMs() const { return m_replyWaitMs; }
    void SetReplyWaitMs(int ms) { m_replyWaitMs = ms; }
    // How the interface thread waits for a reply of the server (the client's window with its
    // cancel button); null: it simply waits. Not owned.
    ReplyWaiter *Waiter() const { return m_waiter; }
    void SetWaiter(ReplyWaiter *waiter) { m_waiter = waiter; }
    // The requests of the session under way at the server at once (limited to its share).
    RequestSlots &ServerSlots() { return m_serverSlots; }
    // The rights the session's logins brought (network setting).
    LoginRights &SessionRights() { return m_sessionRights; }
    // Called on the interface thread when a login the request path made again brought other
    // rights (its reply): the main window takes them and tells the user once; requestRefused when
    // the request that found its session ended was refused for it rather than sent again.
    using RightsChangedHandler = std::function<void(const CGetData &loginReply, bool requestRefused)>;
    const RightsChangedHandler &RightsChanged() const { return m_rightsChanged; }
    void SetRightsChanged(RightsChangedHandler handler) { m_rightsChanged = std::move(handler); }

private:
    void markRuleFlags(const QString &select, int trigger);
    void upgradePostgresSchema();

    CLocalDataService m_service;
    int m_replyWaitMs = kDefaultReplyWaitSeconds * 1000;
    ReplyWaiter *m_waiter = nullptr;
    RequestSlots m_serverSlots{kDefaultRequestShare};
    LoginRights m_sessionRights;
    RightsChangedHandler m_rightsChanged;
};

// 1 when the record or a record below it is named name (the first such record in depth-first
// order gets the flag of its kind), else 0. trigger: 1 trigger, 0 SQL calculation.
int MarkControlRuleFlag(CDlgFile1 &record, const QString &name, int trigger);
int MarkChildRuleFlags(std::vector<std::unique_ptr<CDlgFile1>> &children, const QString &name,
                       int trigger);
