/*
 * Opens the detail data that belongs to the master's current row, by one of two routes chosen by
 * whether the SQL holds the parameter marker. With it, the master values are bound to the
 * references; without it, the query opens as written and is narrowed by a filter built from the
 * same pairs. Both routes read the master where it stands, so it must be on the wanted row first.
 */
#include "report/core/DetailRelation.h"

#include "data/CADORecordset.h"
#include "data/KeyValueList.h"
#include "data/MasterKeys.h"
#include "data/StatementLiteral.h"
#include "foundation/SafeLiteral.h"
#include "foundation/WholeWords.h"

#include <QRegularExpression>

namespace {

constexpr int kDecimals = 6;
constexpr int kDateAndTime = 1;
constexpr int kAdoDate = 7;

QString masterValue(CADORecordset &master, const QString &field)
{
    return master.GetFieldText(field, kDecimals, kDateAndTime);
}

QString quoted(const QString &value)
{
    return u'\'' + QString(value).replace(u'\'', QStringLiteral("''")) + u'\'';
}

bool isDateText(const QString &value)
{
    // Checks the shape, not the calendar: "2024-13-45" passes. A text containing "#" does not, so
    // a value cannot close the "#" literal early.
    static const QRegularExpression date(QStringLiteral("^[0-9][0-9 :/.\\-]*$"));
    return date.match(value).hasMatch();
}

// A value in the filter grammar for a master field of the ADO type.
QString filterLiteral(int type, const QString &value)
{
    if (type == kAdoDate)
        return isDateText(value) ? u'#' + value + u'#' : quoted(value);
    if (IsQuotedKeyType(type))
        return quoted(value);
    return IsPlainNumber(value) ? value : quoted(value);
}

} // namespace

namespace {

// The master row's values by the detail names of the relation.
NamedValues relationValues(const QString &relation, CADORecordset &master)
{
    QStringList masters;
    QStringList details;
    SplitRelation(relation, &masters, &details);
    NamedValues values;
    // The lists are paired by position, so SplitRelation must return them equally long.
    for (qsizetype i = 0; i < masters.size(); ++i)
        values.insert(details.at(i), masterValue(master, masters.at(i)));
    return values;
}

} // namespace

QString SubstituteRelation(const QString &sql, const QString &relation, CADORecordset &master,
                           ParamLiteral literal, QString *refusal)
{
    return FillReferences(sql, {relationValues(relation, master).lookup(), {}, {}}, literal, nullptr, refusal);
}

QString BuildRelationFilter(const QString &relation, CADORecordset &master)
{
    QStringList masters;
    QStringList details;
    SplitRelation(relation, &masters, &details);
    QStringList terms;
    // With the relation "ID=OrderID;City=Town", a numeric ID of 7 and a quoted text O'Neil give
    // OrderID=7 and Town='O''Neil'.
    for (qsizetype i = 0; i < masters.size(); ++i)
        terms.append(details.at(i) + u'='
                     + filterLiteral(master.GetFieldType(masters.at(i)),
                                     masterValue(master, masters.at(i))));
    return terms.join(QStringLiteral(" and "));
}

std::unique_ptr<CADORecordset> OpenDetailRecordset(CDbConnection &connection, const QString &sql,
                                                   const QString &relation, CADORecordset &master)
{
    auto detail = std::make_unique<CADORecordset>(&connection);
    if (sql.contains(ParamMarker)) {
        QString refusal;
        // The master's values go to the engine beside the statement.
        const BoundScript filled = BindScript(sql, {relationValues(relation, master).lookup(), {}, {}}, connection,
                                              nullptr, &refusal);
        if (refusal.isEmpty())
            detail->OpenDesigned(filled);
        else
            detail->SetLastError(refusal);
        return detail;
    }
    // The filter is tried only on a query that opened. The caller gets a recordset object even on
    // failure and has to check whether it is open.
    if (detail->OpenQuery(sql) && !detail->SetFilter(BuildRelationFilter(relation, master)))
        detail->Close();
    return detail;
}
