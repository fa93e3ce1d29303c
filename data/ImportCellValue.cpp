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
// digit before or after the point.
struct NumberRead {
    bool valid = false;
    bool exponent = false;
    bool zeroFraction = true;  // no fraction, or one of zeros only
    bool wholeInRange = true;  // the whole part fits 64 bits
    qint64 whole = 0;          // the whole part, with its sign
};

NumberRead readNumber(QByteArrayView text)
{
    NumberRead number;
    qsizetype at = 0;
    const bool negative = !text.isEmpty() && text[0] == '-';
    if (!text.isEmpty() && (text[0] == '+' || text[0] == '-'))
        ++at;
    // The magnitude up to 2^63 (the most a negative whole number holds).
    quint64 magnitude = 0;
    const qsizetype wholeFrom = at;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
        const unsigned digit = unsigned(text[at] - '0');
        if (magnitude > (quint64(1) << 63) / 10
            || magnitude * 10 + digit > (quint64(1) << 63))
            number.wholeInRange = false;
        else
            magnitude = magnitude * 10 + digit;
    }
    bool digits = at > wholeFrom;
    if (at < text.size() && text[at] == '.') {
        const qsizetype fractionFrom = ++at;
        for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at)
            number.zeroFraction = number.zeroFraction && text[at] == '0';
        digits = digits || at > fractionFrom;
    }
    if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
        ++at;
        if (at < text.size() && (text[at] == '+' || text[at] == '-'))
            ++at;
        const qsizetype exponentFrom = at;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9')
            ++at;
        if (at == exponentFrom)
            return number;
        number.exponent = true;
    }
    number.valid = digits && at == text.size();
    if (!negative && magnitude == (quint64(1) << 63))
        number.wholeInRange = false;
    number.whole = negative ? qint64(0 - magnitude) : qint64(magnitude);
    return number;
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
void readAsRecordSave(ImportCellValue &cell, QByteArrayView utf8, int type)
{
    const QString text = QString::fromUtf8(utf8);
    // A date in the forms the sheet reader writes goes to the engine as the text the column
    // stores, without passing through the local time.
    if (adodb::IsDateType(type)) {
        const QString date = adodb::DbDateTextFor(text, type);
        if (!date.isEmpty()) {
            cell.kind = ImportCellValue::Value;
            cell.value = date;
            return;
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
}

} // namespace

void ImportCellValue::read(QByteArrayView text, int type)
{
    QByteArrayView trimmed;
    if (!trimmedAscii(text, &trimmed))
        return readAsRecordSave(*this, text, type);
    if (adodb::IsTextType(type)) {
        kind = trimmed.isEmpty() ? Null : Text;
        bytes = trimmed;
        return;
    }
    if (numberColumn(type)) {
        if (trimmed.isEmpty()) {
            kind = LeaveDefault;
            return;
        }
        // A number in digits other than ASCII, and one past what a double holds (only a number
        // with an exponent or of over 300 characters can be), are the record save's to read
        // (NumberForColumn): it takes or refuses them as every road does.
        const NumberRead number = readNumber(trimmed);
        if (!number.valid || ((number.exponent || trimmed.size() > 300) && !adodb::NumberTextInRange(trimmed)))
            return readAsRecordSave(*this, text, type);
        // A whole-number column takes a number with an exponent as the whole number it stands for
        // ("1e3" is 1000), as every typed number (NumberForColumn).
        if (adodb::IsIntegerType(type) && number.exponent)
            return readAsRecordSave(*this, text, type);
        if (adodb::IsIntegerType(type) && !number.exponent && number.zeroFraction) {
            // The whole number, as a whole number column takes it; past 64 bits the record save
            // says why it is refused.
            if (!number.wholeInRange)
                return readAsRecordSave(*this, text, type);
            kind = Integer;
            integer = number.whole;
            return;
        }
        kind = Number;
        bytes = trimmed;
        return;
    }
    if (adodb::IsDateType(type) && type != adDBTime) {
        if (trimmed.isEmpty()) {
            kind = Null;
            return;
        }
        // A date column takes the day alone (DbDateTextFor): a time of day other than midnight
        // goes the record save's way.
        if (engineDateTime(trimmed) && (type != adDBDate || trimmed.endsWith(" 00:00:00"))) {
            kind = Text;
            bytes = trimmed;
            return;
        }
    }
    readAsRecordSave(*this, text, type);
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
