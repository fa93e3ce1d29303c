#pragma once
// What the types PostgreSQL gives a statement's parameters (PgDriver::parameterTypes) are, as
// the kinds a designer's value takes (DesignedValue.h).
#include "platform/DesignedValue.h"

#include <QString>

namespace adodb {

// The kind of a built-in type: numbers, yes/no, dates and times, texts; Free for any other
// (a type of the database's own, json, bytea).
ValueKind PgValueKind(unsigned type);
// The name PostgreSQL gives a built-in type ("integer", "date"); empty for any other.
QString PgTypeName(unsigned type);

} // namespace adodb
