#pragma once
// Trigger scripts of a saving control (table TheTrigger: ID = window, CtrlName, STime = moment,
// SQLText), collected for one record request with the record's values put in, and run by the
// record handlers around the store inside their transaction: the scripts before the store are
// collected once the record holds what will be stored, those after it once it is stored.
#include "data/SessionContext.h"
#include "data/StatementLiteral.h"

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
    BoundScript BeforeSave;
    BoundScript OwnBefore;
    BoundScript AfterSave;
    BoundScript OwnAfter;
};

// Which of a request's scripts are collected: those run before the store (before-save and own
// before-script), those run after it, or all four (a delete, whose record does not change).
enum class TriggerStage { BeforeStore, AfterStore, All };

// Fills the scripts of the stage for the request's Command (3 add, 4 update, 5 delete; others get
// none) from the rows of (Param, CtrlName); nothing when RunTriggers is 0, Param is negative or
// CtrlName is empty. Each script is filled in one pass over its designer's text: "?name" from
// question, the user built-ins, and the "~name" references of the scripts the stored record fills
// (update: own before, own after; delete: both) from stored, the stored record before the
// change. An add's "~" references stay: it has no stored record. Each value is bound to its
// statement (BindScript) as the connection's engine reads the script; when one would have to stand
// where no value can, no script is filled, the reason is the connection's last error and the answer
// is false (the save fails).
bool CollectControlTriggers(CLocalDataService &service, const CSendData &request,
                            TriggerStage stage, const ValueLookup &question,
                            const ValueLookup &stored, ControlTriggerScripts &scripts,
                            const SessionContext &session);

// The statements of every script of one moment among the trigger rows, each bound from sources
// for the engine; empty, with the reason in refusal, when a value cannot stand where its
// reference does.
BoundScript CollectTriggerStatements(CADORecordset &triggers, int moment, const ReferenceSources &sources,
                                     adodb::Engine engine, QString *refusal);
