/*
 * Answers a decoded client request on a pair of services leased for it, from many threads at once.
 * Dispatch sends logins to login, which turns the reply's rights into a session and its token;
 * later requests look that session up by token. Keep-alive, logout and file transfers are answered
 * here, and the rest runs on the full or the restricted service as SessionRoadOf decides. Logins
 * and changes of rights meet at m_rightsLock, while the session table, the upload store and the
 * modem starter are shared by all requests.
 */
#include "server/core/RequestDispatcher.h"

#include "data/NoDesignRightAccess.h"
#include "data/ReplyStatus.h"
#include "data/RequestCode.h"
#include "platform/db/AdoConnection.h"
#include "report/core/BuildReportRequest.h"
#include "data/RequestGate.h"
#include "server/core/ServerFiles.h"
#include "server/core/SessionsAffected.h"
#include "foundation/Session.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace {

// A flag column as text: a non-zero number or "true".
bool isTrueText(const QString &text)
{
    // Any integer but 0 counts as true, so "2" and "-1" do; " TRUE " does as well, while empty
    // text and "1.5" are neither an integer nor the word and give false.
    bool isNumber = false;
    const int number = text.trimmed().toInt(&isNumber);
    return isNumber ? number != 0 : text.trimmed().compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
}

// The session values of a login reply's TotalsXml (ITEM elements by KEY).
SessionContext sessionFromLogin(const QString &userName, const QString &totals)
{
    SessionContext context;
    context.UserName = userName;
    QXmlStreamReader reader(totals);
    while (!reader.atEnd()) {
        reader.readNext();
        if (!reader.isStartElement() || reader.name() != QLatin1String("ITEM"))
            continue;
        // The attributes must be read first: readElementText moves the reader on to the end tag,
        // where they are gone. Malformed XML ends the loop with the values found so far.
        const QString key = reader.attributes().value(QLatin1String("KEY")).toString();
        const QString value = reader.readElementText();
        if (key == QLatin1String("MAYDESIGN"))
            context.MayDesign = isTrueText(value) ? 1 : 0;
        else if (key == QLatin1String("GROUPLEVEL"))
            context.UserLevel = value;
        else if (key == QLatin1String("PARENTLEVEL"))
            context.ParentLevel = value;
        else if (key == QLatin1String("GROUPNAME"))
            context.GroupName = value;
    }
    return context;
}

// The document with one more ITEM at the end of its root.
QString withItem(const QString &document, const QString &key, const QString &value)
{
    // In well-formed text the last "</" opens the root's closing tag, so "<A><B/></A>" gets the
    // item just before "</A>". A self-closed root has none, and the document is returned without
    // the item.
    const qsizetype rootEnd = document.lastIndexOf(QLatin1String("</"));
    if (rootEnd < 0)
        return document;
    // Written through the XML writer so that markup characters in the key or value are escaped.
    QString item;
    QXmlStreamWriter writer(&item);
    writer.writeStartElement(QStringLiteral("ITEM"));
    writer.writeAttribute(QStringLiteral("KEY"), key);
    writer.writeCharacters(value);
    writer.writeEndElement();
    return document.left(rootEnd) + item + document.mid(rootEnd);
}

} // namespace

// The callback given to m_sessions copies m_uploads, so m_uploads must be constructed first. The
// order of the members in the class decides this, not the order of this list.
RequestDispatcher::RequestDispatcher(const ServerOptions &options)
    : m_home(options.home), m_maxFileBytes(options.maxRequestBytes), m_maxLoginsPerUser(options.maxLoginsPerUser),
      m_timeLimitSeconds(options.timeLimitSeconds),
      m_uploads(std::make_shared<PendingUploads>(
          options.maxImportBytes, UploadBounds{options.uploadQuotaBytes, options.diskReserveBytes})),
      m_sessions(std::chrono::seconds(options.sessionIdleSeconds),
                 [uploads = m_uploads](const SessionContext &ended) { uploads->EndSession(ended.SessionId); }),
      m_smsStarter(std::make_shared<SmsServiceStarter>(platform::ChildLifetime::Owned)), m_pool(options.threads),
      m_sessionShare(SessionShareOf(options.threads))
{
    const qint64 maxResultBytes = options.maxReplyBytes;
    // Every service of the pool gets the same starter and upload store, so a request finds the
    // same state whichever pair it leases.
    m_pool.ForEachService([this, maxResultBytes](CLocalDataService &service) {
        InstallReportHandlers(service);
        service.ShareSmsStarter(m_smsStarter);
        service.ShareUploads(m_uploads);
        service.Connection().GetConnection()->setMaxResultBytes(maxResultBytes);
        service.ResetSessionsAfterReply(true);
    });
}

bool RequestDispatcher::OpenDatabase(const QString &connectionString, QString *error)
{
    return m_pool.Open(connectionString, m_home, m_timeLimitSeconds, error);
}

void RequestDispatcher::CloseDatabase()
{
    m_pool.Close();
}

std::unique_ptr<CGetData> RequestDispatcher::login(CLocalDataService &service, CSendData &request,
                                                   const QString &peer, QString *userName)
{
    *userName = request.CtrlName;
    // A re-login runs as a plain login; the code is changed in a copy, so the caller's request
    // keeps its own.
    CSendData asLogin(request);
    asLogin.Command = REQ_LOGIN;
    // Shared, so logins run side by side. It is held until the return, past Create, because a
    // change of rights can end only sessions that are already in the table.
    std::shared_lock<std::shared_mutex> lock(m_rightsLock);
    std::unique_ptr<CGetData> reply = service.ExecuteRequest(&asLogin, SessionContext());
    if (reply && reply->Status == REPLY_OK) {
        const SessionContext session = sessionFromLogin(request.CtrlName, reply->TotalsXml);
        reply->Token = m_sessions.Create(session, peer, m_maxLoginsPerUser);
        // The uploads of all the user's logins count against one quota.
        if (const auto created = m_sessions.Find(reply->Token))
            m_uploads->SetOwner(created->Context.SessionId, UserKey(request.CtrlName));
        // The client sends no more of the session's requests at once than the server runs.
        reply->TotalsXml = withItem(reply->TotalsXml, kRequestShareKey, QString::number(m_sessionShare));
    }
    return reply;
}

