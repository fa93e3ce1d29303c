/*
 * Sorts PostgreSQL type OIDs into kinds of value and gives some of them an SQL name, each by a
 * plain switch over one shared list of constants, with no question to the server.
 */
#include "platform/db/PgParameterTypes.h"

namespace adodb {

namespace {

// The type OIDs of PostgreSQL's catalogue (pg_type.dat).
enum BuiltInType : unsigned {
    // These numbers are fixed in every PostgreSQL database. Types that a database defines itself
    // get OIDs from 16384 up, so none of them can be mistaken for one of these.
    oidBool = 16, oidChar = 18, oidName = 19, oidInt8 = 20, oidInt2 = 21, oidInt4 = 23, oidText = 25, oidFloat4 = 700,
    oidFloat8 = 701, oidUnknown = 705, oidMoney = 790, oidBpchar = 1042, oidVarchar = 1043, oidDate = 1082, oidTime = 1083,
    oidTimestamp = 1114, oidTimestamptz = 1184, oidInterval = 1186, oidTimetz = 1266, oidNumeric = 1700,
};

} // namespace


ValueKind PgValueKind(unsigned type)
{
    switch (type) {
    case oidInt2: case oidInt4: case oidInt8: case oidFloat4: case oidFloat8: case oidNumeric: case oidMoney:
        return ValueKind::Number;
    case oidBool:
        return ValueKind::Boolean;
    case oidDate: case oidTime: case oidTimestamp: case oidTimestamptz: case oidTimetz: case oidInterval:
        return ValueKind::Temporal;
    // A value whose type is still unresolved (oidUnknown) counts as text.
    case oidChar: case oidName: case oidText: case oidUnknown: case oidBpchar: case oidVarchar:
        return ValueKind::Text;
    default:
        return ValueKind::Free;
    }
}

QString PgTypeName(unsigned type)
{
    switch (type) {
    case oidInt2: return QStringLiteral("smallint");
    case oidInt4: return QStringLiteral("integer");
    case oidInt8: return QStringLiteral("bigint");
    case oidFloat4: return QStringLiteral("real");
    case oidFloat8: return QStringLiteral("double precision");
    case oidNumeric: return QStringLiteral("numeric");
    case oidMoney: return QStringLiteral("money");
    case oidBool: return QStringLiteral("boolean");
    case oidDate: return QStringLiteral("date");
    case oidTime: return QStringLiteral("time");
    case oidTimetz: return QStringLiteral("time with time zone");
    case oidTimestamp: return QStringLiteral("timestamp");
    case oidTimestamptz: return QStringLiteral("timestamp with time zone");
    case oidInterval: return QStringLiteral("interval");
    // The text types end here too: PgTypeName(25) is empty while PgValueKind(25) is Text, so an
    // empty name alone does not mean ValueKind::Free.
    default: return {};
    }
}

} // namespace adodb
