/*
 * Writes, reads and turns into SQL the ";"-joined list of key values that names a record. The ADO
 * type decides on writing whether a value is quoted; the reader gives back each text with its
 * quoted flag, and the literal and parameter builders choose number or text from the type and that
 * flag. Both builders must keep the same tests, or a bound key would compare differently from a
 * literal one.
 */
#include "data/KeyValueList.h"

#include "foundation/SafeLiteral.h"
#include "platform/db/DbValue.h"

#include <QStringList>

bool IsNumberKeyType(int adoType)
{
    return (adoType >= 2 && adoType <= 6) || adoType == 11 || (adoType >= 16 && adoType <= 21)
        || adoType == 131;
}

bool IsQuotedKeyType(int adoType)
{
    switch (adoType) {
    case 7: case 129: case 130: case 133: case 134: case 135:
    case 200: case 201: case 202: case 203:
        return true;
    default:
        return false;
    }
}

void KeyValueListWriter::separate()
{
    // Counts values, not characters: an empty number followed by 5 gives ";5", so the 5 keeps its
    // place as the second key. A test of m_text would lose the first place.
    if (!m_empty)
        m_text += u';';
    m_empty = false;
}

bool KeyValueListWriter::Add(int adoType, const QString &value)
{
    if (IsNumberKeyType(adoType)) {
        const QString number = value.trimmed();
        separate();
        m_text += number.isEmpty() || IsPlainNumber(number) ? number : SqlStringLiteral(value);
        return true;
    }
    if (IsQuotedKeyType(adoType)) {
        AddQuoted(value);
        return true;
    }
    // Returned before separate() runs, so a refused type leaves the list unchanged.
    return false;
}

void KeyValueListWriter::AddQuoted(const QString &value)
{
    separate();
    m_text += SqlStringLiteral(value);
}

QList<KeyListValue> ReadKeyValueList(const QString &list)
{
    QList<KeyListValue> values;
    const qsizetype n = list.size();
    qsizetype i = 0;
    if (list.isEmpty())
        return values;
    while (true) {
        while (i < n && list.at(i).isSpace())
            ++i;
        KeyListValue value;
        if (i < n && list.at(i) == u'\'') {
            value.quoted = true;
            ++i;
            while (i < n) {
                const QChar c = list.at(i);
                if (c != u'\'') {
                    value.text += c;
                    ++i;
                    continue;
                }
                // A doubled apostrophe is tested before the closing one: "12;'a'';b'" reads as the
                // bare 12 and the quoted a';b.
                if (i + 1 < n && list.at(i + 1) == u'\'') {
                    value.text += u'\'';
                    i += 2;
                    continue;
                }
                // The closing apostrophe: before ";", trailing blanks or the end.
                qsizetype next = i + 1;
                // Looks past blanks for the ";" or the end. In "'O'Neil';5" the second apostrophe
                // meets an N and stays in the text, and the third closes the value.
                while (next < n && list.at(next).isSpace())
                    ++next;
                if (next == n || list.at(next) == u';') {
                    i = next;
                    break;
                }
                value.text += c;
                ++i;
            }
        } else {
            const qsizetype end = list.indexOf(u';', i);
            value.text = list.mid(i, end < 0 ? -1 : end - i).trimmed();
            i = end < 0 ? n : end;
        }
        values.append(value);
        if (i >= n)
            break;
        // A ";" at the very end still opens one more value, so "1;" reads as 1 and an empty bare
        // value.
        ++i; // the ";"
    }
    return values;
}

int IsEmptyKeyList(const QString &list)
{
    for (const KeyListValue &value : ReadKeyValueList(list))
        if (!value.text.isEmpty())
            return 0;
    return 1;
}

QString KeyValueLiteral(int adoType, const KeyListValue &value)
{
    // A column of another type takes the value as the list wrote it.
    if (IsQuotedKeyType(adoType) || (!IsNumberKeyType(adoType) && value.quoted))
        return SqlStringLiteral(value.text);
    // Reached by number types whatever the quoting, and by other types for bare values: a quoted 7
    // becomes 7 for type 3 but '7' for type -1.
    const QString number = value.text.trimmed();
    return IsPlainNumber(number) ? number : SqlStringLiteral(value.text);
}

QVariant KeyValueParameter(int adoType, const KeyListValue &value)
{
    // Reading "''" appends nothing to the text, so it arrives here as a null QString.
    const auto text = [&] {
        // An empty text is a value ('' as a literal), never NULL.
        return value.text.isNull() ? QVariant(QStringLiteral("")) : QVariant(value.text);
    };
    if (IsQuotedKeyType(adoType) || (!IsNumberKeyType(adoType) && value.quoted))
        return text();
    const QString number = value.text.trimmed();
    if (!IsPlainNumber(number))
        return text();
    bool whole = !number.isEmpty();
    for (qsizetype i = number.startsWith(u'-') ? 1 : 0; whole && i < number.size(); ++i)
        whole = number.at(i) >= u'0' && number.at(i) <= u'9';
    // ok stays false for "12.50", which is not whole, and for 9223372036854775808, which is one
    // past the 64-bit range; both go as decimal text and keep their digits.
    bool ok = false;
    const qlonglong integer = whole ? number.toLongLong(&ok) : 0;
    return QVariant::fromValue(adodb::TypedParam{
        ok ? QVariant(integer) : QVariant::fromValue(adodb::DecimalText{number})});
}

QString BuildKeySelectSql(const QString &table, const QString &keyFields, const QString &keyList)
{
    QString sql = QStringLiteral("select * from %1 where ").arg(table);
    const QStringList fields = keyFields.split(u';');
    const QList<KeyListValue> values = ReadKeyValueList(keyList);
    // Tracks written pairs, not the index: fields "a;b" with the list ";7" give "b=7" without a
    // leading "and".
    bool first = true;
    for (qsizetype i = 0; i < fields.size() && i < values.size(); ++i) {
        // An empty number is no value; an empty text between apostrophes is one.
        if (fields.at(i).isEmpty() || (values.at(i).text.isEmpty() && !values.at(i).quoted))
            continue;
        if (!first)
            sql += QStringLiteral(" and ");
        sql += fields.at(i) + u'=' + KeyValueLiteral(-1, values.at(i));
        first = false;
    }
    return sql;
}
