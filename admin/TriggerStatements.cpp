/*
 * Builds SQL text and runs nothing itself. The two switching functions append the status query to
 * their command, so one batch both changes the triggers and returns the new list.
 */
#include "admin/TriggerStatements.h"

namespace {

QString switchWord(bool enable)
{
    return enable ? QStringLiteral("ENABLE") : QStringLiteral("DISABLE");
}

// Embedded quotes are doubled, so a"b becomes "a""b" and stays one identifier.
QString quotedIdentifier(QString name)
{
    return QLatin1Char('"') + name.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

} // namespace

QString TriggerStatusQuery()
{
    // tgenabled 'D' marks a disabled trigger; internal (constraint) triggers are not listed.
    return QStringLiteral(
        "select c.relname as \"表名\",t.tgname as \"触发器名\","
        "case t.tgenabled when 'D' then '禁用' else '启用' end as \"状态\" "
        "from pg_trigger t join pg_class c on c.oid=t.tgrelid "
        "where not t.tgisinternal order by c.relname,t.tgname");
}

QString SwitchAllTriggersStatement(bool enable)
{
    // regclass prints a name already quoted where needed, so format takes it with %s. TRIGGER USER
    // leaves out the internal triggers that enforce constraints.
    return QStringLiteral("DO $$DECLARE r record; BEGIN FOR r IN SELECT DISTINCT t.tgrelid::regclass AS "
                          "name FROM pg_trigger t WHERE NOT t.tgisinternal LOOP EXECUTE "
                          "format('ALTER TABLE %s %1 TRIGGER USER', r.name); END LOOP; END$$;\r\n")
               .arg(switchWord(enable))
        + TriggerStatusQuery();
}

QString SwitchTableTriggersStatement(const QString &table, bool enable)
{
    return QStringLiteral("ALTER TABLE %1 %2 TRIGGER USER;\r\n")
               .arg(quotedIdentifier(table), switchWord(enable))
        + TriggerStatusQuery();
}
