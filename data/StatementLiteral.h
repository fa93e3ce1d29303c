#pragma once
// How a value goes into a statement that a connection runs: read with that engine's lexical rules.
#include "foundation/SafeLiteral.h"
#include "platform/db/ConnectionString.h"

class CDbConnection;

ParamLiteral StatementLiteral(adodb::Engine engine);
ParamLiteral StatementLiteral(const CDbConnection &connection);
