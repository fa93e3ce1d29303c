// CADORecordset: reading and writing field values and their text forms.
#include "data/CADORecordset.h"

#include "data/Base64.h"
#include "data/COleFile.h"
#include "data/ObjectArchive.h"
#include "platform/TextConvert.h"
#include "platform/db/AdoTypes.h"
#include "platform/db/DbDriver.h"
#include "platform/db/DbValue.h"
#include "foundation/NumberText.h"
#include "foundation/SafeLiteral.h"
#include "foundation/Session.h"
#include "foundation/ProcessFacts.h"
#include "foundation/YesNoText.h"

#include <QFile>

#include <cmath>

using namespace adodb;

namespace {

const QString kDefaultDateFormat = QStringLiteral("%Y-%m-%d %H:%M:%S");

// Date formats of the text readers' mode; empty for any other mode.
QString modeDateFormat(int mode)
{
    switch (mode) {
    case 0: return QStringLiteral("%Y-%m-%d");
    case 1: return kDefaultDateFormat;
    case 2: return QStringLiteral("%H:%M:%S");
    default: return {};
    }
}

// The text of a date with its seconds, followed by the milliseconds the value has ("…08.654",
// "…08.5"), so that a fraction the engine keeps is shown and not lost.
QString withFraction(const QString &text, const COleDateTime &value, const QString &format)
{
    return format.endsWith(QLatin1String("%S")) ? text + FractionText(value.value()) : text;
}

// How bytes that are no attachment show: their length.
QString binaryDataText(qsizetype bytes)
{
    return QStringLiteral("[二进制数据 %1 字节]").arg(bytes);
}

// Columns that hold archived designs rather than attachments.
bool isDesignColumn(const QString &name)
{
    const QString lower = name.toLower();
    return lower == QLatin1String("showobject") || lower == QLatin1String("navigate")
        || lower == QLatin1String("navigatetip");
}

bool isSmallIntegerType(int type)
{
    return type == adSmallInt || type == adTinyInt || type == adUnsignedTinyInt
        || type == adUnsignedSmallInt;
}

bool isLongIntegerType(int type)
{
    return type == adInteger || type == adUnsignedInt || type == adBigInt || type == adUnsignedBigInt;
}

bool isFloatType(int type)
{
    return type == adSingle || type == adDouble || type == adNumeric;
}

bool isNumberType(int type)
{
    return isSmallIntegerType(type) || isLongIntegerType(type) || isFloatType(type)
        || type == adCurrency;
}

// Whether a value that is not NULL has the form a field of the type shows. Any other (a fraction
// or a text in an integer column, an infinite real, an amount past a currency's range, a date
// the reader could not place) is shown as the engine's text.
bool showsAsItsType(int type, const QVariant &value)
{
    const int id = value.typeId();
    const bool whole = id == QMetaType::Int || id == QMetaType::LongLong || id == QMetaType::Short
        || id == QMetaType::Bool;
    if (type == adBoolean)
        return id == QMetaType::Bool;
    if (isSmallIntegerType(type) || isLongIntegerType(type))
        return whole;
    if (isFloatType(type))
        return whole || (id == QMetaType::Double && std::isfinite(value.toDouble()))
            || (id == QMetaType::QString && IsPlainNumber(value.toString()));
    if (type == adCurrency) {
        constexpr double kCurrencyLimit = 922337203685477.5807;
        if (id == QMetaType::QString)
            return COleCurrency().ParseCurrency(value.toString());
        return (whole || id == QMetaType::Double) && std::fabs(value.toDouble()) <= kCurrencyLimit;
    }
    if (IsDateType(type))
        return id == QMetaType::QDateTime;
    return true;
}

// FormatDecimalText when it drops no digit but zeros, else the text itself: a key names its record.
QString exactDecimalText(const QString &text, int decimals)
{
    const QString rounded = FormatDecimalText(text, decimals);
    const QString number = text.trimmed();
    const qsizetype point = number.indexOf(u'.');
    if (point < 0 || rounded == number)
        return rounded;
    for (qsizetype i = point + 1 + decimals; i < number.size(); ++i)
        if (number.at(i) != u'0')
            return number;
    return rounded;
}

} // namespace

