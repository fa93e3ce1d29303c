#pragma once
// Values of OLE DB connection strings: parts "name=value" separated by ";". Names compare without
// regard to case but with their blanks ("Data source =" is not "Data Source").
#include <QString>

// The value of the first part named key; empty when none is.
QString GetConnStringValue(const QString &connectionString, const QString &key);
// The string with the first part named key given the value; unchanged when no part is.
QString SetConnStringValue(const QString &connectionString, const QString &key, const QString &value);
