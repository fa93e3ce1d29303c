#pragma once
// The select and the delete of one record from ";"-lists of key fields and key values, and the
// key values of a stored record as such a list. Key values come from outside: each becomes an SQL
// literal of its column's type (a text value with its quotes doubled, a number only as a number).
#include <QString>

class CADORecordset;
class CLocalDataService;

// Types whose key values are written in single quotes: 7, 129, 130, 133-135, 200-203.
bool IsQuotedKeyType(int type);
// 1 when the list is empty or holds only "'" and ";" characters (no key value at all), else 0.
int IsEmptyKeyList(const QString &keyValues);

// The literal of one key value for a column of the type. The value is trimmed; one pair of
// enclosing single quotes, as GetKeyValues writes them, marks it as already quoted and is taken
// off. A quoted type then gets the value in quotes (its quotes doubled); other types take a plain
// number as it is and quote anything else.
QString KeyValueLiteral(int type, const QString &value);

// "select * from <table> where f1=v1 and f2=v2"; empty when the table does not open.
QString BuildKeySelect(CLocalDataService &service, const QString &table, const QString &keyFields,
                       const QString &keyValues);
// "delete from <table> where f1=v1  and f2=v2 " (each condition followed by one blank).
QString BuildKeyDelete(CLocalDataService &service, const QString &table, const QString &keyFields,
                       const QString &keyValues);

// The current record's values of the key fields joined by ";": numbers as their text, values of
// quoted types in single quotes when quote is set; fields of other types are left out.
QString GetKeyValues(CADORecordset &recordset, const QString &keyFields, bool quote);