bool CADORecordset::readValue(int index, QVariant &value)
{
    try {
        value = m_pRecordset->value(index);
        return true;
    } catch (const DbError &error) {
        ReportComError(error);
        return false;
    }
}

bool CADORecordset::getDouble(int index, double &value)
{
    value = 0;
    QVariant v;
    if (!readValue(index, v))
        return false;
    if (IsDbEmptyOrNull(v))
        return true;
    if (v.metaType().id() == QMetaType::Bool)
        value = v.toBool() ? -1 : 0;
    else if (v.metaType().id() == QMetaType::QString)
        value = LeadingDouble(v.toString());
    else
        value = v.toDouble();
    return true;
}

bool CADORecordset::getLong(int index, long &value)
{
    qint64 whole = 0;
    const bool read = getWhole(index, whole);
    // Values beyond 32 bits wrap, as a VARIANT narrowed to a long does.
    value = long(qint32(quint32(quint64(whole))));
    return read;
}

bool CADORecordset::getWhole(int index, qint64 &value)
{
    value = 0;
    QVariant v;
    if (!readValue(index, v))
        return false;
    if (IsDbEmptyOrNull(v))
        return true;
    switch (v.metaType().id()) {
    case QMetaType::Bool:
        value = v.toBool() ? -1 : 0;
        break;
    case QMetaType::Double:
        value = qint64(v.toDouble());
        break;
    case QMetaType::QString:
        value = LeadingInt64(v.toString());
        break;
    default:
        value = v.toLongLong();
    }
    return true;
}

bool CADORecordset::getInt(int index, int &value)
{
    value = 0;
    QVariant v;
    if (!readValue(index, v))
        return false;
    if (IsDbEmptyOrNull(v))
        return true;
    const int type = m_pRecordset->field(index).type;
    switch (v.metaType().id()) {
    case QMetaType::Bool:
        value = v.toBool() ? -1 : 0;
        break;
    case QMetaType::Int:
    case QMetaType::Short:
        value = v.toInt();
        break;
    case QMetaType::QString:
        value = LeadingInt(v.toString());
        break;
    default:
        // Other VARIANT types give their 16-bit value sign-extended.
        value = type == adInteger ? v.toInt() : int(qint16(quint16(quint64(v.toLongLong()))));
    }
    return true;
}

bool CADORecordset::getString(int index, QString &value, const QString &dateFormat, Reader reader)
{
    value.clear();
    QVariant v;
    if (!readValue(index, v))
        return false;
    if (IsDbEmptyOrNull(v))
        return true;
    const int type = m_pRecordset->field(index).type;
    switch (v.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::Short:
        value = IntToStr(v.toInt());
        return true;
    case QMetaType::LongLong:
        value = LongToStr(long(v.toLongLong()));
        return true;
    case QMetaType::Double:
        if (type == adCurrency)
            return false; // VT_CY has no text form here
        if (type == adSingle || reader == Reader::ByName)
            value = FloatToStr(float(v.toDouble()));
        else
            value = DoubleToStr(v.toDouble(), g_process.SoftPrecision);
        return true;
    case QMetaType::QDateTime: {
        const COleDateTime date(v.toDateTime());
        value = date.Format(dateFormat.isEmpty() ? kDefaultDateFormat : dateFormat);
        return true;
    }
    case QMetaType::QString:
        value = v.toString();
        return true;
    default:
        return false;
    }
}

