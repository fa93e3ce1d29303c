/*
 * Turns the trigger rows of one control into bound scripts for a record request.
 * CollectControlTriggers reads the rows with a single query, then picks moments by command and
 * stage. For each moment it has CollectTriggerStatements filter that same record set and join the
 * matching rows' scripts. One refusal text is shared by these calls, and once it is set the whole
 * collection fails.
 */
#include "data/Triggers.h"

#include "data/CADORecordset.h"
#include "data/CLocalDataService.h"
#include "data/CSendData.h"
#include "data/RequestCode.h"
#include "data/StatementLiteral.h"
#include "foundation/SafeLiteral.h"

// refusal must be empty on entry: it is tested after each row, so an older reason would discard
// the first script bound here. The filter set here stays on the record set when the call returns.
BoundScript CollectTriggerStatements(CADORecordset &triggers, int moment, const ReferenceSources &sources,
                                     adodb::Engine engine, QString *refusal)
{
    if (!triggers.SetFilter(QStringLiteral("STime=%1").arg(moment)) || triggers.IsEOF())
        return {};
    BoundScript result;
    for (triggers.MoveFirst(); !triggers.IsEOF(); triggers.MoveNext()) {
        const QString script = triggers.GetFieldText(QStringLiteral("SQLText"), 6, 1);
        result += BindScript(script, sources, engine, nullptr, refusal);
        if (!refusal->isEmpty())
            return {};
    }
    return result;
}

bool CollectControlTriggers(CLocalDataService &service, const CSendData &request,
                            TriggerStage stage, const ValueLookup &question,
                            const ValueLookup &stored, ControlTriggerScripts &scripts,
                            const SessionContext &session)
{
    if (request.RunTriggers == 0 || request.Param < 0 || request.CtrlName.isEmpty())
        return true;
    CADORecordset triggers(&service.Connection());
    if (!triggers.OpenQuery(QStringLiteral("select STime,SQLText FROM TheTrigger where ID=%1 and "
                                           "CtrlName=%2")
                                .arg(request.Param)
                                .arg(SqlStringLiteral(request.CtrlName)))
        || !triggers.IsOpen() || triggers.GetRecordCount() == 0)
        return true;
    ReferenceSources plain{{}, {}, SessionBuiltIns(session)};
    plain.questionValues = question;
    ReferenceSources withRow = plain;
    withRow.tildeValues = stored;
    // Each value bound to its statement as the engine reads the script; a value that would have
    // to stand where none can refuses the save with the reason.
    const adodb::Engine engine = service.Connection().GetEngine();
    QString refusal;
    // After a refusal the remaining moments give empty scripts without being bound, so the first
    // reason is the one reported.
    auto collect = [&](int moment, bool fillRow) {
        return refusal.isEmpty()
            ? CollectTriggerStatements(triggers, moment, fillRow ? withRow : plain, engine, &refusal)
            : BoundScript();
    };
    // The two flags are tested by exclusion so that All sets both; BeforeStore gives before true
    // and after false.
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
            // The save scripts get no stored values even in an update; only the update's own
            // scripts are filled from withRow.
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
    if (refusal.isEmpty())
        return true;
    // Clears all four scripts, including those bound before the refusal and any the caller passed
    // in, so no partial set can run.
    scripts = ControlTriggerScripts();
    service.Connection().SetLastError(refusal);
    return false;
}