std::unique_ptr<CGetData> RequestDispatcher::changeRights(CLocalDataService &service,
                                                          CSendData &request,
                                                          const SessionContext &session, int token)
{
    std::unique_lock<std::shared_mutex> lock(m_rightsLock);
    // Worked out before the change runs, since executing it may overwrite the very data that tells
    // whom it concerns.
    const AffectedSessions affected = SessionsAffectedBy(service.Connection(), request);
    std::unique_ptr<CGetData> reply = service.ExecuteRequest(&request, session);
    // A change that failed ends no session. The exclusive lock is still held here, so no login can
    // slip in between the change and the ending of sessions.
    if (reply && reply->Status == REPLY_OK)
        m_sessions.EndWhere([&](const SessionContext &other) { return affected.Matches(other); },
                            token);
    return reply;
}

// The text says that the request's changes were undone, so it fits only a request whose work was
// rolled back.
QString TimeLimitText(int seconds)
{
    return QStringLiteral("请求执行超过了服务器允许的%1秒(--time-limit),已被中止,它所做的修改已撤销,请缩小范围后再试")
        .arg(seconds);
}

QString SessionShareText(int share, int queued)
{
    // Each arg call fills the lowest marker left, so share must come before queued.
    return QStringLiteral("同一用户同时进行的请求已达%1个,另有%2个在排队,服务器拒绝了这个请求,请等前面的请求结束后再试")
        .arg(share)
        .arg(queued);
}

// Both services are reset because the caller doesn't know which one Dispatch used. The constructor
// turned on resetting after the reply, so this call has to follow each request.
void RequestDispatcher::AfterReply(WorkerServices &services)
{
    services.full.ResetSessionAfterReply();
    services.restricted.ResetSessionAfterReply();
}

std::unique_ptr<CGetData> RequestDispatcher::Dispatch(WorkerServices &leased, CSendData &request,
                                                      const QString &peer, QString *userName,
                                                      RequestCancel *cancel)
{
    const int code = request.Command;
    WorkerServices *const services = &leased;
    // Detaches on every return, before the caller can give the services back, so a late cancel
    // can't hit the statement of the next request that leases them.
    const RequestCancel::Scope cancelScope(cancel, services);
    if (code == REQ_LOGIN || code == REQ_RELOGIN) {
        // Relations made outside the server (psql, another program) are granted from here on.
        m_pool.SecureGrants(*services, true);
        return login(services->full, request, peer, userName);
    }
    // These codes run with an empty session context, and *userName is left as the caller set it.
    if (!NeedsSessionToken(code))
        return services->full.ExecuteRequest(&request, SessionContext());

    const std::optional<ServerSession> session = m_sessions.Touch(request.Token, peer);
    if (!session)
        return MakeServerReply(REPLY_TOKEN_EXPIRED);
    // Not idle while it runs: its idle time counts from its end.
    struct UsedUntilNow {
        SessionTable &sessions;
        int token;
        explicit UsedUntilNow(SessionTable &table, int t) : sessions(table), token(t) { sessions.Begin(token); }
        // Runs on every return below, also after a logout, when the session of this token has
        // already been ended.
        ~UsedUntilNow() { sessions.Used(token); }
    } usedUntilNow{m_sessions, request.Token};
    // Refers into the local copy of the session, so it stays valid when the table's entry ends
    // while the request runs.
    const SessionContext &context = session->Context;
    *userName = context.UserName;

    if (code == REQ_KEEP_ALIVE)
        return MakeServerReply(REPLY_OK);
    if (code == REQ_LOGOUT) {
        m_sessions.End(request.Token);
        return MakeServerReply(REPLY_OK);
    }
    switch (code) {
    case REQ_UPLOAD_FILE: {
        // Starts as a failure, which stands unless the transfer sets another status.
        auto reply = MakeServerReply(REPLY_FAILED);
        ServerUploadFile(m_home, *m_uploads, context.SessionId, request, *reply);
        return reply;
    }
    case REQ_DOWNLOAD_FILE: {
        auto reply = MakeServerReply(REPLY_FAILED);
        ServerDownloadFile(m_home, *m_uploads, context.SessionId, request, *reply, m_maxFileBytes);
        return reply;
    }
    default:
        break;
    }
    // Kept instead of returned at once, so that the grants are secured after the statement has run
    // and before the client learns the result.
    std::unique_ptr<CGetData> reply;
    switch (SessionRoadOf(services->full, request, context)) {
    case SessionRoad::Refused:
        return MakeServerReply(REPLY_FAILED, NoDesignRightText());
    case SessionRoad::Full:
        reply = ChangesRights(code) ? changeRights(services->full, request, context, request.Token)
                                    : services->full.ExecuteRequest(&request, context);
        break;
    case SessionRoad::Restricted:
        // On the restricted connection the engine refuses what the session may not do.
        reply = ExecuteRestricted(services->restricted, request, context);
        break;
    }
    // A designer's statement, or a stored script run with the owner's rights, may have made a view.
    m_pool.SecureGrants(*services);
    return reply;
}
