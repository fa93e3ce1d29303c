#include "data/Triggers.h"

#include "data/CADORecordset.h"
#include "data/CLocalDataService.h"
#include "data/CSendData.h"
#include "data/RequestCode.h"
#include "foundation/SafeLiteral.h"

QString CollectTriggerStatements(CADORecordset &triggers, int moment, const ReferenceSources &sources)
{
    if (!triggers.SetFilter(QStringLiteral("STime=%1").arg(moment)) || triggers.IsEOF())
        return {};
    QString result;
    for (triggers.MoveFirst(); !triggers.IsEOF(); triggers.MoveNext()) {
        const QString script = triggers.GetFieldText(QStringLiteral("SQLText"), 6, 1);
        if (!result.isEmpty())
            result += QStringLiteral("\r\n");
        result += FillReferences(script, sources, ParamLiteral::Sql);
    }
    return result;
}

void CollectControlTriggers(CLocalDataService &service, const CSendData &request,
                            TriggerStage stage, const ReferenceLookup &question,
                            const ReferenceLookup &stored, ControlTriggerScripts &scripts,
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
    const ReferenceSources plain{question, {}, SessionBuiltIns(session)};
    const ReferenceSources withRow{question, stored, SessionBuiltIns(session)};
    auto collect = [&](int moment, bool fillRow) {
        return CollectTriggerStatements(triggers, moment, fillRow ? withRow : plain);
    };
    const bool before = stage != TriggerStage::AfterStore;
    const bool after = stage != TriggerStage::BeforeStore;
    switch (request.Command) {
    case REQ_ADD_RECORD:
        if (before) {
            scripts.BeforeSave = collect(TM_BEFORE_SAVE, false);
            scripts.OwnBefore = collect(TM_BEFORE_INSERT, false);
        }
        if (after) {
            scripts.AfterSave = collect(TM_AFTER_SAVE, false);
            scripts.OwnAfter = collect(TM_AFTER_INSERT, false);
        }
        break;
    case REQ_UPDATE_RECORD:
        if (before) {
            scripts.BeforeSave = collect(TM_BEFORE_SAVE, false);
            scripts.OwnBefore = collect(TM_BEFORE_UPDATE, true);
        }
        if (after) {
            scripts.AfterSave = collect(TM_AFTER_SAVE, false);
            scripts.OwnAfter = collect(TM_AFTER_UPDATE, true);
        }
        break;
    case REQ_DELETE_RECORD:
        if (before)
            scripts.OwnBefore = collect(TM_BEFORE_DELETE, true);
        if (after)
            scripts.OwnAfter = collect(TM_AFTER_DELETE, true);
        break;
    default:
        break;
    }
}
