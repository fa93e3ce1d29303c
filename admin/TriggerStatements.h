#pragma once
// The statements of the SQL command window's trigger commands on the "SQL Server" database
// (PostgreSQL): the trigger list of all tables with their state, and switching the user triggers
// of every table or of one table off or on, each followed by the refreshed list.
#include <QString>

QString TriggerStatusQuery();
QString SwitchAllTriggersStatement(bool enable);
QString SwitchTableTriggersStatement(const QString &table, bool enable);
