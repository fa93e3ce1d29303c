#pragma once
// Chinese renderings of numbers and the pinyin initials of Chinese characters.
#include <QString>

// An amount in capital numerals as written on cheques ("2345.67" → "贰仟叁佰肆拾伍元陆角柒分").
// Bad input gives one of the conversion's own message texts.
QString ToChineseMoneyText(const QString &amount);
// The same numerals without the closing "元整"; a leading "-" gives "负" first.
QString ToChineseMoneyTextNoSuffix(const QString &amount);
// Each digit as a capital numeral, "." as "点" ("-10.5" → "负壹零点伍"); empty for bad input.
QString ToChineseCapitalDigits(const QString &text);
// Each digit 1-9 as a lower numeral, 0 kept, "." as "点"; empty for any other character.
QString ToChineseDigits(const QString &text);
// The first letter of the pinyin of each GB2312 character; single-byte characters kept.
QString GetPinyinInitials(const QString &text);
