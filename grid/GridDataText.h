#pragma once
// Texts the data grid builds for its requests and page controls: the page list, the key select,
// SQL literals for values from outside by ADO type, and the master key values document.
#include <QString>
#include <QStringList>

// ADO types whose values are written between single quotes in SQL.
bool IsQuotedAdoType(int type);
// ADO types the grid formats as numbers (4, 5, 6, 131) and as dates (7, 133, 134, 135).
bool IsDecimalAdoType(int type);
bool IsDateAdoType(int type);

// The SQL literal of a value from outside for a column of the ADO type: quoted types between
// single quotes with quotes doubled; other types the value when it is a plain number, else quoted.
QString SqlValueLiteral(int adoType, const QString &value);

// The page list of the page control: "...", first .. last, "...." around page +- 50/100.
QStringList BuildPageList(int page, int pageCount);
// The page list as a Contents document of ITEM texts.
QString PageListDocument(const QStringList &pages);

// "select * from table where k1=v1 and k2=v2" for the non-empty values (values are literals).
QString BuildKeySelectSql(const QString &table, const QString &keyFields, const QString &keyValues);

// The pairs "master=detail" of a relation as (master, detail) lists.
void SplitRelation(const QString &relation, QStringList *masters, QStringList *details);
