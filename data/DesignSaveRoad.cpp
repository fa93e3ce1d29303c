/*
 * Sends a design save in a loop until it is stored, fails, is lost on the way or is ended by the
 * designer's answer. The caller's version carries the state from round to round: each send takes
 * it as Text5, and a stored save or the choice to overwrite puts the reply's Text10 into it.
 */
#include "data/DesignSaveRoad.h"

#include "data/CGetData.h"
#include "data/CSendData.h"
#include "data/DesignVersion.h"
#include "data/RequestPath.h"
#include "platform/Prompt.h"

QString DesignChangedQuestion()
{
    return QStringLiteral("这个设计在您打开之后已被他人保存。\n"
                          "是: 用您的设计覆盖他人保存的设计\n"
                          "否: 重新打开已保存的设计(放弃您的修改)\n"
                          "取消: 暂不保存,继续设计");
}

DesignSaveEnd SendDesignSave(QObject *owner, CSendData &request, QString *version, CGetData &reply)
{
    while (true) {
        request.Text5 = *version;
        // Nothing of the refused round may be read as the answer to this one.
        reply = CGetData();
        const bool sent = SendWriteRequest(reply, request) == 1;
        // Tested first, because without a reply neither sent nor Status tells whether the design
        // was stored.
        if (reply.OutcomeUnknown) {
            // The server may have stored it: the next save may store over this one too, without
            // taking it for another designer's.
            *version = VersionsAfterUnknownSave(*version, SentDesignVersion(request));
            return DesignSaveEnd::OutcomeUnknown;
        }
        if (sent && reply.Status == 1) {
            *version = reply.Text10;
            return DesignSaveEnd::Saved;
        }
        if (!sent || !IsDesignChangedReply(reply))
            return DesignSaveEnd::Failed;
        switch (platform::prompt().messageBox(owner, DesignChangedQuestion(), QStringLiteral("警告"),
                                              platform::MB_YESNOCANCEL | platform::MB_ICONWARNING)) {
        case platform::IDYES:
            // Over the design stored now, and only over that one.
            *version = reply.Text10;
            // Should yet another save come in while the box is open, the version differs again and
            // the question returns.
            continue;
        case platform::IDNO:
            return DesignSaveEnd::Reload;
        default:
            return DesignSaveEnd::Kept;
        }
    }
}

bool DesignSaveToBeTold(DesignSaveEnd end, const std::function<void()> &reload)
{
    switch (end) {
    case DesignSaveEnd::Saved:
    case DesignSaveEnd::Failed:
        return true;
    case DesignSaveEnd::Reload:
        reload();
        return false;
    case DesignSaveEnd::OutcomeUnknown:
    case DesignSaveEnd::Kept:
        break;
    }
    return false;
}
