#pragma once
// The key-value list that names one record: the values of its key fields in key order, joined by
// ";". A text or date value stands between apostrophes with every apostrophe inside it doubled,
// as in an SQL literal; a number stands bare. A ";" separates values only outside apostrophes, so
// a key may hold "'" and ";". Grids, panels and the data service write and read the list only
// through this file.
#include <QList>
#include <QString>
#include <QVariant>

// ADO types whose key values are numbers: 2 to 6, 11, 16 to 21 and 131.
bool IsNumberKeyType(int adoType);
// ADO types whose key values are quoted: 7, 129, 130, 133 to 135 and 200 to 203.
bool IsQuotedKeyType(int adoType);

// One value of a list as read back: its text (apostrophes undoubled) and whether it was quoted.
struct KeyListValue {
    QString text;
    bool quoted = false;
};

// Writes a list value by value, in key order.
class KeyValueListWriter {
public:
    // Appends the value of a key field of the ADO type. A number type writes a plain number bare
    // and anything else quoted; a quoted type writes the value quoted. Other types add nothing
    // (false).
    bool Add(int adoType, const QString &value);
    // Appends a value as a quoted text.
    void AddQuoted(const QString &value);
    QString Text() const { return m_text; }

private:
    void separate();

    QString m_text;
    bool m_empty = true;
};

// The values of a list in order. A value between apostrophes ends at an apostrophe followed by
// ";" or the end; an apostrophe followed by anything else is part of the value (lists written
// before apostrophes were doubled read the same). A bare value is trimmed.
QList<KeyListValue> ReadKeyValueList(const QString &list);

// 1 when the list names no value at all: it is empty or every value in it is empty (so "''",
// ";" and "'';''" are empty), else 0.
int IsEmptyKeyList(const QString &list);

// The SQL literal of a value for a column of the ADO type (-1 when the type is not known): a
// plain number stays bare for a number type, and for another type when the list wrote it bare;
// everything else becomes a quoted text with its apostrophes doubled.
QString KeyValueLiteral(int adoType, const KeyListValue &value);

// The bound value of a key value for a column of the ADO type (-1 when the type is not known),
// compared as the literal of KeyValueLiteral would be: a plain number that stands bare there goes
// as a number typed as one (a whole number within 64 bits, else its decimal text), so that the
// engine compares it with the column as a number; everything else goes as an untyped text, which
// the engine reads in the column's type as it reads a quoted literal.
QVariant KeyValueParameter(int adoType, const KeyListValue &value);

// "select * from <table> where f1=v1 and f2=v2", pairing the ";"-separated key fields with the
// values of the list; pairs whose value is missing or an empty bare value are left out.
QString BuildKeySelectSql(const QString &table, const QString &keyFields, const QString &keyList);
