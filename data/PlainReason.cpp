/*
 * Turns a database's error text into a short sentence for the user. PlainDbReason cuts the
 * description out by fixed markers; plainDescription then sets a leading field name aside, looks
 * for a rule that fits and puts the field back in front. PlainReasonFirst places the result before
 * the engine's text. A description that no rule fits is kept in its own words.
 */
#include "data/PlainReason.h"

#include <QRegularExpression>

#include <algorithm>
#include <array>

namespace {

// What FormatDbErrorText writes around the description.
const QString kDescription = QStringLiteral("\tDescription = ");
const QString kStatement = QStringLiteral("\n\tSQL=");

// The table is tried from the top and the first match wins, so a narrower pattern must stand
// before a wider one. The pattern is read as Latin-1 and the text as UTF-8, so Chinese belongs in
// the text alone.
struct Rule {
    const char *pattern;
    const char *text; // %1, %2: the pattern's captures
};

// The engines' and the program's own refusals (SQLite, PostgreSQL, the record's value readers).
const std::array kRules = {
    Rule{"^'(.*)' is not a number\\.$", "值“%1”不是数字"},
    Rule{"^(\\S+) is out of range", "值%1超出了数字的范围"},
    Rule{"^'(.*)' is not an amount\\.$", "值“%1”不是金额"},
    Rule{"^'(.*)' is not a date\\.$", "值“%1”不是日期"},
    Rule{"^'(.*)' is not a yes/no value\\.$", "值“%1”不是“是/否”"},
    Rule{"^NOT NULL constraint failed: (?:[^.,\\s]+\\.)?([^.,\\s]+)", "字段%1必须填写"},
    Rule{"^null value in column \"([^\"]+)\"", "字段%1必须填写"},
    Rule{"^UNIQUE constraint failed: (?:[^.,\\s]+\\.)?([^.,\\s]+)", "字段%1的值与已有的记录重复"},
    Rule{"^duplicate key value violates unique constraint \"([^\"]+)\"", "关键字段的值与已有的记录重复(约束%1)"},
    Rule{"^value too long for type character varying\\((\\d+)\\)", "文字太长:这个字段最多%1个字符"},
    Rule{"^invalid input syntax for type (?:integer|bigint|smallint): \"(.*)\"", "值“%1”不是整数"},
    Rule{"^invalid input syntax for type (?:numeric|double precision|real): \"(.*)\"", "值“%1”不是数字"},
    Rule{"^invalid input syntax for type (?:timestamp|date|time)[^:]*: \"(.*)\"", "值“%1”不是日期时间"},
    Rule{"^(?:FOREIGN KEY constraint failed|.*violates foreign key constraint)", "关联的记录不存在,或本记录仍被其他记录引用"},
    Rule{"^CHECK constraint failed: (\\S+)", "值不符合检查规则%1"},
    Rule{"violates check constraint \"([^\"]+)\"", "值不符合检查规则%1"},
    Rule{"^database is locked", "数据库正被其他程序使用,请稍后再试"},
    Rule{"^no such table: (\\S+)", "数据表%1不存在"},
    Rule{"^relation \"([^\"]+)\" does not exist", "数据表%1不存在"},
    Rule{"^no such column: (\\S+)", "字段%1不存在"},
    Rule{"^column \"([^\"]+)\" (?:of relation \"[^\"]+\" )?does not exist", "字段%1不存在"},
    Rule{"^permission denied", "您没有执行这项操作的权限"},
};

// The description as the user's words: a field's refusal ("NAME: reason") names the field.
QString plainDescription(const QString &description)
{
    // The name may hold no space, colon or quote: "Price: 'abc' is not a number." splits into
    // Price and the rest, while "NOT NULL constraint failed: T.Name" stays whole for its rule. The
    // dot also matches line breaks, so a reason of several lines is kept entire.
    static const QRegularExpression fieldPrefix(QStringLiteral("^([^\\s:'\"]+): (.+)$"),
                                                QRegularExpression::DotMatchesEverythingOption);
    QString field;
    QString rest = description.trimmed();
    if (const QRegularExpressionMatch match = fieldPrefix.match(rest); match.hasMatch()) {
        field = match.captured(1);
        rest = match.captured(2);
    }
    QString plain;
    for (const Rule &rule : kRules) {
        const QRegularExpression pattern(QString::fromLatin1(rule.pattern));
        const QRegularExpressionMatch match = pattern.match(rest);
        if (!match.hasMatch())
            continue;
        plain = QString::fromUtf8(rule.text);
        // Each arg call fills the lowest numbered place left, so the captures go in by their
        // order; a rule without captures keeps its text as it is.
        for (int i = 1; i <= match.lastCapturedIndex(); ++i)
            plain = plain.arg(match.captured(i));
        break;
    }
    if (plain.isEmpty())
        plain = rest;
    return field.isEmpty() ? plain : QStringLiteral("字段%1:%2").arg(field, plain);
}

} // namespace

QString PlainDbReason(const QString &message)
{
    const qsizetype at = message.indexOf(kDescription);
    if (at < 0)
        return QString();
    const qsizetype start = at + kDescription.size();
    // Without a statement marker the description runs to the end of the message: a length of -1
    // makes mid take all the rest.
    const qsizetype end = message.indexOf(kStatement, start);
    return plainDescription(message.mid(start, end < 0 ? -1 : end - start));
}

QString PlainReasonFirst(const QString &message)
{
    const QString plain = PlainDbReason(message);
    if (plain.isEmpty())
        return message;
    // What the message says before the engine's text (which list, which row) stays first.
    static const QString engineStart = QStringLiteral("CADORecordset Error");
    // When the engine's opening words are not found, the -1 becomes 0: nothing stays in front, and
    // the whole message follows the plain reason.
    const qsizetype start = std::max<qsizetype>(message.indexOf(engineStart), 0);
    return message.left(start) + plain + QStringLiteral("\r\n\r\n详细信息(供设计者参考):\r\n") + message.mid(start);
}
