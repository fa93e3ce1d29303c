#pragma once
// The record-set documents of replies: root DATA, a FIELD with one COL per column (TYPE, ATTR),
// then one ROW per written record with one cell per column. Binary values travel as the
// attachment text or as CBuffer objects of the reply, referred to by the cell's BufIndex.
#include "foundation/SafeLiteral.h"
#include "platform/XmlText.h"

#include <QString>

class CADORecordset;
class CGetData;
class CLocalDataService;
class CSendData;

// Removes every leading "0" to "9".
QString StripLeadingDigits(const QString &text);
// The name a column has in documents: the wrapper's name in upper case without leading digits;
// "F" and the column index when that is no valid element name (digits only, expressions).
QString ReplyColumnName(CADORecordset &recordset, int index);

// One page of the record set, chosen by PageSize and PageIndex (PageSize 0: every record). A
// PageIndex below 1 is set to 1 in the request. Positions after the last record are not written.
QString SerializeRecordsetXml(CSendData &request, CADORecordset &recordset, CGetData &reply);
// Every record from the current one to the end; the request is not touched.
QString SerializeRemainingRowsXml(const CSendData &request, CADORecordset &recordset,
                                  CGetData &reply);
// The same records for the reply of a request: as reply.Rows where the request takes rows
// (CSendData::TakesRows), each text as the document's reader would give it back; otherwise as the
// document in reply.DataXml.
void PutRemainingRows(const CSendData &request, CADORecordset &recordset, CGetData &reply);
// Opens the select (one statement of the system's own, its values bound) on the service's first connection and writes all its records into
// reply.DataXml (empty when it does not open or finds nothing). Design columns (showobject,
// navigate, navigatetip) that are not binary travel as buffers.
void QueryStoredRowXml(CLocalDataService &service, const BoundText &select, CGetData &reply);
// The same over an open record set.
void SerializeStoredRowXml(CLocalDataService &service, CADORecordset &recordset, CGetData &reply);
