#include "data/Triggers.h"

#include "data/CADORecordset.h"
#include "data/CLocalDataService.h"
#include "data/CSendData.h"
#include "data/ContentsParams.h"
#include "data/RequestCode.h"
#include "data/RowReferences.h"
#include "foundation/SafeLiteral.h"

namespace {

} // namespace

QString CollectTriggerStatements(CADORecordset &triggers, const CSendData &request, int moment,
                                 const SessionContext &session)
{
    if (!triggers.SetFilter(QStringLiteral("STime=%1").arg(moment)) || triggers.IsEOF())
        return {};
    QString result;
    for (triggers.MoveFirst(); !triggers.IsEOF(); triggers.MoveNext()) {
        QString script = triggers.GetFieldText(QStringLiteral("SQLText"), 6, 1);
        FillParamsFromContents(script, request.Contents);
        if (!result.isEmpty())
            result += QStringLiteral("\r\n");
        result += script;
    }
    ReplaceSessionMacros(result, session, ParamLiteral::Sql);
    return result;
}

void CollectControlTriggers(CLocalDataService &service, const CSendData &request,
                            CADORecordset &recordset, ControlTriggerScripts &scripts,
                            const SessionContext &session)
{
    if (request.RunTriggers == 0 || request.Param < 0 || request.CtrlName.isEmpty())
        return;
    CADORecordset triggers(&service.Connection());
    if (!triggers.OpenQuery(QStringLiteral("select STime,SQLText FROM TheTrigger where ID=%1 and "
                                           "CtrlName=%2")
                                .arg(request.Param)
                                .arg(SqlStringLiteral(request.CtrlName)))
        || !triggers.IsOpen() || triggers.GetRecordCount() == 0)
        return;
    auto collect = [&](int moment, bool fillRow) {
        QString script = CollectTriggerStatements(triggers, request, moment, session);
        if (fillRow && script.contains(u'~'))
            SubstituteRowReferences(script, recordset);
        return script;
    };
    switch (request.Command) {
    case REQ_ADD_RECORD:
        scripts.BeforeSave = collect(TM_BEFORE_SAVE, false);
        scripts.AfterSave = collect(TM_AFTER_SAVE, true);
        scripts.OwnBefore = collect(TM_BEFORE_INSERT, false);
        scripts.OwnAfter = collect(TM_AFTER_INSERT, true);
        break;
    case REQ_UPDATE_RECORD:
        scripts.BeforeSave = collect(TM_BEFORE_SAVE, false);
        scripts.AfterSave = collect(TM_AFTER_SAVE, false);
        scripts.OwnBefore = collect(TM_BEFORE_UPDATE, true);
        scripts.OwnAfter = collect(TM_AFTER_UPDATE, true);
        break;
    case REQ_DELETE_RECORD:
        scripts.OwnBefore = collect(TM_BEFORE_DELETE, true);
        scripts.OwnAfter = collect(TM_AFTER_DELETE, true);
        break;
    default:
        break;
    }
}
