// The script and SQL test window: the formula's parameters listed for test values, which go in
// as whole words and as literals of the formula's language (so ?a leaves ?ab alone and a quote in
// a value stays a value); a script evaluated, a query asked for one row of a real table, and the
// refusals of an empty statement, an engine that cannot be tested and a failed calculation.
#include "designer/CJSSQL.h"
#include "tests/common/DesignBuilder.h"
#include "tests/common/ScriptedPrompt.h"
#include "tests/panel/PanelFixture.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

namespace {

QTableWidget *params(CJSSQL &w)
{
    return w.findChild<QTableWidget *>(QStringLiteral("1000"));
}

QLineEdit *edit(CJSSQL &w, const char *id)
{
    return w.findChild<QLineEdit *>(QString::fromLatin1(id));
}

QStringList column(QTableWidget *list, int col)
{
    QStringList out;
    for (int row = 0; row < list->rowCount(); ++row)
        out << list->item(row, col)->text();
    return out;
}

// Types a value for a parameter row as the user does: select the row, type into the value edit.
void typeValue(CJSSQL &w, const QString &name, const QString &value)
{
    QTableWidget *list = params(w);
    const int row = int(column(list, 0).indexOf(name));
    QVERIFY(row >= 0);
    list->setCurrentCell(row, 0);
    edit(w, "1011")->selectAll();
    QTest::keyClicks(edit(w, "1011"), value);
}

void run(CJSSQL &w)
{
    w.findChild<QPushButton *>(QStringLiteral("1001"))->click();
}

} // namespace

class TestJsSql : public QObject {
    Q_OBJECT

    DesignDatabase db;
    ScriptedPrompt prompt;

private slots:
    void initTestCase()
    {
        QVERIFY(db.isValid());
        QVERIFY(db.execute(QStringLiteral("create table Fruit(K int, Name varchar(50), Note varchar(50))")));
        QVERIFY(db.execute(QStringLiteral("insert into Fruit values(1,'apple','')")));
        QVERIFY(db.execute(QStringLiteral("insert into Fruit values(2,'O''Brien','b')")));
        QVERIFY(db.execute(QStringLiteral("insert into Fruit values(3,'pear','c')")));
    }
    void init() { prompt.boxes.clear(); }

    void runs_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QStringList>("values"); // name=value, typed in list order
        QTest::addColumn<QStringList>("names");  // the parameter rows
        QTest::addColumn<QString>("result");
        QTest::addColumn<QString>("box");        // the last box shown, captioned 提示
        QTest::addColumn<QString>("sent");       // the query the data service ran

