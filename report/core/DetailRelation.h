#pragma once
// Opening a detail grid's data against one row of its master. A relation is a list of pairs
// masterField=detailName joined by ";". A detail SQL text with "?" takes the master row's values in
// place of its whole-word "?detailName" references; one without takes the pairs as a filter. The
// master values come from data, so each one goes in as a literal: numbers bare, anything else
// quoted with its quotes doubled.
#include <QString>

#include <memory>

#include "foundation/SafeLiteral.h"

class CADORecordset;
class CDbConnection;

// The SQL text with each whole-word "?detailName" replaced by the master row's value of its
// masterField as an SQL literal for its place (literal: the reading of the engine that runs it).
// Empty, with the reason in refusal, when a value cannot stand where its reference does.
QString SubstituteRelation(const QString &sql, const QString &relation, CADORecordset &master,
                           ParamLiteral literal = ParamLiteral::Sql, QString *refusal = nullptr);
// The filter "detailName=value and ..." of the relation over the master row's values: dates of
// ADO type 7 between "#", texts and database dates quoted, numbers bare.
QString BuildRelationFilter(const QString &relation, CADORecordset &master);

// The detail recordset of the master's current row; closed when its SQL does not open, or when
// the relation's filter cannot be set (so that no unrelated rows are shown).
std::unique_ptr<CADORecordset> OpenDetailRecordset(CDbConnection &connection, const QString &sql,
                                                   const QString &relation, CADORecordset &master);
