#pragma once
// Trigger scripts of a saving control (table TheTrigger: ID = window, CtrlName, STime = moment,
// SQLText), collected for one record request with the record's values put in, and run by the
// record handlers around the store inside their transaction.
#include "data/SessionContext.h"

#include <QString>

class CADORecordset;
class CLocalDataService;
class CSendData;

// The moments of a trigger row.
enum TriggerMoment : int {
    TM_BEFORE_SAVE = 0,
    TM_BEFORE_INSERT = 1,
    TM_BEFORE_UPDATE = 2,
    TM_BEFORE_DELETE = 3,
    TM_AFTER_SAVE = 4,
    TM_AFTER_INSERT = 5,
    TM_AFTER_UPDATE = 6,
    TM_AFTER_DELETE = 7,
};

// The four scripts of one request, by role.
struct ControlTriggerScripts {
    QString BeforeSave;
    QString OwnBefore;
    QString AfterSave;
    QString OwnAfter;
};

// Fills the scripts for the request's Command (3 add, 4 update, 5 delete; others get none) from
// the rows of (Param, CtrlName); nothing when RunTriggers is 0, Param is negative or CtrlName is
// empty. The "~name" references of the scripts the record fills (update: own before, own after;
// add: after-save and own after; delete: both) take the values of the current record of
// recordset, the stored record before the change.
void CollectControlTriggers(CLocalDataService &service, const CSendData &request,
                            CADORecordset &recordset, ControlTriggerScripts &scripts,
                            const SessionContext &session);

// Every script of one moment among the trigger rows, joined by "\r\n", with the "?name"
// parameters filled from the request's Contents and the user built-ins replaced.
QString CollectTriggerStatements(CADORecordset &triggers, const CSendData &request, int moment,
                                 const SessionContext &session);