        QTest::newRow("script without parameters")
            << "JavaScript" << "6*7" << QStringList() << QStringList() << "42" << "" << "";
        QTest::newRow("script, a and ab as whole words")
            << "JavaScript" << "?a*100+?ab" << QStringList{"a=1", "ab=2"}
            << QStringList{"a", "ab"} << "102" << "" << "";
        QTest::newRow("script, a quoted value stays a value")
            << "JavaScript" << "?n+'!'" << QStringList{"n=O'Brien\"); x"} << QStringList{"n"}
            << "O'Brien\"); x!" << "" << "";
        QTest::newRow("script, a value never typed is empty")
            << "JavaScript" << "'['+?a+']'" << QStringList() << QStringList{"a"} << "[]" << ""
            << "";
        QTest::newRow("script that fails")
            << "JavaScript" << "?a +" << QStringList{"a=1"} << QStringList{"a"} << ""
            << "计算失败" << "";
        QTest::newRow("empty statement")
            << "JavaScript" << "" << QStringList() << QStringList() << "" << "计算语句不能为空" << "";
        QTest::newRow("custom engine")
            << "自定义" << "#^date()" << QStringList() << QStringList() << ""
            << "指定的引擎不支持此计算" << "";
        QTest::newRow("query: its first value")
            << "SQL" << "select Name,K from Fruit order by K" << QStringList() << QStringList()
            << "apple" << "" << "select Name,K from Fruit order by K";
        QTest::newRow("query: a and ab as whole words")
            << "SQL" << "select Name from Fruit where K=?a+?ab" << QStringList{"a=1", "ab=1"}
            << QStringList{"a", "ab"} << "O'Brien" << ""
            << "select Name from Fruit where K=1+1";
        QTest::newRow("query: a quoted value stays a value")
            << "SQL" << "select K from Fruit where Name=?n" << QStringList{"n=O'Brien"}
            << QStringList{"n"} << "2" << "" << "select K from Fruit where Name='O''Brien'";
        QTest::newRow("query: empty first value")
            << "SQL" << "select Note from Fruit where K=1" << QStringList() << QStringList()
            << "没有任何计算结果可供返回!" << "" << "select Note from Fruit where K=1";
        QTest::newRow("query without rows")
            << "SQL" << "select Name from Fruit where K=9" << QStringList() << QStringList()
            << "" << "" << "select Name from Fruit where K=9";
        QTest::newRow("query that fails")
            << "SQL" << "select Nope from Missing" << QStringList() << QStringList() << ""
            << "计算失败" << "select Nope from Missing";
    }
    void runs()
    {
        QFETCH(QString, engine);
        QFETCH(QString, statement);
        QFETCH(QStringList, values);
        QFETCH(QStringList, names);
        QFETCH(QString, result);
        QFETCH(QString, box);
        QFETCH(QString, sent);
        QueryLog log(db.gateway());
        CJSSQL w;
        w.Statement = statement;
        w.Engine = engine;
        w.OnInitDialog();
        QCOMPARE(edit(w, "1003")->text(), engine);
        QCOMPARE(w.findChild<QPlainTextEdit *>(QStringLiteral("1019"))->toPlainText(), statement);
        QCOMPARE(column(params(w), 0), names);
        for (const QString &pair : std::as_const(values))
            typeValue(w, pair.section(u'=', 0, 0), pair.section(u'=', 1));
        run(w);
        QCOMPARE(edit(w, "1020")->text(), result);
        if (box.isEmpty()) {
            QCOMPARE(prompt.texts(), QStringList());
        } else {
            QVERIFY(!prompt.boxes.isEmpty());
            QCOMPARE(prompt.boxes.last().text, box);
            QCOMPARE(prompt.boxes.last().caption, QStringLiteral("提示"));
        }
        if (sent.isEmpty()) {
            QVERIFY(log.queries().isEmpty());
        } else {
            QCOMPARE(log.queries().size(), 1);
            QCOMPARE(log.queries().first().sql, sent);
            QCOMPARE(log.queries().first().pageSize, 1);
        }
    }

    // A selected row shows its name and value; a typed value goes to the row it was typed for
    // when another row is selected or the formula runs. A reference the list does not hold stops
    // the run without a word and leaves the last result standing.
    void valuesStayWithTheirRows()
    {
        CJSSQL w;
        w.Statement = QStringLiteral("?x+?y");
        w.Engine = QStringLiteral("JavaScript");
        w.OnInitDialog();
        typeValue(w, QStringLiteral("x"), QStringLiteral("5"));
        QCOMPARE(edit(w, "1010")->text(), QStringLiteral("x"));
        params(w)->setCurrentCell(1, 0);
        QCOMPARE(edit(w, "1010")->text(), QStringLiteral("y"));
        QCOMPARE(edit(w, "1011")->text(), QString());
        QCOMPARE(column(params(w), 1), (QStringList{"5", ""}));
        QTest::keyClicks(edit(w, "1011"), QStringLiteral("7"));
        run(w);
        QCOMPARE(column(params(w), 1), (QStringList{"5", "7"}));
        QCOMPARE(edit(w, "1020")->text(), QStringLiteral("12"));
        params(w)->setCurrentCell(0, 0);
        QCOMPARE(edit(w, "1011")->text(), QStringLiteral("5"));

        w.findChild<QPlainTextEdit *>(QStringLiteral("1019"))->setPlainText(QStringLiteral("?x+?y+?z"));
        run(w);
        QCOMPARE(edit(w, "1020")->text(), QStringLiteral("12"));
        QVERIFY(prompt.boxes.isEmpty());
    }
};

QTEST_MAIN(TestJsSql)
#include "tst_jssql.moc"
