/*
 * Runs the commands stored in SQLCal for a record that was just saved and copies their results
 * into target records. RunSqlCalculations selects the rows for the request and stage, reads them
 * all into memory, then takes them one at a time: the command is bound to the saved record's
 * values and run, and its columns are written to the target's fields. The written values are also
 * gathered as XML, which becomes the caller's result after the last calculation.
 */
#include "data/SqlCalculations.h"

#include "data/CADORecordset.h"
#include "data/CLocalDataService.h"
#include "data/CSendData.h"
#include "data/DataDocument.h"
#include "data/KeyStatements.h"
#include "data/ReplyValueForm.h"
#include "data/RowReferences.h"
#include "data/StatementLiteral.h"
#include "foundation/SafeLiteral.h"
#include "foundation/WholeWords.h"

#include <QXmlStreamWriter>

namespace {


// The shift text is a list of field=column pairs parted by semicolons; the result text names the
// control whose record receives the values.
struct Calculation {
    QString command;
    QString shift;
    QString result;
};

QString calculationSelect(int stage, const CSendData &request)
{
    const QString control = SqlStringLiteral(request.CtrlName);
    // Rows with STime 5 run after an insert as well as after an update; any other stage takes only
    // the rows of its own number.
    if (stage == SC_AFTER_INSERT || stage == SC_AFTER_UPDATE)
        return QStringLiteral("select * FROM SQLCal where ID=%1 and CtrlName=%2 and (STime=%3 "
                              "or STime=5)")
            .arg(request.Param)
            .arg(control)
            .arg(stage);
    return QStringLiteral("select * FROM SQLCal where ID=%1 and CtrlName=%2 and STime=%3")
        .arg(request.Param)
        .arg(control)
        .arg(stage);
}

// The calculation query with the saved record's values bound: "?name" and "~name" both take the
// saved record's fields, filled with the user built-ins in one pass over the designer's text.
// Empty, with the reason in refusal, when a value cannot stand where its reference does.
BoundScript fillCommand(CLocalDataService &service, const QString &command, CADORecordset &saved,
                        const SessionContext &session, QString *refusal)
{
    ReferenceSources sources{{}, {}, SessionBuiltIns(session)};
    sources.questionValues = RecordValues(saved);
    sources.tildeValues = sources.questionValues;
    return BindScript(command, sources, service.Connection(), nullptr, refusal);
}

} // namespace

// True also when there is nothing to calculate. The result is assigned only at the very end, so a
// false return leaves it as the caller passed it.
bool RunSqlCalculations(int stage, CLocalDataService &service, const CSendData &request,
                        QString &result, CADORecordset &saved, const SessionContext &session)
{
    if (request.RunSqlCal == 0 || request.Param < 0 || request.CtrlName.isEmpty())
        return true;
    CADORecordset rows(&service.Connection());
    if (!rows.OpenQuery(calculationSelect(stage, request)) || !rows.IsOpen()
        || rows.GetRecordCount() == 0)
        return true;
    // Read every row first: the calculations write through the same connection.
    QList<Calculation> calculations;
    for (rows.MoveFirst(); !rows.IsEOF(); rows.MoveNext()) {
        Calculation calculation;
        // A row lacking one of the three fields ends the run before any command has been executed.
        if (!rows.GetFieldString(QStringLiteral("Command"), calculation.command)
            || !rows.GetFieldString(QStringLiteral("Shift"), calculation.shift)
            || !rows.GetFieldString(QStringLiteral("Result"), calculation.result))
            return false;
        calculations.append(calculation);
    }
    rows.Close();

    QString text;
    QXmlStreamWriter writer(&text);
    writer.writeStartElement(QStringLiteral("DATA"));
    for (const Calculation &calculation : std::as_const(calculations)) {
        CADORecordset query(&service.Connection());
        QString refusal;
        const BoundScript command = fillCommand(service, calculation.command, saved, session, &refusal);
        // The reason goes to the connection as its last error, since the return value says only
        // that the run failed.
        if (!refusal.isEmpty()) {
            service.Connection().SetLastError(refusal);
            return false;
        }
        if (!query.OpenDesigned(command))
            return false;
        // A calculation for the requesting control writes to the request's own record; any other
        // writes to the record given by Text5 (table), Text6 (key field) and Text7 (key value).
        const bool own = calculation.result == request.CtrlName;
        const QString keyValue = own ? request.KeyValue : request.Text7;
        const BoundText select = own
            ? BuildKeySelect(service, request.TableName, request.KeyField, request.KeyValue)
            : BuildKeySelect(service, request.Text5, request.Text6, request.Text7);
        CADORecordset target(&service.Connection());
        if (select.text.isEmpty() || !target.OpenOne(select))
            return false;
        target.Edit();
        QList<QPair<QString, QString>> written;
        QString assignments = calculation.shift;
        // With "Total=Sum;Tax=Vat" the first pass takes "Total=Sum", splits off Total as the
        // target field and leaves Sum in assignment as the query column to read.
        while (!assignments.isEmpty()) {
            QString assignment = PopToken(assignments, QStringLiteral(";"));
            const QString field = PopToken(assignment, QStringLiteral("="));
            // Only the query's first row is used; a command that returns no rows writes empty text
            // to each listed field.
            const QString value = query.IsEOF() ? QString()
                                                : query.GetFieldText(assignment, kDecimals, kDateAndTime);
            if (!target.SetFieldText(value, field))
                return false;
            written.append({field, value});
        }
        if (!target.Update())
            return false;
        // Reported only once the update has succeeded: an outer ITEM for the target record, with
        // one inner ITEM per written field.
        writer.writeStartElement(QStringLiteral("ITEM"));
        writer.writeAttribute(QStringLiteral("DATACTRL"), calculation.result);
        writer.writeAttribute(QStringLiteral("KEYVAL"), keyValue);
        for (const auto &[field, value] : std::as_const(written)) {
            writer.writeStartElement(QStringLiteral("ITEM"));
            writer.writeAttribute(QStringLiteral("KEY"), field);
            writer.writeCharacters(value);
            writer.writeEndElement();
        }
        writer.writeEndElement();
    }
    result = EndXmlDocument(writer, text);
    return true;
}
