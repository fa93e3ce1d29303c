#pragma once
// Text helpers shared by the service suites' fixtures: statements run with a warning on failure,
// query rows as "a|b|c" texts and key/value Contents documents.
#include "data/CADORecordset.h"
#include "data/CDbConnection.h"
#include "foundation/Session.h"

#include <QList>
#include <QPair>
#include <QStringList>
#include <QXmlStreamWriter>

namespace servicetest {

inline bool exec(CDbConnection &db, const QString &sql)
{
    if (db.Execute(sql))
        return true;
    qWarning("%s", qPrintable(db.GetLastError()));
    return false;
}

// The rows of a query as "a|b|c" texts, numbers with that many decimals.
inline QStringList rows(CDbConnection &db, const QString &sql, int decimals)
{
    CADORecordset rs(&db);
    QStringList out;
    if (!rs.OpenQuery(sql)) {
        qWarning("%s", qPrintable(rs.GetLastError()));
        return {QStringLiteral("<query failed>")};
    }
    for (rs.MoveFirst(); !rs.IsEOF(); rs.MoveNext()) {
        QStringList cells;
        for (int i = 0; i < rs.GetFieldCount(); ++i)
            cells << rs.GetFieldTextAt(i, decimals, 1);
        out << cells.join(u'|');
    }
    return out;
}

// A Contents document with one ITEM per pair (KEY, text).
inline QString contents(const QList<QPair<QString, QString>> &items)
{
    QString text;
    QXmlStreamWriter writer(&text);
    writer.writeStartElement(QStringLiteral("Contents"));
    for (const auto &[key, value] : items) {
        writer.writeStartElement(QStringLiteral("ITEM"));
        writer.writeAttribute(QStringLiteral("KEY"), key);
        writer.writeCharacters(value);
        writer.writeEndElement();
    }
    writer.writeEndElement();
    return text;
}

} // namespace servicetest
