/*
 * Decides which kind of value a column type takes and turns a designer's typed text into a value
 * of a given kind. The text travels in a QVariant as DesignedText with its reference, which keeps
 * it distinguishable from a plain string until PlaceDesignedText receives it with the kind. The
 * result is either a value to bind or a refusal naming the reference; the kind selects which of
 * the number, date and yes/no helpers judge the text.
 */
#include "platform/DesignedValue.h"

#include "platform/NumberReading.h"
#include "platform/db/DbValue.h"

#include <QRegularExpression>

#include <limits>

namespace adodb {

ValueKind KindOfDeclaredType(const QString &declared)
{
    // The first match wins, so the order matters: DATETIME is Temporal, and CHARINT is a Number
    // because INT is tested before CHAR.
    const QString type = declared.toUpper();
    if (type.contains(QLatin1String("DATE")) || type.contains(QLatin1String("TIME")))
        return ValueKind::Temporal;
    if (type.contains(QLatin1String("BOOL")))
        return ValueKind::Boolean;
    if (type.contains(QLatin1String("INT")))
        return ValueKind::Number;
    if (type.contains(QLatin1String("CHAR")) || type.contains(QLatin1String("CLOB")) || type.contains(QLatin1String("TEXT")))
        return ValueKind::Text;
    if (type.isEmpty() || type.contains(QLatin1String("BLOB")))
        return ValueKind::Free;
    // REAL, DECIMAL(10,2) and names that no test above knows end here.
    return ValueKind::Number;
}

QVariant DesignedTextValue(const QString &text, const QString &reference)
{
    // QVariant::toString of the value gives its text, as any reader of a bound value expects.
    static const bool converts = QMetaType::registerConverter<DesignedText, QString>(
        [](const DesignedText &designed) { return designed.text; });
    // The variable exists only for its initializer, which registers the converter once, on the
    // first call.
    Q_UNUSED(converts);
    return QVariant::fromValue(DesignedText{text, reference});
}

bool IsDesignedText(const QVariant &value)
{
    return value.typeId() == qMetaTypeId<DesignedText>();
}

bool IsTemporalText(const QString &text)
{
    // Only the form is checked, not the ranges: month 13 matches, and so do any eight digits.
    static const QRegularExpression form(QStringLiteral(
        "^\\s*(?:(?:\\d{4}[-/.]\\d{1,2}[-/.]\\d{1,2}|\\d{8})(?:[T ]\\s*\\d{1,2}:\\d{2}(?::\\d{2}(?:\\.\\d+)?)?)?"
        "|\\d{1,2}:\\d{2}(?::\\d{2}(?:\\.\\d+)?)?)\\s*$"));
    static const QRegularExpression word(QStringLiteral("^\\s*(?:now|today|yesterday|tomorrow|epoch)\\s*$"),
                                         QRegularExpression::CaseInsensitiveOption);
    return form.match(text).hasMatch() || word.match(text).hasMatch();
}

int BooleanTextValue(const QString &text)
{
    const QString word = text.trimmed().toLower();
    static const QStringList yes = {QStringLiteral("1"), QStringLiteral("true"), QStringLiteral("t"),
                                    QStringLiteral("yes"), QStringLiteral("y"), QStringLiteral("on")};
    static const QStringList no = {QStringLiteral("0"), QStringLiteral("false"), QStringLiteral("f"),
                                   QStringLiteral("no"), QStringLiteral("n"), QStringLiteral("off")};
    if (yes.contains(word))
        return 1;
    if (no.contains(word))
        return 0;
    return -1;
}

QString ReferenceRefusalEnd()
{
    return QStringLiteral(",值不能放在那里,语句未执行");
}

QString DesignedValueRefusal(const QString &reference, const QString &value, const QString &why)
{
    return QStringLiteral("参数%1的值“%2”%3").arg(reference, value, why) + ReferenceRefusalEnd();
}

QVariant NumberParameter(QString ascii)
{
    // The pattern below allows no plus sign, so it goes first: +42 becomes the int 42.
    if (ascii.startsWith(u'+'))
        ascii.remove(0, 1);
    static const QRegularExpression whole(QStringLiteral("^-?[0-9]+$"));
    if (whole.match(ascii).hasMatch()) {
        bool ok = false;
        const qlonglong number = ascii.toLongLong(&ok);
        // Within 32 bits an int, as the engine types the literal (PostgreSQL: integer, so that
        // "date - ?n" finds its operator).
        if (ok && number >= std::numeric_limits<int>::min() && number <= std::numeric_limits<int>::max())
            return int(number);
        // 3000000000 is beyond an int and stays a qlonglong; a number beyond 64 bits fails
        // toLongLong and falls through to DecimalText.
        if (ok)
            return number;
    }
    return QVariant::fromValue(DecimalText{ascii});
}

PlacedText PlaceDesignedText(const DesignedText &designed, ValueKind kind, const QString &place)
{
    const QString &text = designed.text;
    const QString at = place.isEmpty() ? QString() : QStringLiteral("(%1)").arg(place);
    const auto refused = [&](const QString &why) {
        return PlacedText{{}, DesignedValueRefusal(designed.reference, text, why)};
    };
    // Comes before the blank test and the number reading, so blanks stay and 007 is not turned
    // into 7.
    if (kind == ValueKind::Text || kind == ValueKind::Free)
        return {text, {}};
    // Also before the blank test: an empty text is refused here too instead of becoming NULL.
    if (kind == ValueKind::Unsettled)
        return refused(QStringLiteral("无法确定是数字还是文字:语句把它与类型不同的值%1放在一起").arg(at));
    // No text goes here: an empty one is no value.
    if (text.trimmed().isEmpty())
        return {QVariant::fromValue(DecimalText{}), {}};
    const platform::NumberReading number = platform::ReadTypedNumber(text);
    const bool isNumber = number.verdict == platform::NumberReading::Number;
    switch (kind) {
    case ValueKind::Number:
        if (isNumber)
            return {NumberParameter(number.ascii), {}};
        return refused(QStringLiteral("不是数字,却用于计算或与数字%1比较").arg(at));
    case ValueKind::NumberOrDate:
        // The number goes first: if the number reading takes 20240305, it is bound as a number,
        // not as a date.
        if (isNumber)
            return {NumberParameter(number.ascii), {}};
        if (IsTemporalText(text))
            return {text.trimmed(), {}};
        return refused(QStringLiteral("不是数字或日期,却与数字列%1比较或存入其中").arg(at));
    case ValueKind::Temporal:
        if (IsTemporalText(text))
            return {text.trimmed(), {}};
        return refused(QStringLiteral("不是日期或时间,却与日期或时间%1比较或存入其中").arg(at));
    case ValueKind::Boolean:
        // 0 is a valid answer and only -1 means no match, hence the comparison with 0.
        if (const int truth = BooleanTextValue(text); truth >= 0)
            return {truth, {}};
        return refused(QStringLiteral("不是是/否值(1、0、true、false),却与是/否值%1比较或存入其中").arg(at));
    default:
        return {text, {}};
    }
}

} // namespace adodb