bool CADORecordset::getDate(int index, COleDateTime &value)
{
    QVariant v;
    if (!readValue(index, v))
        return false;
    if (IsDbEmptyOrNull(v)) {
        value.SetStatus(COleDateTime::null);
        return true;
    }
    if (v.metaType().id() != QMetaType::QDateTime)
        return false;
    value = COleDateTime(v.toDateTime());
    return true;
}

bool CADORecordset::getCurrency(int index, COleCurrency &value)
{
    QVariant v;
    if (!readValue(index, v))
        return false;
    if (IsDbEmptyOrNull(v)) {
        value = COleCurrency();
        value.SetStatus(COleCurrency::null);
        return true;
    }
    if (m_pRecordset->field(index).type != adCurrency)
        return false;
    // An amount the engine gave as text (longer than a double holds) is read exactly.
    if (v.typeId() == QMetaType::QString)
        return value.ParseCurrency(v.toString());
    value = COleCurrency::FromDouble(v.toDouble());
    return true;
}

bool CADORecordset::getBlob(int index, QByteArray &file)
{
    QVariant v;
    if (!readValue(index, v))
        return false;
    file = IsDbEmptyOrNull(v) ? QByteArray() : v.toByteArray();
    return true;
}

// Typed readers: by name they need the field and a record; by index a record.

#define LUMO_BY_NAME(call)                                                                         \
    if (!FieldExists(name) || GetRecordCount() == 0)                                               \
        return false;                                                                              \
    return call
#define LUMO_BY_INDEX(call)                                                                        \
    if (GetRecordCount() == 0)                                                                     \
        return false;                                                                              \
    return call

bool CADORecordset::GetFieldDouble(const QString &name, double &value)
{
    LUMO_BY_NAME(getDouble(fieldIndexOf(name), value));
}
bool CADORecordset::GetFieldDoubleAt(int index, double &value)
{
    LUMO_BY_INDEX(getDouble(index, value));
}
bool CADORecordset::GetFieldLong(const QString &name, long &value)
{
    LUMO_BY_NAME(getLong(fieldIndexOf(name), value));
}
bool CADORecordset::GetFieldLongAt(int index, long &value)
{
    LUMO_BY_INDEX(getLong(index, value));
}
bool CADORecordset::GetFieldInt(const QString &name, int &value)
{
    LUMO_BY_NAME(getInt(fieldIndexOf(name), value));
}
bool CADORecordset::GetFieldIntAt(int index, int &value)
{
    LUMO_BY_INDEX(getInt(index, value));
}
bool CADORecordset::GetFieldString(const QString &name, QString &value, const QString &dateFormat)
{
    value.clear();
    LUMO_BY_NAME(getString(fieldIndexOf(name), value, dateFormat, Reader::ByName));
}
bool CADORecordset::GetFieldStringAt(int index, QString &value, const QString &dateFormat)
{
    value.clear();
    LUMO_BY_INDEX(getString(index, value, dateFormat, Reader::ByIndex));
}
bool CADORecordset::GetFieldDate(const QString &name, COleDateTime &value)
{
    LUMO_BY_NAME(getDate(fieldIndexOf(name), value));
}
bool CADORecordset::GetFieldDateAt(int index, COleDateTime &value)
{
    LUMO_BY_INDEX(getDate(index, value));
}
bool CADORecordset::GetFieldCurrency(const QString &name, COleCurrency &value)
{
    LUMO_BY_NAME(getCurrency(fieldIndexOf(name), value));
}
bool CADORecordset::GetFieldCurrencyAt(int index, COleCurrency &value)
{
    LUMO_BY_INDEX(getCurrency(index, value));
}

bool CADORecordset::GetFieldBlob(const QString &name, QByteArray &file)
{
    if (!FieldExists(name))
        return false;
    return getBlob(fieldIndexOf(name), file);
}

bool CADORecordset::GetFieldBlobAt(int index, QByteArray &file)
{
    return getBlob(index, file);
}

#undef LUMO_BY_NAME
#undef LUMO_BY_INDEX

