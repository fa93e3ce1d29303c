#pragma once
// The select and the delete of one record from a ";"-list of key fields and a key-value list
// (data/KeyValueList.h), and the key values of a stored record as such a list. Key values come
// from outside: each is a bound value of its column (KeyValueParameter), never a part of the
// statement's text.
#include "data/KeyValueList.h"
#include "foundation/SafeLiteral.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

class CADORecordset;
class CDbConnection;
class CLocalDataService;

namespace adodb {
class DbDriver;
}

// The table and the key fields are written as the catalogue names them (data/RequestNames); a
// table or field that is not the database's, or a key list that names no field, gives an empty
// condition or statement with the reason as the connection's last error.

// A record's key: each key column equal to the bound value of its key value.
struct KeyCondition {
    QString table;          // as statements name it
    QStringList columns;    // as statements name them, in key order
    QList<QVariant> values; // the bound value of each column, in the same order
    bool IsEmpty() const { return columns.isEmpty(); }
    // "c1=<p> and c2=<p>" with the driver's placeholders, numbered from first.
    QString Text(const adodb::DbDriver &driver, int first = 1) const;
};

// Whether a key field whose value is missing or an empty bare value is part of the key.
enum class KeyGaps { Kept, LeftOut };

KeyCondition BuildKeyCondition(CLocalDataService &service, const QString &table, const QString &keyFields,
                               const QString &keyValues);
KeyCondition BuildKeyCondition(CDbConnection &db, const QString &table, const QString &keyFields,
                               const QString &keyValues, KeyGaps gaps = KeyGaps::Kept);
// "select * from <table> where c1=<p> and c2=<p>" with the key values bound; an empty text when
// the key is refused.
BoundText BuildKeySelect(CLocalDataService &service, const QString &table, const QString &keyFields,
                         const QString &keyValues);
// The same on a connection; with KeyGaps::LeftOut a key field without a value is left out (a
// report's focus row), as BuildKeySelectSql does.
BoundText BuildKeySelect(CDbConnection &db, const QString &table, const QString &keyFields,
                         const QString &keyValues, KeyGaps gaps = KeyGaps::Kept);
// "delete from <table> where c1=<p> and c2=<p>" with the key values bound; an empty text when the
// key is refused.
BoundText BuildKeyDelete(CLocalDataService &service, const QString &table, const QString &keyFields,
                         const QString &keyValues);

// The current record's values of the key fields as a key-value list: numbers as their text,
// values of quoted types quoted; fields of other types are left out.
QString GetKeyValues(CADORecordset &recordset, const QString &keyFields);
