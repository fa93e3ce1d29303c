#pragma once
// SQL calculations of a saving control (table SQLCal: ID = window, CtrlName, STime = stage,
// Command, Shift, Result): after a record was stored or deleted, each runs a query over the
// saved record's values and writes columns of its first record into a record of a result
// control. Runs inside the saving handler's transaction.
#include "data/SessionContext.h"

#include <QString>

class CADORecordset;
class CLocalDataService;
class CSendData;

// The stages of a calculation row.
enum SqlCalMoment : int {
    SC_AFTER_SAVE = 5,
    SC_AFTER_INSERT = 6,
    SC_AFTER_UPDATE = 7,
    SC_AFTER_DELETE = 8,
};

// Runs the rows of (Param, CtrlName) for the stage (6 and 7 also take stage 5). The Command's
// "?name" and "~name" references take the values of the current record of saved, as SQL
// literals. The result record is the saved record (Result equal to CtrlName: TableName,
// KeyField, KeyValue) or the one of Text5, Text6 and Text7. Writes the result document (DATA,
// one ITEM per row with DATACTRL and KEYVAL holding one ITEM per assignment, KEY = target field)
// into result. True with result untouched when the request asks for no calculation or none is
// stored; false when a query does not open, a write is refused or the store fails.
bool RunSqlCalculations(int stage, CLocalDataService &service, const CSendData &request,
                        QString &result, CADORecordset &saved, const SessionContext &session);