bool CADORecordset::IsFieldNull(const QString &name)
{
    const int index = fieldIndexOf(name);
    if (index < 0)
        return false;
    return IsFieldNullAt(index);
}

bool CADORecordset::IsFieldNullAt(int index)
{
    QVariant v;
    if (!readValue(index, v))
        return false;
    return IsDbNull(v);
}

bool CADORecordset::IsFieldEmpty(const QString &name)
{
    const int index = fieldIndexOf(name);
    if (index < 0)
        return true;
    QVariant v;
    if (!readValue(index, v))
        return false;
    return IsDbEmptyOrNull(v);
}

QString CADORecordset::fieldText(int index, int decimals, int mode, bool rowText, bool exact)
{
    const int type = GetFieldTypeAt(index);
    // Most cells are text in a text column or a whole number in a whole-number column: they read
    // as the readers below would give them, where the record set keeps them.
    if (const QVariant *stored = m_pRecordset ? m_pRecordset->storedValue(index) : nullptr;
        stored && !IsDbEmptyOrNull(*stored)) {
        const int id = stored->typeId();
        if (id == QMetaType::QString && IsTextType(type))
            return *static_cast<const QString *>(stored->constData());
        if (isSmallIntegerType(type) || isLongIntegerType(type)) {
            if (id == QMetaType::LongLong)
                return WholeNumberText(*static_cast<const qlonglong *>(stored->constData()));
            if (id == QMetaType::Int)
                return WholeNumberText(*static_cast<const int *>(stored->constData()));
        }
    }
    QVariant raw;
    if (GetRecordCount() > 0 && readValue(index, raw) && !IsDbEmptyOrNull(raw)) {
        if (!showsAsItsType(type, raw))
            return EngineText(raw);
    }
    if (rowText && IsDbEmptyOrNull(raw) && isNumberType(type))
        return {};
    if (type == adBoolean) {
        // Yes "1", no "0" on both engines, and NULL empty: a check box and a save read them back.
        if (GetRecordCount() == 0 || IsDbEmptyOrNull(raw))
            return {};
        return raw.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    }
    if (isSmallIntegerType(type) || isLongIntegerType(type)) {
        // The whole number: one past 16 or 32 bits (SQLite keeps any) is not cut.
        qint64 value = 0;
        if (GetRecordCount() > 0)
            getWhole(index, value);
        return QString::number(value);
    }
    if (isFloatType(type)) {
        // A whole number that a double cannot hold is kept as one (DbValue.h), and written so.
        QVariant whole;
        if (GetRecordCount() > 0 && readValue(index, whole) && whole.typeId() == QMetaType::LongLong)
            return FormatWholeDecimal(whole.toLongLong(), decimals);
        // A key column's value names its record: it travels exactly, whatever its decimals.
        if (!exact && index >= 0 && index < GetFieldCount())
            exact = m_pRecordset->field(index).attributes & adFldKeyColumn;
        // So is a decimal longer than a double holds (DbValue.h): rounded on its own digits.
        if (GetRecordCount() > 0 && whole.typeId() == QMetaType::QString)
            return exact ? exactDecimalText(whole.toString(), decimals)
                         : FormatDecimalText(whole.toString(), decimals);
        double value = 0;
        GetFieldDoubleAt(index, value);
        return exact ? FormatExactDecimal(value, decimals) : FormatDecimal(value, decimals);
    }
    if (type == adCurrency) {
        COleCurrency value;
        if (!GetFieldCurrencyAt(index, value) || value.GetStatus() != COleCurrency::valid)
            return FormatDecimal(0, decimals);
        return value.FormatFixed(decimals);
    }
    if (IsDateType(type)) {
        if (IsFieldNullAt(index))
            return {};
        COleDateTime value;
        GetFieldDateAt(index, value);
        QString format = modeDateFormat(mode);
        if (format.isEmpty())
            return {};
        // A time column holds a time of day: it shows without the zero date it is read on.
        if (type == adDBTime)
            format = modeDateFormat(2);
        return withFraction(value.Format(format), value, format);
    }
    if (IsBinaryType(type)) {
        if (IsFieldNullAt(index))
            return {};
        QByteArray bytes;
        if (!GetFieldBlobAt(index, bytes))
            return {};
        if (rowText) {
            // Bytes of another kind are no error here: they are only shown.
            const auto file = ObjectAs<COleFile>(ReadArchiveImage(bytes));
            if (file)
                return QStringLiteral("%1:%2").arg(file->DisplayName, file->StoredName);
            // Bytes that are no attachment cannot be shown: they are named by their length, a
            // text that a save never writes back into them.
            return isDesignColumn(GetFieldName(index)) ? QString() : binaryDataText(bytes.size());
        }
        if (isDesignColumn(GetFieldName(index)))
            return EncodeBase64(bytes);
        if (mode != 1 && mode != 2)
            return {};
        // Bytes of another kind than an attachment are what the column holds, no error: they
        // have no name to show.
        const auto file = ObjectAs<COleFile>(ReadArchiveImage(bytes));
        if (!file)
            return {};
        if (mode == 1)
            return file->DisplayName;
        // The stored name is a plain name inside UserData.
        if (file->StoredName.contains(QLatin1Char('/')) || file->StoredName.contains(QLatin1Char('\\'))
            || file->StoredName == QLatin1String("..") || file->StoredName.isEmpty())
            return {};
        QFile stored(ProgramPath(QStringLiteral("\\UserData\\") + file->StoredName));
        if (!stored.open(QIODevice::ReadOnly))
            return {};
        return EncodeBase64(stored.readAll());
    }
    if (IsTextType(type)) {
        QString value;
        GetFieldStringAt(index, value);
        return value;
    }
    return {};
}

