/*
 * Pins down the text helpers that find, list, replace and split off names in SQL-like text.
 * IsWordDelimiter decides where a word ends for the whole-word search and replacement, while
 * parameter names after a marker have some extra end characters of their own, such as the tilde.
 * Extracted names come back as one semicolon-separated text, the form that PopToken takes apart.
 * ReplaceWholeWord and PopToken change the text they are given, so their tests compare both the
 * return value and the text left behind.
 */
#include "foundation/WholeWords.h"

#include <QTest>

class TestWholeWords : public QObject {
    Q_OBJECT
private slots:
    void delimiterSet()
    {
        // Every code below U+0080 against the exact ranges.
        for (char16_t u = 0; u < 0x80; ++u) {
            // The gaps in these ranges are the digits and the colon (0x30 to 0x3A), the letters,
            // the underscore (0x5F) and 0x7B to 0x7F. Code 0 is no delimiter either.
            const bool expected = (u >= 0x01 && u <= 0x2F) || (u >= 0x3B && u <= 0x40)
                || (u >= 0x5B && u <= 0x5E) || u == 0x60;
            QVERIFY2(IsWordDelimiter(QChar(u)) == expected, qPrintable(QString::number(u, 16)));
        }
        // Besides name characters this covers the tilde and the brace, which do not delimit words
        // although they do end a parameter name.
        for (QChar c : QStringLiteral("_:~{é中\u007f"))
            QVERIFY2(!IsWordDelimiter(c), qPrintable(QString(c)));
        for (QChar c : QStringLiteral(" '#(,;=?@[^`"))
            QVERIFY2(IsWordDelimiter(c), qPrintable(QString(c)));
    }

    void extractParamNames_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("names");
        QTest::newRow("sql") << "select * from t where id=?id and name='?name'" << "id;name";
        QTest::newRow("repeat") << "?a+?b+?a" << "a;b";
        QTest::newRow("adjacent") << "?a?b" << "a;b";
        QTest::newRow("colon") << "?a:b" << "a:b";
        QTest::newRow("tilde ends a name") << "?a~b" << "a";
        // The bar and the brace are not word delimiters, yet a name stops before them; a double
        // colon, as in a type cast, ends it too.
        QTest::newRow("operators and braces end a name") << "?a||?b::int ?c} ?d{ ?e|" << "a;b;c;d;e";
        // One colon followed by more name text belongs to the name, while a trailing or doubled
        // colon does not: ?x: gives x and ?y::z gives y.
        QTest::newRow("a colon inside a name") << "?Grid0:Name ?x: ?y::z" << "Grid0:Name;x;y";
        // A name counts as already listed when its first occurrence in the list is a whole word.
        // In "ab;a" the first a lies inside ab, so the second ?a is added again.
        QTest::newRow("first occurrence rule") << "?ab ?a ?a" << "ab;a;a";
        QTest::newRow("bare marker") << "x ? ?a" << "a";
        QTest::newRow("bare marker between") << "?a ? ?b" << "a;b";
        QTest::newRow("marker at end") << "a=?" << "";
        QTest::newRow("no marker") << "select 1" << "";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("chinese") << "数量>?数量 and ?单价<1" << "数量;单价";
    }
    void extractParamNames()
    {
        QFETCH(QString, text);
        QFETCH(QString, names);
        QCOMPARE(ExtractParamNames(text), names);
    }

    void extractTildeParamNames()
    {
        QCOMPARE(ExtractTildeParamNames("~x and ~y"), QStringLiteral("x;y"));
        QCOMPARE(ExtractTildeParamNames("?x and ~y"), QStringLiteral("y"));
    }

    void replaceWholeWord_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("replacement");
        QTest::addColumn<int>("start");
        QTest::addColumn<QString>("result");
        QTest::addColumn<bool>("replaced");
        QTest::newRow("prefix of a longer name") << "?id1 + ?id" << "?id" << "7" << 0
                                                 << "?id1 + 7" << true;
        // The search goes on behind the inserted text. Looking at it again would matter whenever
        // the replacement contains the word itself.
        QTest::newRow("inserted text skipped") << "a a" << "a" << "aa" << 0 << "aa aa" << true;
        QTest::newRow("case-sensitive") << "?A ?a" << "?a" << "1" << 0 << "?A 1" << true;
        QTest::newRow("none whole") << "ab ba" << "a" << "x" << 0 << "ab ba" << false;
        QTest::newRow("from start index") << "a a" << "a" << "b" << 1 << "a b" << true;
        QTest::newRow("empty text") << "" << "a" << "b" << 0 << "" << false;
        // A start index outside the text, on either side, leaves the text alone and returns false.
        QTest::newRow("start beyond text") << "a" << "a" << "b" << 2 << "a" << false;
        QTest::newRow("negative start") << "a" << "a" << "b" << -1 << "a" << false;
        // The beginning and the end of the text count as word boundaries, and an empty replacement
        // deletes the word.
        QTest::newRow("word at both ends") << "a+a" << "a" << "" << 0 << "+" << true;
    }
    void replaceWholeWord()
    {
        QFETCH(QString, text);
        QFETCH(QString, word);
        QFETCH(QString, replacement);
        QFETCH(int, start);
        QFETCH(QString, result);
        QFETCH(bool, replaced);
        QCOMPARE(ReplaceWholeWord(text, word, replacement, start), replaced);
        QCOMPARE(text, result);
    }

    void containsWholeWord_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("word");
        QTest::addColumn<bool>("contains");
        // The first a is followed by b, so the answer is already false; the whole a after the
        // semicolon is not looked for.
        QTest::newRow("only first occurrence counts") << "ab;a" << "a" << false;
        QTest::newRow("first is whole") << "a;ab" << "a" << true;
        QTest::newRow("whole text") << "abc" << "abc" << true;
        QTest::newRow("absent") << "abc" << "x" << false;
        QTest::newRow("name character after") << "a_b" << "a" << false;
    }
    void containsWholeWord()
    {
        QFETCH(QString, text);
        QFETCH(QString, word);
        QFETCH(bool, contains);
        QCOMPARE(ContainsWholeWord(text, word), contains);
    }

    void popToken_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("token");
        QTest::addColumn<QString>("rest");
        QTest::newRow("first of three") << "a;b;c" << "a" << "b;c";
        // Without a separator the entire list is the token and the rest becomes empty, so a loop
        // can stop on an empty list.
        QTest::newRow("no separator") << "abc" << "abc" << "";
        QTest::newRow("trailing separator") << "a;" << "a" << "";
        QTest::newRow("leading separator") << ";b" << "" << "b";
    }
    void popToken()
    {
        QFETCH(QString, list);
        QFETCH(QString, token);
        QFETCH(QString, rest);
        // PopToken shortens list in place, hence the second comparison with what remains.
        QCOMPARE(PopToken(list, ";"), token);
        QCOMPARE(list, rest);
    }
};

QTEST_GUILESS_MAIN(TestWholeWords)
#include "tst_wholewords.moc"
