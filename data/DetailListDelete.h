#pragma once
// Deleting the detail rows that a master record's detail lists show, when the master is deleted:
// each detail row goes one by one, with the detail control's before- and after-delete triggers
// (moments 3 and 7) around it.
#include "data/StatementLiteral.h"

#include <QString>

class CADORecordset;
class CLocalDataService;

// The document: a root with one ITEM per detail list, whose text is a document of ID (window),
// CTRLNAME (detail control), DATALIST (detail table) and FIELDITEM (ITEM, KEY = link field, text =
// the value the detail rows hold). True for an empty text; false for an unreadable document, a
// table that does not open, a failing script or a refused delete. Link values become literals of
// the field's type in the record-set filter.
bool DeleteDetailLists(CLocalDataService &service, const QString &document);

// The first moment-3 and moment-7 scripts of (windowId, ctrlName), their "?name" parameters
// filled from the current detail row (as SQL literals of their place on the engine). Both stay
// empty when the trigger query does not open or the detail record set holds no row. False, with
// both empty and the reason as the connection's last error, when a value cannot stand where its
// reference does.
bool CollectDetailRowTriggers(CLocalDataService &service, const QString &windowId,
                              const QString &ctrlName, BoundScript &beforeDelete, BoundScript &afterDelete,
                              CADORecordset &detail);