QString CADORecordset::GetFieldText(const QString &name, int decimals, int mode)
{
    if (!FieldExists(name))
        return {};
    return fieldText(fieldIndexOf(name), decimals, mode, false);
}

QString CADORecordset::GetFieldTextAt(int index, int decimals, int mode)
{
    return fieldText(index, decimals, mode, false);
}

QString CADORecordset::GetFieldKeyText(const QString &name, int decimals, int mode)
{
    if (!FieldExists(name))
        return {};
    return fieldText(fieldIndexOf(name), decimals, mode, false, true);
}

QString CADORecordset::GetFieldRowText(const QString &name, int decimals, int mode)
{
    if (!FieldExists(name))
        return {};
    return fieldText(fieldIndexOf(name), decimals, mode, true);
}

QString CADORecordset::GetFieldRowTextAt(int index, int decimals, int mode)
{
    return fieldText(index, decimals, mode, true);
}

void CADORecordset::refuse(const QString &name, const DbError &error)
{
    QString statement = m_strCommandText;
    const int index = fieldIndexOf(name);
    if (index >= 0) {
        const ColumnDesc &column = m_pRecordset->field(index);
        if (!column.baseTable.isEmpty()) {
            const QString table = (column.baseSchema.isEmpty() ? QString()
                                                               : DbDriver::quoteIdentifier(column.baseSchema) + u'.')
                + DbDriver::quoteIdentifier(column.baseTable);
            const QString field = DbDriver::quoteIdentifier(column.baseColumn.isEmpty() ? column.name : column.baseColumn);
            statement = GetEditMode() == 1 ? QStringLiteral("INSERT INTO %1 (%2)").arg(table, field)
                                           : QStringLiteral("UPDATE %1 SET %2").arg(table, field);
        }
    }
    ReportComError(DbError(error.code(), error.source(), QStringLiteral("%1: %2").arg(name, error.description())),
                   statement);
}

