#pragma once
// What an imported cell's text becomes in its column, decided once per cell: the value the
// record save would store for it (SetFieldText of a new record), kept as the text's own bytes where
// the engine can take them so (texts, numbers, dates as the engine writes them) and as a value
// otherwise.
#include <QByteArrayView>
#include <QString>
#include <QVariant>

namespace adodb {
class DbStatement;
}

struct ImportCellValue {
    enum Kind {
        LeaveDefault, // an empty number: the column keeps its default
        Refuse,       // the text cannot be stored in the column (the row is then named)
        Null,
        Text,    // bytes: UTF-8 text
        Integer, // integer
        Number,  // bytes: a decimal number the engine reads by the column's type
        Value,   // value
    };
    Kind kind = Null;
    QByteArrayView bytes;
    qint64 integer = 0;
    QVariant value;

    // The cell's text (UTF-8, kept by the caller while the value is used) for a column of the ADO
    // type; throws DbError where the record save would (a number past 64 bits). value is set
    // only for the kind Value: a slot read into row after row makes no QVariant for the others.
    void read(QByteArrayView text, int adoType);
    // Binds the value (Null to Value) to the statement's placeholder.
    void bindTo(adodb::DbStatement &statement, int index) const;
};
