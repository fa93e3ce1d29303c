/*
 * Turns the type name a table declares into an ADO type number and a defined size.
 * TypeFromDeclaration() answers through a per-thread memo backed by typeFromDeclaration(), which
 * lowers the name, splits off a size in parentheses and tries the known names in order, the first
 * match winning. Fixed-size types take their size from FixedSizeOf(); a name that matches nothing
 * gives type 0.
 */
#include "platform/db/DeclaredType.h"

#include "platform/db/AdoTypes.h"
#include "platform/TextMemo.h"

#include <QRegularExpression>

namespace adodb {

// Gives 0 for a type without a fixed size. PgDriver::completeColumns() tests the result as a yes
// or no to set adFldFixed, so a type added here also changes its columns' attributes.
int FixedSizeOf(int adoType)
{
    switch (adoType) {
    case adBoolean: return 2;
    case adTinyInt: case adUnsignedTinyInt: return 1;
    case adSmallInt: case adUnsignedSmallInt: return 2;
    case adInteger: case adUnsignedInt: case adSingle: return 4;
    case adBigInt: case adUnsignedBigInt: case adDouble: case adCurrency: case adDate:
    case adDBTimeStamp: return 8;
    case adDBDate: return 6;
    case adDBTime: return 6;
    case adNumeric: return 19;
    default: return 0;
    }
}

namespace {

DeclaredType typeFromDeclaration(const QString &declaration)
{
    QString d = declaration.trimmed().toLower();
    int size = 0;
    // Takes only the first number: "numeric(10,2)" reads 10, while "varchar(max)" has no digits
    // and counts as unsized.
    static const QRegularExpression sizeRe(QStringLiteral("\\(\\s*(\\d+)"));
    const auto m = sizeRe.match(d);
    const bool sized = m.hasMatch();
    if (sized)
        size = m.captured(1).toInt();
    // Cutting at the parenthesis also drops what follows it, so "timestamp(3) without time zone"
    // is compared as "timestamp".
    const qsizetype paren = d.indexOf(QLatin1Char('('));
    if (paren >= 0)
        d = d.left(paren).trimmed();
    if (d.isEmpty())
        return {};
    auto fixed = [](int t) { return DeclaredType{t, FixedSizeOf(t)}; };

    if (d == QLatin1String("bit") || d == QLatin1String("bool") || d == QLatin1String("boolean")
        || d == QLatin1String("yesno") || d == QLatin1String("logical"))
        return fixed(adBoolean);
    if (d == QLatin1String("counter") || d == QLatin1String("autoincrement")
        || d == QLatin1String("serial") || d == QLatin1String("int4"))
        return fixed(adInteger);
    if (d == QLatin1String("bigint") || d == QLatin1String("int8") || d == QLatin1String("bigserial"))
        return fixed(adBigInt);
    if (d == QLatin1String("smallint") || d == QLatin1String("int2") || d == QLatin1String("short"))
        return fixed(adSmallInt);
    if (d == QLatin1String("tinyint") || d == QLatin1String("byte"))
        return fixed(adUnsignedTinyInt);
    // Catches other spellings such as "integer" and "mediumint". It has to follow the exact names
    // above, because "bigint" and "tinyint" contain "int" too; "interval" and "point" also do, and
    // are let through to end as unknown.
    if (d.contains(QLatin1String("int")) && !d.contains(QLatin1String("interval"))
        && !d.contains(QLatin1String("point")))
        return fixed(adInteger);
    if (d == QLatin1String("real") || d == QLatin1String("float4") || d == QLatin1String("single"))
        return fixed(adSingle);
    if (d.startsWith(QLatin1String("double")) || d == QLatin1String("float")
        || d == QLatin1String("float8"))
        return fixed(adDouble);
    if (d == QLatin1String("money") || d == QLatin1String("currency")
        || d == QLatin1String("smallmoney"))
        return fixed(adCurrency);
    if (d == QLatin1String("numeric") || d == QLatin1String("decimal"))
        return fixed(adNumeric);
    if (d == QLatin1String("date"))
        return fixed(adDBDate);
    if (d == QLatin1String("time") || d.startsWith(QLatin1String("time without"))
        || d == QLatin1String("timetz"))
        return fixed(adDBTime);
    if (d.startsWith(QLatin1String("datetime")) || d.startsWith(QLatin1String("timestamp"))
        || d == QLatin1String("smalldatetime"))
        return fixed(adDBTimeStamp);
    // Only a bare "text" is a long text; "text(50)" falls through to the branch for short texts
    // and gets size 50.
    if (d == QLatin1String("text") && !sized)
        return {adLongVarWChar, 1073741823};
    if (d == QLatin1String("memo") || d == QLatin1String("ntext") || d == QLatin1String("longtext")
        || d == QLatin1String("clob") || d == QLatin1String("longchar"))
        return {adLongVarWChar, 1073741823};
    // "longchar" contains "char" as well, so the long names must be tested first. Here
    // "nvarchar(40)" gives 40 and a plain "varchar" 255.
    if (d.contains(QLatin1String("char")) || d == QLatin1String("text")
        || d == QLatin1String("name") || d == QLatin1String("string"))
        return {adVarWChar, sized ? size : 255};
    if (d == QLatin1String("blob") || d == QLatin1String("bytea") || d == QLatin1String("image")
        || d == QLatin1String("longbinary") || d == QLatin1String("binary")
        || d == QLatin1String("varbinary") || d == QLatin1String("oleobject")
        || d == QLatin1String("general"))
        return {adLongVarBinary, 2147483647};
    return {};
}

} // namespace

DeclaredType TypeFromDeclaration(const QString &declaration)
{
    // Every result describes its columns by their declarations: the few a database holds are
    // read once per thread.
    thread_local platform::TextMemo<DeclaredType> memo;
    return memo.Get(declaration, [&] { return typeFromDeclaration(declaration); });
}

} // namespace adodb
