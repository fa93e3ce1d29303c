/*
 * Logs in as the administrator with the default password and spreads the reply over the session's
 * globals and the main frame. Run goes step by step: find a connection, open the database, send
 * the login, apply the reply; each step needs the one before. A step that fails leaves its reason
 * in m_strFailure and ends the run before any value of the reply is applied.
 */
#include "shell/LoginStandIn.h"

#include "admin/core/CMd5Digest.h"
#include "admin/core/DefaultPassword.h"
#include "data/CDataGateway.h"
#include "data/RequestCode.h"
#include "shell/CMainFrame.h"
#include "shell/RequestSeam.h"
#include "shell/StartupConnection.h"
#include "shell/core/Session.h"

#include <QXmlStreamReader>

namespace {

const QString kAdministrator = QStringLiteral("管理员");

// KEY -> text of the ITEM elements of a totals document.
QHash<QString, QString> readItems(const QString &xml)
{
    QHash<QString, QString> items;
    QXmlStreamReader reader(xml);
    while (!reader.atEnd()) {
        if (reader.readNext() == QXmlStreamReader::StartElement && reader.name() == QLatin1String("ITEM")) {
            const QString key = reader.attributes().value(QLatin1String("KEY")).toString();
            // Keys are upper-cased, so look-ups must use upper case; a repeated key keeps its last
            // text. Broken XML ends the loop with the items read so far.
            items.insert(key.toUpper(), reader.readElementText());
        }
    }
    return items;
}

// Depth 1 is the root, 2 a ROW and 3 its fields. In <R><ROW><ID>7</ID></ROW></R> the depth goes 1,
// 2, 3, back to 2 after the text is read, then 1 and 0.
UserFunctionTree readRights(const QString &xml)
{
    UserFunctionTree tree;
    QXmlStreamReader reader(xml);
    int depth = 0;
    UserFunctionNode *node = nullptr;
    while (!reader.atEnd()) {
        const auto token = reader.readNext();
        if (token == QXmlStreamReader::StartElement) {
            ++depth;
            if (depth == 2 && reader.name() == QLatin1String("ROW")) {
                tree.append(UserFunctionNode());
                // Used only until the next append, which may move the nodes; that ROW sets the
                // pointer anew.
                node = &tree.last();
            } else if (depth == 3 && node) {
                const QString name = reader.name().toString().toUpper();
                const QString text = reader.readElementText();
                // readElementText has already consumed the field's end tag, so the EndElement
                // branch will not count it; without this the next field would be at depth 4 and
                // skipped.
                --depth;
                // Text that is no number reads as 0, so a flag is set by "1" or "-1" but not by
                // "true".
                if (name == QLatin1String("ID")) node->ID = text.toInt();
                else if (name == QLatin1String("PARENTID")) node->ParentID = text.toInt();
                else if (name == QLatin1String("NODETYPE")) node->NodeType = text.toInt();
                else if (name == QLatin1String("SHOWTYPE")) node->ShowType = text.toInt();
                else if (name == QLatin1String("NODENAME")) node->NodeName = text;
                else if (name == QLatin1String("NODESHOW")) node->NodeShow = text.toInt() != 0;
                else if (name == QLatin1String("READONLY")) node->ReadOnly = text.toInt() != 0;
                else if (name == QLatin1String("NOADD")) node->NoAdd = text.toInt() != 0;
                else if (name == QLatin1String("NODELETE")) node->NoDelete = text.toInt() != 0;
                else if (name == QLatin1String("CTRLSET")) node->CtrlSet = text;
            }
        } else if (token == QXmlStreamReader::EndElement) {
            // The ROW is closed, so nothing outside a ROW can write into its node.
            if (depth == 2)
                node = nullptr;
            --depth;
        }
    }
    return tree;
}

} // namespace

// Replaces the whole login state: an item absent from the reply becomes empty or 0, not the
// earlier value. Only the last login time is kept when its text is missing or in another format.
void LoginStandIn::ApplyLoginReply(CMainFrame &frame, const QString &userName,
                                   const QString &digest, const CGetData &reply)
{
    const QHash<QString, QString> items = readItems(reply.TotalsXml);
    g_strUserName = userName;
    g_strPasswordDigest = digest;
    g_nMayDesign = items.value(QStringLiteral("MAYDESIGN")).toInt() != 0 ? 1 : 0;
    g_strUserLevel = items.value(QStringLiteral("GROUPLEVEL"));
    g_strParentLevel = items.value(QStringLiteral("PARENTLEVEL"));
    g_strGroupName = items.value(QStringLiteral("GROUPNAME"));
    g_strMainCaption = items.value(QStringLiteral("MAINWNDCAPTION"));
    g_nIsLevel = items.value(QStringLiteral("ISLEVEL")).toInt();
    frame.AutoSet() = items.value(QStringLiteral("AUTOSET"));
    frame.NavigateName() = items.value(QStringLiteral("NAVIGATENAME"));
    const QDateTime last = QDateTime::fromString(items.value(QStringLiteral("LASTTIME")),
                                                 QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (last.isValid())
        frame.LastLoginTime() = last;
    frame.RightsTree() = readRights(reply.DataXml);
}

bool LoginStandIn::Run(CMainFrame &frame)
{
    if (!FindDatabaseConnection(&frame)) {
        m_strFailure = QStringLiteral("no database connection");
        return false;
    }
    if (!frame.DataGateway().OpenLocalDatabase()) {
        m_strFailure = QStringLiteral("the database does not open");
        return false;
    }
    // The request carries the digest, not the password, and the same digest is kept for the
    // session.
    const QString digest = CMd5Digest().HexDigest(DefaultUserPassword());
    CSendData request;
    request.Command = REQ_LOGIN;
    request.CtrlName = kAdministrator;
    request.KeyValue = digest;
    const std::unique_ptr<CGetData> reply = SendShellRequest(request);
    // No reply at all is treated like a refusal; only status 1 is a login.
    if (!reply || reply->Status != 1) {
        m_strFailure = QStringLiteral("the administrator's login was refused");
        return false;
    }
    ApplyLoginReply(frame, kAdministrator, digest, *reply);
    return true;
}
