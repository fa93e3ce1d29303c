#include "data/ImportCellValue.h"

#include "data/CADORecordset.h"
#include "platform/db/AdoTypes.h"
#include "platform/db/DbStatement.h"
#include "platform/db/DbValue.h"

#include <QDate>
#include <QTime>

namespace {

bool asciiBlank(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// The code point the UTF-8 sequence at i starts (0 where it is broken).
char32_t codePointAt(QByteArrayView bytes, qsizetype i)
{
    const auto lead = uchar(bytes[i]);
    const int length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    if (length == 1 || i + length > bytes.size())
        return lead < 0x80 ? lead : 0;
    char32_t c = lead & (0x3F >> (length - 1));
    for (int k = 1; k < length; ++k)
        c = (c << 6) | (uchar(bytes[i + k]) & 0x3F);
    return c;
}

// The text without the blanks at its ends, as QString::trimmed leaves it; false when a blank
// past ASCII may stand at an end (the caller then reads the text as a QString).
bool trimmedAscii(QByteArrayView text, QByteArrayView *trimmed)
{
    qsizetype from = 0, to = text.size();
    while (from < to && asciiBlank(text[from]))
        ++from;
    while (to > from && asciiBlank(text[to - 1]))
        --to;
    *trimmed = text.sliced(from, to - from);
    if (trimmed->isEmpty())
        return true;
    if (uchar(trimmed->front()) >= 0x80 && QChar::isSpace(codePointAt(*trimmed, 0)))
        return false;
    qsizetype last = trimmed->size() - 1;
    while (last > 0 && (uchar((*trimmed)[last]) & 0xC0) == 0x80)
        --last;
    return uchar((*trimmed)[last]) < 0x80 || !QChar::isSpace(codePointAt(*trimmed, last));
}

bool numberColumn(int type)
{
    return adodb::IsIntegerType(type) || type == adSingle || type == adDouble || type == adNumeric;
}

// A number as NumberForColumn reads one: sign, digits, "." and digits, an exponent, at least one
// digit before or after the point; whether it has an exponent, and whether its fraction (if any)
// is all zeros.
bool readNumber(QByteArrayView text, bool *exponent, bool *zeroFraction)
{
    qsizetype at = !text.isEmpty() && (text[0] == '+' || text[0] == '-') ? 1 : 0;
    auto digitsFrom = [&](qsizetype from) {
        while (from < text.size() && text[from] >= '0' && text[from] <= '9')
            ++from;
        return from;
    };
    const qsizetype wholeEnd = digitsFrom(at);
    bool digits = wholeEnd > at;
    at = wholeEnd;
    *zeroFraction = true;
    if (at < text.size() && text[at] == '.') {
        const qsizetype end = digitsFrom(at + 1);
        digits = digits || end > at + 1;
        for (qsizetype i = at + 1; i < end; ++i)
            *zeroFraction = *zeroFraction && text[i] == '0';
        at = end;
    }
    *exponent = false;
    if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
        qsizetype from = at + 1;
        if (from < text.size() && (text[from] == '+' || text[from] == '-'))
            ++from;
        const qsizetype end = digitsFrom(from);
        if (end == from)
            return false;
        *exponent = true;
        at = end;
    }
    return digits && at == text.size();
}

// "yyyy-MM-dd hh:mm:ss" naming a real date and time: the engine's own form of a date and time.
bool engineDateTime(QByteArrayView text)
{
    if (text.size() != 19 || text[4] != '-' || text[7] != '-' || text[10] != ' ' || text[13] != ':'
        || text[16] != ':')
        return false;
    auto number = [&](int at, int count, int *value) {
        *value = 0;
        for (int i = at; i < at + count; ++i) {
            if (text[i] < '0' || text[i] > '9')
                return false;
            *value = *value * 10 + (text[i] - '0');
        }
        return true;
    };
    int y, mo, d, h, mi, s;
    return number(0, 4, &y) && number(5, 2, &mo) && number(8, 2, &d) && number(11, 2, &h) && number(14, 2, &mi)
        && number(17, 2, &s) && QDate::isValid(y, mo, d) && QTime::isValid(h, mi, s);
}

// The record save's own reading of the text, for everything the bytes are not taken for as they are.
ImportCellValue readAsRecordSave(QByteArrayView utf8, int type)
{
    ImportCellValue cell;
    const QString text = QString::fromUtf8(utf8);
    // A date in the forms the sheet reader writes goes to the engine as the text the column
    // stores, without passing through the local time.
    if (adodb::IsDateType(type)) {
        const QString date = adodb::DbDateTextFor(text, type);
        if (!date.isEmpty()) {
            cell.kind = ImportCellValue::Value;
            cell.value = date;
            return cell;
        }
    }
    const CADORecordset::FieldText read = CADORecordset::ReadFieldText(text, type, true);
    switch (read.kind) {
    case CADORecordset::FieldText::LeaveDefault:
        cell.kind = ImportCellValue::LeaveDefault;
        break;
    case CADORecordset::FieldText::Refuse:
        cell.kind = ImportCellValue::Refuse;
        break;
    case CADORecordset::FieldText::Assign:
        cell.kind = ImportCellValue::Value;
        cell.value = adodb::EngineParam(adodb::AssignedFieldValue(read.value, type), type);
        break;
    }
    return cell;
}

} // namespace

ImportCellValue ImportCellValue::Of(QByteArrayView text, int type)
{
    QByteArrayView trimmed;
    if (!trimmedAscii(text, &trimmed))
        return readAsRecordSave(text, type);
    ImportCellValue cell;
    if (adodb::IsTextType(type)) {
        cell.kind = trimmed.isEmpty() ? Null : Text;
        cell.bytes = trimmed;
        return cell;
    }
    if (numberColumn(type)) {
        bool exponent = false, zeroFraction = false;
        if (trimmed.isEmpty()) {
            cell.kind = LeaveDefault;
            return cell;
        }
        if (!readNumber(trimmed, &exponent, &zeroFraction))
            return readAsRecordSave(text, type);
        if (adodb::IsIntegerType(type) && !exponent && zeroFraction) {
            // The whole number, as a whole number column takes it.
            const qsizetype point = trimmed.indexOf('.');
            const QByteArrayView whole = point < 0 ? trimmed : trimmed.first(point);
            bool inRange = false;
            cell.integer = whole == "+" || whole == "-" || whole.isEmpty() ? 0 : whole.toLongLong(&inRange);
            if (!inRange && !(whole == "+" || whole == "-" || whole.isEmpty()))
                return readAsRecordSave(text, type);
            cell.kind = Integer;
            return cell;
        }
        cell.kind = Number;
        cell.bytes = trimmed;
        return cell;
    }
    if (adodb::IsDateType(type) && type != adDBTime) {
        if (trimmed.isEmpty())
            return cell; // NULL
        if (engineDateTime(trimmed)) {
            cell.kind = Text;
            cell.bytes = trimmed;
            return cell;
        }
    }
    return readAsRecordSave(text, type);
}

void ImportCellValue::bindTo(adodb::DbStatement &statement, int index) const
{
    switch (kind) {
    case Text:
        statement.bindText(index, bytes);
        break;
    case Integer:
        statement.bindInteger(index, integer);
        break;
    case Number:
        statement.bindNumber(index, bytes);
        break;
    case Value:
        statement.bindValue(index, value);
        break;
    default:
        statement.bindNull(index);
    }
}
