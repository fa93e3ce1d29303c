#pragma once
// Numbers and the error type of the ADO stand-in: data types (DataTypeEnum), field attributes
// (FieldAttributeEnum), edit modes and HRESULTs, with ADO's values, so that documents and callers
// that store these numbers keep them.
#include <QString>

#include <cstdint>
#include <exception>

namespace adodb {

enum DataType : int {
    adEmpty = 0,
    adSmallInt = 2,
    adInteger = 3,
    adSingle = 4,
    adDouble = 5,
    adCurrency = 6,
    adDate = 7,
    adBoolean = 11,
    adDecimal = 14,
    adTinyInt = 16,
    adUnsignedTinyInt = 17,
    adUnsignedSmallInt = 18,
    adUnsignedInt = 19,
    adBigInt = 20,
    adUnsignedBigInt = 21,
    adBinary = 128,
    adChar = 129,
    adWChar = 130,
    adNumeric = 131,
    adDBDate = 133,
    adDBTime = 134,
    adDBTimeStamp = 135,
    adVarChar = 200,
    adLongVarChar = 201,
    adVarWChar = 202,
    adLongVarWChar = 203,
    adVarBinary = 204,
    adLongVarBinary = 205,
};

enum FieldAttribute : int {
    adFldUpdatable = 0x4,
    adFldFixed = 0x10, // also what auto-number columns carry alone
    adFldIsNullable = 0x20,
    adFldMayBeNull = 0x40,
    adFldLong = 0x80,
    // A row identifier that cannot be written: a column only the engine numbers (PostgreSQL's
    // GENERATED ALWAYS AS IDENTITY), which refuses a value given by a new row.
    adFldRowID = 0x100,
    // A column the engine computes from the row's other columns (GENERATED ALWAYS AS (expr) on
    // PostgreSQL and SQLite), which refuses any value given to it. Not an ADO value: the bit is
    // one ADO leaves unused.
    adFldGenerated = 0x400,
    adFldKeyColumn = 0x8000,
};

enum EditMode : int { adEditNone = 0, adEditInProgress = 1, adEditAdd = 2 };

enum ObjectState : int { adStateClosed = 0, adStateOpen = 1 };

using HRESULT = std::int32_t;
inline constexpr HRESULT kS_OK = 0;
inline constexpr HRESULT kE_POINTER = HRESULT(0x80004003u);
inline constexpr HRESULT kE_FAIL = HRESULT(0x80004005u);
// Provider errors: ADO reports every engine failure with this code.
inline constexpr HRESULT kDbProviderError = kE_FAIL;

// The system's message text for an HRESULT ("Code meaning" of the error texts).
QString HResultMessage(HRESULT code);

// A failure of the database layer, as ADO raises it: code, source and description.
class DbError : public std::exception {
public:
    DbError(HRESULT code, QString source, QString description);
    HRESULT code() const { return m_code; }
    const QString &source() const { return m_source; }
    const QString &description() const { return m_description; }
    const char *what() const noexcept override { return m_what.constData(); }
    // The engine's five-character code of the error (PostgreSQL's SQLSTATE); empty when none.
    const QString &state() const { return m_state; }
    void setState(const QString &state) { m_state = state; }

private:
    HRESULT m_code;
    QString m_state;
    QString m_source;
    QString m_description;
    QByteArray m_what;
};

// True for the types the client cursor keeps as whole numbers, reals, dates, texts, bytes.
bool IsIntegerType(int type);
bool IsRealType(int type);
bool IsDateType(int type);
bool IsTextType(int type);
bool IsBinaryType(int type);
// A column the engine numbers when a new row leaves it empty (an identity or serial column,
// SQLite's row number), as the result descriptions report it: an integer type whose attributes
// are adFldFixed alone or with adFldKeyColumn and adFldRowID (not updatable).
bool IsIdentityColumn(int type, int attributes);
// Whether a new row may give the column its value (a sheet's import may fill it): every column
// but one that only the engine numbers (adFldRowID) or computes (adFldGenerated). An identity,
// serial or row-number column takes the value it is given.
bool TakesGivenValue(int attributes);

} // namespace adodb
