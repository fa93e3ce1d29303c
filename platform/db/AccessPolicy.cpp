#include "platform/db/AccessPolicy.h"

#include <QRegularExpression>

namespace adodb {

namespace {

// Whether the detail names a protected table (the engines' own tables, sqlite_*, among them) or
// a hidden column's table: its words, as identifiers, compared without case.
bool namesProtectedTable(const AccessPolicy &policy, const QString &detail)
{
    static const QRegularExpression nonWord(QStringLiteral("[^\\w$]+"),
                                            QRegularExpression::UseUnicodePropertiesOption);
    for (const QString &word : detail.split(nonWord, Qt::SkipEmptyParts)) {
        const QString name = word.toLower();
        if (name.startsWith(QLatin1String("sqlite_")) || policy.protectedTables.contains(name))
            return true;
        for (const auto &column : policy.hiddenColumns)
            if (column.first == name)
                return true;
    }
    return false;
}

} // namespace

QString RefusalText(const AccessPolicy &policy, const QString &detail)
{
    // The authorizer's words for maintenance (SqliteDriver::refusalOf), PostgreSQL's for a
    // relation without a grant.
    static const QRegularExpression maintenance(QStringLiteral("^(PRAGMA|ATTACH|ANALYZE|REINDEX|VIRTUAL TABLE)\\b"));
    static const QRegularExpression relation(
        QStringLiteral("^permission denied for (table|view|relation|materialized view)\\b"));
    QString text = policy.otherRefusal;
    if (text.isEmpty() || namesProtectedTable(policy, detail))
        text = policy.refusal;
    else if (!policy.maintenanceRefusal.isEmpty() && maintenance.match(detail).hasMatch())
        text = policy.maintenanceRefusal;
    else if (!policy.tableRefusal.isEmpty() && relation.match(detail).hasMatch())
        text = policy.tableRefusal;
    return detail.isEmpty() ? text : QStringLiteral("%1 (%2)").arg(text, detail);
}

} // namespace adodb
