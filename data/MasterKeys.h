#pragma once
// The pairs of a master-detail relation: "masterField=detailName" joined by ";". The grid relates
// its rows to a master grid with them, the report builder its detail data to a master row.
#include <QString>
#include <QStringList>

// The pairs of a relation as (master, detail) lists.
void SplitRelation(const QString &relation, QStringList *masters, QStringList *details);
