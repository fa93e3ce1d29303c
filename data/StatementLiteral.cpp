/*
 * Turns a script into statements that an engine can run one at a time, each kept with its bound
 * values. The engine picks the literal kind, and that kind decides how references are filled. A
 * script is taken apart batch by batch, and a batch is cut further at its semicolons only when it
 * takes values. One refused value empties the whole result.
 */
#include "data/StatementLiteral.h"

#include "data/CDbConnection.h"
#include "data/TakeNextStatement.h"
#include "platform/db/SqlNormaliser.h"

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

adodb::Engine EngineOfLiteral(ParamLiteral kind)
{
    switch (kind) {
    case ParamLiteral::SqliteSql: return adodb::Engine::Sqlite;
    case ParamLiteral::PostgresSql: return adodb::Engine::Postgres;
    default: return adodb::Engine::None;
    }
}

namespace {

// The statement cut at each ";" that stands in code.
QStringList splitAtSemicolons(const QString &statement, adodb::Engine engine)
{
    // A ";" inside a literal or a comment is not code and does not cut.
    const QList<bool> code = adodb::SqlCodeMask(statement, engine);
    QStringList parts;
    qsizetype start = 0;
    for (qsizetype i = 0; i < statement.size(); ++i) {
        if (statement.at(i) != u';' || !code.value(i))
            continue;
        parts.append(statement.mid(start, i - start));
        start = i + 1;
    }
    parts.append(statement.mid(start));
    // Blank parts go, so a single statement with a trailing ";" still counts as one part.
    parts.removeIf([](const QString &part) { return part.trimmed().isEmpty(); });
    return parts;
}

} // namespace

BoundScript BindScript(const QString &script, const ReferenceSources &sources, adodb::Engine engine,
                       QStringList *unfilled, QString *refusal)
{
    const ParamLiteral kind = StatementLiteral(engine);
    BoundScript bound;
    QString rest = script;
    QString refused;
    auto bind = [&](const QString &statement) {
        BoundText filled = BindReferences(statement, sources, kind, unfilled, &refused);
        // Counted before the move below, which may leave filled empty.
        const qsizetype values = filled.values.size();
        if (refused.isEmpty())
            bound.append(std::move(filled));
        return values;
    };
    while (!rest.isEmpty() && refused.isEmpty()) {
        const QString statement = TakeNextStatement(rest, engine);
        if (statement.isEmpty())
            continue;
        const qsizetype before = bound.size();
        // The batch is bound whole first to learn whether it takes values; without values it stays
        // one entry, semicolons included.
        if (bind(statement) == 0 || !refused.isEmpty())
            continue;
        const QStringList parts = splitAtSemicolons(statement, engine);
        if (parts.size() < 2)
            continue;
        // The whole batch gives way to its parts: for "update ...; delete ..." with a value, one
        // entry is removed and two are appended.
        bound.resize(before);
        for (const QString &part : parts)
            if (refused.isEmpty())
                bind(part);
    }
    // Statements bound before the refused one are dropped too, so a caller never gets half a
    // script.
    if (!refused.isEmpty()) {
        if (refusal)
            *refusal = refused;
        return {};
    }
    return bound;
}

BoundScript BindScript(const QString &script, const ReferenceSources &sources, const CDbConnection &connection,
                       QStringList *unfilled, QString *refusal)
{
    return BindScript(script, sources, connection.GetEngine(), unfilled, refusal);
}

QString ScriptText(const BoundScript &script)
{
    QStringList texts;
    for (const BoundText &statement : script)
        texts.append(statement.text);
    return texts.join(QStringLiteral(";\r\n"));
}
