#include "data/StatementLiteral.h"

#include "data/CDbConnection.h"

ParamLiteral StatementLiteral(adodb::Engine engine)
{
    switch (engine) {
    case adodb::Engine::Sqlite: return ParamLiteral::SqliteSql;
    case adodb::Engine::Postgres: return ParamLiteral::PostgresSql;
    default: return ParamLiteral::Sql; // not open: the place must be the same on both
    }
}

ParamLiteral StatementLiteral(const CDbConnection &connection)
{
    return StatementLiteral(connection.GetEngine());
}