CADORecordset::FieldText CADORecordset::ReadFieldText(const QString &input, int type, bool adding)
{
    const QString text = input.trimmed();
    auto assign = [](const QVariant &value) { return FieldText{FieldText::Assign, value, {}}; };
    auto refused = [](const QString &reason) { return FieldText{FieldText::Refuse, {}, reason}; };
    // An empty number, amount or yes/no is NULL: a new record leaves the field to the column's
    // default (NULL when it has none).
    const FieldText empty = adding ? FieldText{FieldText::LeaveDefault, {}, {}} : assign(adodb::DbNull());
    if (type == adBoolean) {
        // The usual words for yes and no; anything else is refused with the reason rather than
        // stored as no.
        if (text.isEmpty())
            return empty;
        const std::optional<bool> yes = ReadYesNo(text);
        return yes ? assign(*yes) : refused(QStringLiteral("'%1' is not a yes/no value.").arg(text));
    }
    if (isSmallIntegerType(type) || isLongIntegerType(type) || isFloatType(type)) {
        // A number goes to the engine as typed, or is refused with the reason.
        return text.isEmpty() ? empty : assign(QVariant::fromValue(DecimalText{text}));
    }
    if (type == adCurrency) {
        if (text.isEmpty())
            return empty;
        COleCurrency value;
        if (!value.ParseCurrency(text) || value.GetStatus() == COleCurrency::invalid)
            return refused(QStringLiteral("'%1' is not an amount.").arg(text));
        // The exact decimal text: the field keeps it as a number when a double holds it exactly.
        return assign(value.Format());
    }
    if (IsDateType(type)) {
        if (text.isEmpty())
            return assign(adodb::DbNull());
        COleDateTime value;
        if (!value.ParseDateTime(text))
            return refused(QStringLiteral("'%1' is not a date.").arg(text));
        return assign(value.value());
    }
    if (IsBinaryType(type)) {
        // Bytes come as the export writes them; any other text is refused, not decoded loosely
        // into bytes no one gave.
        if (text.isEmpty())
            return empty;
        return IsStrictBase64(text) ? assign(DecodeBase64(text))
                                    : refused(QStringLiteral("'%1' is not Base64 data.").arg(text.left(40)));
    }
    if (IsTextType(type))
        return assign(text.isEmpty() ? adodb::DbNull() : QVariant(text));
    return refused(QString());
}

bool CADORecordset::SetFieldText(const QString &input, const QString &name)
{
    if (!FieldExists(name))
        return false;
    const int type = GetFieldType(name);
    const FieldText value = ReadFieldText(input, type, GetEditMode() == 1);
    switch (value.kind) {
    case FieldText::LeaveDefault:
        return true;
    case FieldText::Refuse:
        // The reason names the field: a refused row of an import or a list shows which cell.
        if (!value.reason.isEmpty())
            refuse(name, DbError(kDbProviderError, QStringLiteral("ADODB.Recordset"), value.reason));
        return false;
    case FieldText::Assign:
        break;
    }
    // Bytes are appended, as the chunk writers do; no bytes are NULL.
    if (IsBinaryType(type) && !adodb::IsDbEmptyOrNull(value.value))
        return SetFieldBlob(name, value.value.toByteArray());
    return SetFieldValue(name, value.value);
}

