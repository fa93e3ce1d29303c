#pragma once
// Small helpers of the administration and text-message handler suites: statements, rows as
// texts, requests and key/value documents.
#include "data/CADORecordset.h"
#include "data/CSendData.h"
#include "tests/data/service/ServiceDb.h"

#include <QStringList>
#include <QXmlStreamWriter>

namespace handlers {

inline bool exec(CDbConnection &db, const QString &sql)
{
    if (db.Execute(sql))
        return true;
    qWarning("%s", qPrintable(g_strLastDbError));
    return false;
}

// The rows of a query as "a|b|c" texts (numbers with 0 decimals, yes/no as -1 and 0).
inline QStringList rows(CDbConnection &db, const QString &sql)
{
    CADORecordset rs(&db);
    QStringList out;
    if (!rs.OpenQuery(sql)) {
        qWarning("%s", qPrintable(g_strLastDbError));
        return {QStringLiteral("<query failed>")};
    }
    for (rs.MoveFirst(); !rs.IsEOF(); rs.MoveNext()) {
        QStringList cells;
        for (int i = 0; i < rs.GetFieldCount(); ++i)
            cells << rs.GetFieldTextAt(i, 0, 1);
        out << cells.join(u'|');
    }
    return out;
}

inline QString scalar(CDbConnection &db, const QString &sql)
{
    const QStringList all = rows(db, sql);
    return all.isEmpty() ? QString() : all.first();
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

inline std::unique_ptr<CGetData> run(CLocalDataService *svc, CSendData &request)
{
    return svc->ExecuteRequest(&request, SessionContext());
}

inline CSendData request(int command)
{
    CSendData out;
    out.Command = command;
    return out;
}

} // namespace handlers
