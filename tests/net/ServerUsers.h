#pragma once
// Users of a network suite's server: a login by name and password, a request sent with a
// session's token, statements run as 管理员, and a department without the design right whose
// users log in with their names as passwords.
#include "admin/digest/CMd5Digest.h"
#include "data/CGetData.h"
#include "data/CSendData.h"
#include "data/ReplyStatus.h"
#include "data/RequestCode.h"
#include "data/RequestPath.h"
#include "foundation/Settings.h"

#include <QStringList>

#include <memory>

// One exchange on the wire with the token, without the request path's boxes and re-login.
inline std::unique_ptr<CGetData> SendWithToken(int token, CSendData send)
{
    send.Token = token;
    return RequestRoundTrip(send, kDefaultReplyWaitSeconds * 1000);
}

// The session token of the login; -1 when it was refused.
inline int LoginAs(const QString &user, const QString &password)
{
    CSendData send;
    send.Command = REQ_LOGIN;
    send.CtrlName = user;
    send.KeyValue = CMd5Digest().HexDigest(password);
    CGetData reply;
    if (SendRequest(reply, send) != 1 || reply.Status != REPLY_OK)
        return -1;
    return reply.Token;
}

// Runs each statement as 管理员; false, with the statement and the reply's message in *failure,
// at the first that fails.
inline bool RunAsAdmin(const QStringList &statements, QString *failure)
{
    const int admin = LoginAs(QStringLiteral("管理员"), QStringLiteral("619"));
    CSendData send;
    send.Command = REQ_EXECUTE_SQL;
    for (const QString &statement : statements) {
        send.Sql = statement;
        const auto done = SendWithToken(admin, send);
        if (!done || done->Status != REPLY_OK) {
            *failure = statement + QStringLiteral(": ") + (done ? done->Message : QStringLiteral("no reply"));
            return false;
        }
    }
    return true;
}

// The statements that make department 0S1, without the design right, with the users.
inline QStringList NoDesignUsersSql(const QStringList &users)
{
    QStringList statements = {
        QStringLiteral("delete from UserOption where GroupLevel='0S1'"),
        QStringLiteral("insert into UserOption(GroupName,GroupLevel,ParentLevel,MayDesign) values('0S1','0S1','00',0)")};
    for (const QString &user : users)
        statements << QStringLiteral("insert into UserList(UserName,GroupLevel,TheOption) values('%1','0S1','%2')")
                          .arg(user, CMd5Digest().HexDigest(user));
    return statements;
}
