#pragma once
// How a value goes into a statement that a connection runs: read with that engine's lexical rules,
// and bound as a parameter of the statement where it stands in code.
#include "foundation/SafeLiteral.h"
#include "platform/db/ConnectionString.h"

#include <QList>

class CDbConnection;

ParamLiteral StatementLiteral(adodb::Engine engine);
ParamLiteral StatementLiteral(const CDbConnection &connection);
// The engine whose statements the kind reads (None for Sql and the other kinds).
adodb::Engine EngineOfLiteral(ParamLiteral kind);

// A designer's script as the statements that run, each with its values beside it.
using BoundScript = QList<BoundText>;

// Splits a designer's script into its statements (TakeNextStatement, and at each ";" in code of a
// statement that takes values, since an engine binds values to one statement at a time) and binds
// the references of each for the engine (BindReferences). Empty, with the reason in refusal, when
// a value cannot stand where its reference does.
BoundScript BindScript(const QString &script, const ReferenceSources &sources, adodb::Engine engine,
                       QStringList *unfilled = nullptr, QString *refusal = nullptr);
// The same for the engine the connection is open on.
BoundScript BindScript(const QString &script, const ReferenceSources &sources, const CDbConnection &connection,
                       QStringList *unfilled = nullptr, QString *refusal = nullptr);
// The statements of a script joined again (for the texts a reply or a log shows).
QString ScriptText(const BoundScript &script);
