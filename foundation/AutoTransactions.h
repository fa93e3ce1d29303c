#pragma once
// The automatic transactions of the logged-in department: the filter built from the login reply's
// AUTOSET document and the rows of the reply to "select * from Auto where ...".
#include "foundation/AutoRuntime.h"

#include <QList>
#include <QString>

// "(AutoID=3 or AutoID=7) and TransactionType=0" for ITEM elements with AUTOID 3 and 7;
// "TransactionType=0" for an empty or unreadable document or one without such items. The ids
// are the administrator's own rows; a value that is not a plain number is quoted so that it can
// only compare.
QString AutoTransactionFilter(const QString &autoSetXml);
// "select * from Auto where <filter>"
QString AutoTransactionQuery(const QString &autoSetXml);
// Every ROW of a reply data document as a transaction; missing elements leave a field empty or 0.
QList<AutoRuntime> ParseAutoTransactionRows(const QString &dataXml);
