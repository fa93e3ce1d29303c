#pragma once
// The select and the delete of one record from a ";"-list of key fields and a key-value list
// (data/KeyValueList.h), and the key values of a stored record as such a list. Key values come
// from outside: each becomes an SQL literal of its column's type (a text value with its quotes
// doubled, a number only as a number).
#include "data/KeyValueList.h"

#include <QString>

class CADORecordset;
class CLocalDataService;

// The table and the key fields are written as the catalogue names them (data/RequestNames); a
// table or field that is not the database's, or a key list that names no field, gives an empty
// statement with the reason as the connection's last error.

// "f1=v1 and f2=v2"; empty when the table does not open. *quotedTable, when given, receives the
// table as statements name it.
QString BuildKeyCondition(CLocalDataService &service, const QString &table,
                          const QString &keyFields, const QString &keyValues, QString *quotedTable = nullptr);
// "select * from <table> where f1=v1 and f2=v2"; empty when the table does not open.
QString BuildKeySelect(CLocalDataService &service, const QString &table, const QString &keyFields,
                       const QString &keyValues);
// "delete from <table> where f1=v1  and f2=v2 " (each condition followed by one blank).
QString BuildKeyDelete(CLocalDataService &service, const QString &table, const QString &keyFields,
                       const QString &keyValues);

// The current record's values of the key fields as a key-value list: numbers as their text,
// values of quoted types quoted; fields of other types are left out.
QString GetKeyValues(CADORecordset &recordset, const QString &keyFields);
