/*
 * Gives message texts for HRESULTs, builds the error type and sorts column types and attribute
 * bits into groups. The type tests do not overlap, and adEmpty and adBoolean pass none of them.
 */
#include "platform/db/AdoTypes.h"

namespace adodb {

QString HResultMessage(HRESULT code)
{
    // Failure codes are negative as HRESULT, so the cast is what lets them match the unsigned
    // labels.
    switch (quint32(code)) {
    case 0x00000000u:
        return QStringLiteral("No error");
    case 0x80004003u:
        return QStringLiteral("Invalid pointer");
    case 0x80004005u:
        return QStringLiteral("Unspecified error");
    case 0x8007000Eu:
        return QStringLiteral("Not enough storage is available to complete this operation.");
    default:
        return QStringLiteral("Unknown error 0x%1").arg(quint32(code), 8, 16, QLatin1Char('0'));
    }
}

// m_what is built from the member, since the parameter has already been moved from; this relies on
// m_description being declared before m_what.
DbError::DbError(HRESULT code, QString source, QString description)
    : m_code(code), m_source(std::move(source)), m_description(std::move(description)),
      m_what(m_description.toUtf8())
{
}

bool IsIntegerType(int type)
{
    switch (type) {
    case adSmallInt: case adInteger: case adTinyInt: case adUnsignedTinyInt:
    case adUnsignedSmallInt: case adUnsignedInt: case adBigInt: case adUnsignedBigInt:
        return true;
    default:
        return false;
    }
}

bool IsIdentityColumn(int type, int attributes)
{
    // The mask drops the two optional bits before comparing: 0x8010 (key and fixed) becomes 0x10
    // and passes, while 0x14 (updatable and fixed) fails.
    return IsIntegerType(type) && (attributes & ~(adFldKeyColumn | adFldRowID)) == adFldFixed;
}

bool TakesGivenValue(int attributes)
{
    return !(attributes & (adFldRowID | adFldGenerated));
}

bool IsRealType(int type)
{
    return type == adSingle || type == adDouble || type == adCurrency || type == adNumeric
        || type == adDecimal;
}

bool IsDateType(int type)
{
    return type == adDate || type == adDBDate || type == adDBTime || type == adDBTimeStamp;
}

bool IsTextType(int type)
{
    switch (type) {
    case adChar: case adWChar: case adVarChar: case adLongVarChar: case adVarWChar:
    case adLongVarWChar:
        return true;
    default:
        return false;
    }
}

bool IsBinaryType(int type)
{
    return type == adBinary || type == adVarBinary || type == adLongVarBinary;
}

} // namespace adodb