QString CADORecordset::SumColumn(const QString &name, int decimals)
{
    if (!FieldExists(name) || !IsOpen())
        return {};
    const int type = GetFieldType(name);
    int intSum = 0;
    // Whole numbers add in 64 bits: a total past 32 bits is not cut.
    quint64 longSum = 0;
    double realSum = 0;
    bool fractions = false;
    qint64 currencySum = 0;
    const bool known = isSmallIntegerType(type) || isLongIntegerType(type) || isFloatType(type)
        || type == adCurrency;
    if (!known) {
        MoveFirst();
        return {};
    }
    MoveFirst();
    while (!IsEOF()) {
        if (!IsFieldEmpty(name)) {
            if (isSmallIntegerType(type)) {
                int v = 0;
                GetFieldInt(name, v);
                intSum += v;
            } else if (isLongIntegerType(type)) {
                // A fraction that SQLite keeps in the column makes the total a real one.
                QVariant raw;
                readValue(fieldIndexOf(name), raw);
                if (raw.typeId() == QMetaType::Double) {
                    realSum += raw.toDouble();
                    fractions = true;
                } else {
                    qint64 v = 0;
                    getWhole(fieldIndexOf(name), v);
                    longSum += quint64(v);
                }
            } else if (isFloatType(type)) {
                double v = 0;
                GetFieldDouble(name, v);
                realSum += v;
            } else {
                COleCurrency v;
                GetFieldCurrency(name, v);
                currencySum += v.m_cur;
            }
        }
        MoveNext();
    }
    MoveFirst();
    if (isSmallIntegerType(type))
        return IntToStr(intSum);
    if (isLongIntegerType(type) && fractions)
        return FormatDecimal(double(qint64(longSum)) + realSum, decimals);
    if (isLongIntegerType(type))
        return QString::number(qint64(longSum));
    if (isFloatType(type))
        return FormatDecimal(realSum, decimals);
    COleCurrency sum;
    sum.m_cur = currencySum;
    return sum.FormatFixed(decimals);
}

QString CADORecordset::AverageColumn(const QString &name, int decimals)
{
    if (!FieldExists(name) || !IsOpen())
        return {};
    const int type = GetFieldType(name);
    if (!isNumberType(type))
        return {};
    // The mean of the values present (NULL is no value, as for the sum), added and divided on
    // their decimal digits: the average of 1 and 2 is 1.5, of 0.1 and 0.2 is 0.15.
    const int index = fieldIndexOf(name);
    QStringList values;
    for (MoveFirst(); !IsEOF(); MoveNext()) {
        QVariant raw;
        if (!readValue(index, raw) || IsDbEmptyOrNull(raw))
            continue;
        if (type == adCurrency) {
            COleCurrency amount;
            GetFieldCurrencyAt(index, amount);
            values.append(amount.FormatFixed(4));
        } else if (raw.typeId() == QMetaType::Int || raw.typeId() == QMetaType::LongLong) {
            values.append(QString::number(raw.toLongLong()));
        } else if (raw.typeId() == QMetaType::QString && IsPlainNumber(raw.toString())
                   && !raw.toString().contains(u'e', Qt::CaseInsensitive)) {
            values.append(raw.toString());
        } else {
            double value = 0;
            getDouble(index, value);
            values.append(ShortestDecimal(value));
        }
    }
    MoveFirst();
    return DecimalMeanText(values, decimals);
}

std::unique_ptr<CObject> CADORecordset::GetFieldObject(const QString &name)
{
    if (!FieldExists(name))
        return nullptr;
    QByteArray bytes;
    if (!getBlob(fieldIndexOf(name), bytes) || bytes.isEmpty())
        return nullptr;
    return BytesToObject(bytes);
}

bool CADORecordset::appendChunk(const QString &name, const QByteArray &bytes)
{
    try {
        m_pRecordset->appendChunk(indexOf(name), bytes);
        return true;
    } catch (const DbError &error) {
        ReportComError(error);
        return false;
    }
}

bool CADORecordset::SetFieldBlob(const QString &name, const QByteArray &file)
{
    return appendChunk(name, file);
}

bool CADORecordset::SetFieldBytes(const QString &name, const char *bytes, int count)
{
    return appendChunk(name, QByteArray(bytes, bytes ? count : 0));
}

bool CADORecordset::SetFieldObject(const CObject *object, const QString &name, void *)
{
    if (!object)
        return false;
    const QByteArray bytes = ObjectToBytes(*object);
    if (bytes.isEmpty())
        return false;
    return appendChunk(name, bytes);
}
