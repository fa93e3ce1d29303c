#pragma once
// A statement that runs about that many seconds on the engine ("sqlite" or "postgres"), for the
// suites that keep workers busy: on SQLite it reads the clock at each step, so the time does not
// depend on the machine's speed.
#include <QDateTime>
#include <QString>

inline QString SlowStatement(const QString &engine, int seconds)
{
    if (engine == QLatin1String("postgres"))
        return QStringLiteral("select pg_sleep(%1)").arg(seconds);
    const QString until =
        QDateTime::currentDateTime().addSecs(seconds).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    return QStringLiteral("with recursive t(n) as (select 0 union all select n+1 from t where getdate() < '%1') "
                          "select max(n) from t")
        .arg(until);
}
