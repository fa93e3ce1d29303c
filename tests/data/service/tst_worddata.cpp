// The data of a Word output (REQ_WORD_DATA) on SQLite and PostgreSQL: column lists with
// bookmarks, computed columns, Key/Val filters, nested grids linked by Related pairs, and values
// from the records that can only stay values.
#include "data/BoundStatement.h"
#include "data/RequestCode.h"
#include "platform/XmlText.h"
#include "tests/data/service/HandlersFixture.h"
#include "tests/data/service/ValueSafetyCases.h"

#include <QDomDocument>
#include <QTest>
#include <QXmlStreamWriter>

using namespace handlers;

namespace {

// The parameters of a Word output of one grid: a designer's statement with its values beside it.
QString wordParameters(const QString &ctrl, const QString &field, const QList<QPair<QString, QString>> &values)
{
    // Building the XML through QDomDocument lets ctrl and field hold quotes, angle brackets or
    // ampersands: setAttribute takes the plain text and toString() escapes it. A statement such as
    // select NAME as "?N" could not be pasted into a CTRL attribute as it stands.
    QDomDocument parameters;
    QDomElement word = parameters.createElement(QStringLiteral("Word"));
    parameters.appendChild(word);
    QDomElement grid = parameters.createElement(QStringLiteral("GRID"));
    grid.setAttribute(QStringLiteral("FIELD"), field);
    grid.setAttribute(QStringLiteral("CTRL"), ctrl);
    grid.setAttribute(QStringLiteral("DOT"), QStringLiteral("a.dotx"));
    grid.setAttribute(QStringLiteral("SPLIT"), QStringLiteral("0"));
    // The name/value pairs travel as one string in a single attribute, so any markup in that
    // string is escaped once more here and comes back intact when the outer document is parsed.
    grid.setAttribute(QStringLiteral("VALUES"), servicetest::contents(values));
    word.appendChild(grid);
    // An indent of -1 adds no line breaks or blanks between the elements.
    return parameters.toString(-1);
}

// Puts one statement into both middle fields of DesignedText, for a case that needs no second
// spelling. The texts go through fromUtf8, so literals outside ASCII keep their characters.
DesignedText same(const char *name, const char *text, const char *stored)
{
    return DesignedText{name, QString::fromUtf8(text), QString::fromUtf8(text), QString::fromUtf8(stored)};
}

} // namespace

// Each test sends its parameters as XML in TableName of a REQ_WORD_DATA request and reads the
// reply from three places: Status (1 for a document, 0 for a refusal), Message for the reason and
// TotalsXml for the document. The tests share m_db but not their records: those that need tables
// drop and create them again before the request, so rows can run alone or in any order.
class TestWordData : public QObject {
    Q_OBJECT
    ServiceDb m_db;
    bool m_seeded = false;

    // Runs before the request in each test that reads cust, ord or amounts. Dropping first makes
    // it repeatable on a database that outlives one data row.
    void seed(CLocalDataService *svc)
    {
        CDbConnection &db = svc->Connection();
        // The records are chosen for the filters. O'Brien carries a quote, and order 4 has the CID
        // of customer 1 but the CNAME x, so it matches the first Related pair and fails the
        // second. Record 1 of amounts is NULL in all its columns but ID, and record 2 has zeros
        // and an empty text, which keeps NULL and zero apart.
        for (const char *sql : {"drop table if exists cust", "drop table if exists ord",
                                "create table cust(ID integer primary key, NAME varchar(20), AGE integer)",
                                "insert into cust values(1,'O''Brien',30),(2,'乙',40),(3,'丙',50)",
                                "create table ord(OID integer primary key, CID integer, CNAME varchar(20), ITEM varchar(20))",
                                "insert into ord values(1,1,'O''Brien','螺丝'),(2,1,'O''Brien','垫片'),(3,2,'乙','螺母'),"
                                "(4,1,'x','别人的')",
                                "drop table if exists amounts",
                                "create table amounts(ID integer primary key, QTY integer, AMT numeric(12,2), "
                                "DAY date, NOTE varchar(20))",
                                "insert into amounts values(1,NULL,NULL,NULL,NULL),(2,0,0,'2024-03-05','')"})
            QVERIFY2(exec(db, QString::fromUtf8(sql)), sql);
    }

private slots:
    // Rows added here are global data: QTest repeats every test function, with each of its own
    // rows, for each of them.
    void initTestCase_data() { addEngineRows(); }
    void cleanupTestCase() { m_db.reset(); }

    // Both lists hold fragments of the reply, not whole documents. A fragment that spans several
    // elements also fixes their order and that nothing stands between them.
    void collects_data()
    {
        QTest::addColumn<QString>("parameters");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QStringList>("absent");
        const QString all = QStringLiteral("select * from cust order by ID");
        // The four texts are replaced in one arg() call, so a percent sign in one of them is not
        // taken for a later placeholder. They go into the XML unescaped: ctrl must hold no double
        // quote or opening angle bracket, more takes extra attributes such as Key and Val, and
        // inner takes child elements.
        auto grid = [](const QString &field, const QString &ctrl, const QString &more = QString(),
                       const QString &inner = QString()) {
            return QStringLiteral("<Word><GRID FIELD=\"%1\" CTRL=\"%2\" DOT=\"a.dotx\" SPLIT=\"1\" %3>%4</GRID></Word>")
                .arg(field, ctrl, more, inner);
        };
        // The FIELD attribute comes back with its bookmark, where the name is followed by a
        // semicolon. The absent text ends in a closing angle bracket, so it could only come from
        // an element named after the bookmark.
        QTest::newRow("bookmark names are dropped")
            << grid(QStringLiteral("NAME:客户名称;AGE"), all)
            << QStringList{"FIELD=\"NAME:客户名称;AGE\"", "DOT=\"a.dotx\"", "SPLIT=\"1\"", "RCNT=\"3\"",
                           "<ROW><COL><NAME>O'Brien</NAME><AGE>30</AGE></COL><CTRL/></ROW>"}
            << QStringList{"客户名称>"};
        // ?AGE takes the value of the current record, so the first gives 30+1=31 and the last
        // 50+1=51, while NAME, which has no expression, prints as stored.
        QTest::newRow("computed column")
            << grid(QStringLiteral("NAME;AGE"), all, QString(), QStringLiteral("<FIELDSET><AGE>?AGE+1</AGE></FIELDSET>"))
            << QStringList{"<NAME>O'Brien</NAME><AGE>31</AGE>", "<NAME>丙</NAME><AGE>51</AGE>"} << QStringList();
        // The value acts as a string inside the expression, and its quote does not end that
        // string: O'Brien has 7 characters, so length, colon and name give 7:O'Brien.
        QTest::newRow("computed column of a text, FieldSet spelled as the help does")
            << grid(QStringLiteral("NAME"), all, QString(),
                    QStringLiteral("<FieldSet><NAME>?NAME.length + ':' + ?NAME</NAME></FieldSet>"))
            << QStringList{"<NAME>7:O'Brien</NAME>"} << QStringList();
        // cust has no column X, so ?X finds no value. The stored 30 is printed, not a half-filled
        // expression or an error.
        QTest::newRow("another parameter left keeps the field text")
            << grid(QStringLiteral("AGE"), all, QString(), QStringLiteral("<FIELDSET><AGE>?AGE+?X</AGE></FIELDSET>"))
            << QStringList{"<AGE>30</AGE>"} << QStringList();
        // With a single key field, Val is the bare value: no quotes around it and the quote in
        // O'Brien not doubled, unlike the composite keys below.
        QTest::newRow("Key in another case, a quoted value")
            << grid(QStringLiteral("NAME"), all, QStringLiteral("Key=\"name\" Val=\"O'Brien\""))
            << QStringList{"RCNT=\"1\"", "<NAME>O'Brien</NAME>"} << QStringList{"乙"};
        QTest::newRow("a number key")
            << grid(QStringLiteral("NAME"), all, QStringLiteral("Key=\"AGE\" Val=\"40\""))
            << QStringList{"RCNT=\"1\"", "<NAME>乙</NAME>"} << QStringList();
        // The count tells three outcomes apart: 1 would mean that only the leading 40 was used, 3
        // that the text became part of the condition, and 0 that the whole text was compared and
        // matched nothing.
        QTest::newRow("a number key given more than a number")
            << grid(QStringLiteral("NAME"), all, QStringLiteral("Key=\"AGE\" Val=\"40 or 1=1\""))
            << QStringList{"RCNT=\"0\""} << QStringList{"<ROW>"};
        // The statement marks the place of the filter itself, ahead of its order by. Key ID with
        // Val 3 leaves the third customer only.
        QTest::newRow("a grid's statement with its filter macro")
            << grid(QStringLiteral("NAME"), QStringLiteral("select * from cust WhereFilter() order by ID"),
                    QStringLiteral("Key=\"ID\" Val=\"3\""))
            << QStringList{"RCNT=\"1\"", "<NAME>丙</NAME>"} << QStringList{"乙"};
        // Fields and values are split at the semicolons and paired by position. Here a text value
        // is written as an SQL literal, quoted and with inner quotes doubled, so the pairs are
        // NAME equal to O'Brien and AGE equal to 30.
        QTest::newRow("a composite key names one row")
            << grid(QStringLiteral("NAME"), all, QStringLiteral("Key=\"NAME;AGE\" Val=\"'O''Brien';30\""))
            << QStringList{"RCNT=\"1\"", "<NAME>O'Brien</NAME>"} << QStringList{"乙", "丙"};
        // Pairing follows the order of the key, not that of the table: age takes 40 and Id takes
        // 2, and both hold for record 2.
        QTest::newRow("a composite key, fields in another case and order")
            << grid(QStringLiteral("NAME"), all, QStringLiteral("Key=\"age;Id\" Val=\"40;2\""))
            << QStringList{"RCNT=\"1\"", "<NAME>乙</NAME>"} << QStringList{"O'Brien", "丙"};
        // O'Brien exists, but with AGE 30. A filter that looked at the first pair alone would
        // count 1 here.
        QTest::newRow("a composite key whose second value differs")
            << grid(QStringLiteral("NAME"), all, QStringLiteral("Key=\"NAME;AGE\" Val=\"'O''Brien';40\""))
            << QStringList{"RCNT=\"0\""} << QStringList{"<ROW>"};
        // NAME alone would match record 2. A field that cannot be found has to leave the grid
        // empty, because dropping its condition would print a record the key does not name.
        QTest::newRow("a key field the statement lacks")
            << grid(QStringLiteral("NAME"), all, QStringLiteral("Key=\"NAME;NOPE\" Val=\"'乙';1\""))
            << QStringList{"RCNT=\"0\""} << QStringList{"<ROW>"};
        // One value for two fields: as with the unknown field, the incomplete key selects nothing
        // and does not fall back to NAME alone.
        QTest::newRow("a key value missing")
            << grid(QStringLiteral("NAME"), all, QStringLiteral("Key=\"NAME;AGE\" Val=\"'乙'\""))
            << QStringList{"RCNT=\"0\""} << QStringList{"<ROW>"};
        // With its doubled quotes undone, the first value is one text: x' or AGE>0 or NAME='. No
        // customer has that name. Were the literal to end after the x, AGE>0 would hold for all
        // three records.
        QTest::newRow("a key value cannot end its literal")
            << grid(QStringLiteral("NAME"), all,
                    QStringLiteral("Key=\"NAME;AGE\" Val=\"'x'' or AGE>0 or NAME=''';40\""))
            << QStringList{"RCNT=\"0\""} << QStringList{"<ROW>"};
        // Both pairs must match. Customer 1 gets orders 1 and 2 but not order 4, customer 2 gets
        // order 3, and customer 3 gets a nested grid with RCNT 0. The outer grid has SPLIT 1, so
        // the expected SPLIT 0 can only come from the nested one. Fragments that begin at the end
        // of the GRID tag leave its attribute order open.
        QTest::newRow("two Related pairs")
            << grid(QStringLiteral("NAME"), all, QString(),
                    QStringLiteral("<GRID FIELD=\"ITEM\" CTRL=\"select * from ord order by OID\" Related=\"ID=CID;NAME=CNAME\" SPLIT=\"0\"/>"))
            << QStringList{"<NAME>O'Brien</NAME></COL><CTRL><GRID ",
                           "><ROW><COL><ITEM>螺丝</ITEM></COL><CTRL/></ROW><ROW><COL><ITEM>垫片</ITEM></COL><CTRL/></ROW></GRID></CTRL>",
                           "><ROW><COL><ITEM>螺母</ITEM></COL><CTRL/></ROW></GRID></CTRL>", "RCNT=\"2\"", "RCNT=\"1\"",
                           "RCNT=\"0\"", "SPLIT=\"0\""}
            << QStringList{"别人的"};
        // An empty result is still a success: collects() expects Status 1 here too, with the grid
        // present and no ROW in it.
        QTest::newRow("no records")
            << grid(QStringLiteral("NAME"), QStringLiteral("select * from cust where 1=2"))
            << QStringList{"RCNT=\"0\""} << QStringList{"<ROW>"};
        // An empty value prints empty; a 0 prints as the number it is, with two decimals, and a
        // date alone.
        QTest::newRow("NULL numbers, date and text")
            << grid(QStringLiteral("QTY;AMT;DAY;NOTE"), QStringLiteral("select * from amounts where ID=1"))
            << QStringList{"<COL><QTY></QTY><AMT></AMT><DAY></DAY><NOTE></NOTE></COL>"} << QStringList{">0<", "0.00"};
        QTest::newRow("zeros and a date")
            << grid(QStringLiteral("QTY;AMT;DAY"), QStringLiteral("select * from amounts where ID=2"))
            << QStringList{"<COL><QTY>0</QTY><AMT>0.00</AMT><DAY>2024-03-05</DAY></COL>"} << QStringList();
        // The brackets make the empty value visible: a NULL read as a number would give [0].
        QTest::newRow("a NULL number in an expression's column stays empty")
            << grid(QStringLiteral("QTY"), QStringLiteral("select * from amounts where ID=1"), QString(),
                    QStringLiteral("<FIELDSET><QTY>'[' + ?QTY + ']'</QTY></FIELDSET>"))
            << QStringList{"<QTY>[]</QTY>"} << QStringList{"[0]"};
        // Names match in any case, as the field list's do.
        QTest::newRow("an expression naming its column in another case")
            << grid(QStringLiteral("NAME"), all, QString(), QStringLiteral("<FIELDSET><NAME>?name + 'x'</NAME></FIELDSET>"))
            << QStringList{"<NAME>O'Brienx</NAME>"} << QStringList{"<NAME>O'Brien</NAME>"};
        // Three spellings meet here: age in the field list, AGE in the field set and ?Age in the
        // expression. The printed element takes the spelling of the field list.
        QTest::newRow("a column named in another case than its expression")
            << grid(QStringLiteral("age"), all, QString(), QStringLiteral("<FIELDSET><AGE>?Age + 1</AGE></FIELDSET>"))
            << QStringList{"<age>31</age>"} << QStringList{"<age>30</age>"};
    }

    // Checks the status first, then looks for each fragment; a failure prints the whole reply,
    // since the fragment alone would not show what came instead.
    void collects()
    {
        SERVICE_OR_SKIP(m_db, svc);
        QFETCH(QString, parameters);
        QFETCH(QStringList, expected);
        QFETCH(QStringList, absent);
        seed(svc);
        CSendData r = request(REQ_WORD_DATA);
        r.TableName = parameters;
        auto reply = run(svc, r);
        QCOMPARE(reply->Status, 1);
        for (const QString &text : expected)
            QVERIFY2(reply->TotalsXml.contains(text), qPrintable(reply->TotalsXml));
        for (const QString &text : absent)
            QVERIFY2(!reply->TotalsXml.contains(text), qPrintable(reply->TotalsXml));
    }

    // Values a user can store reach the document as the text they are; characters XML cannot
    // carry are left out, and the document names the column that lost them.
    void hostileValues_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("changed"); // the engine keeps a character XML cannot carry
        QTest::newRow("img") << QStringLiteral("<img src=x onerror=\"document.title='ran'\">") << false;
        QTest::newRow("script end") << QStringLiteral("</script><script>alert(1)</script>") << false;
        QTest::newRow("attribute end") << QStringLiteral("\"'><svg onload=alert(1)>") << false;
        // The entity in this value is plain text. Its ampersand has to be escaped again on the way
        // out, or parsing would turn the five characters into one.
        QTest::newRow("ampersand") << QStringLiteral("A & B &amp;") << false;
        // XML does not allow this sequence in character data, so the closing bracket has to be
        // escaped even though it is harmless elsewhere.
        QTest::newRow("cdata end") << QStringLiteral("x]]>y") << false;
        // XML 1.0 allows only tab, line feed and carriage return below U+0020, and escaping does
        // not help with the others, so this character has to go.
        QTest::newRow("U+0001") << (QStringLiteral("a") + QChar(1) + QStringLiteral("b")) << true;
        QTest::newRow("vertical tab") << (QStringLiteral("line") + QChar(0x0b) + QStringLiteral("next")) << true;
        // The engines may keep this one as a replacement character.
        QTest::newRow("U+FFFF") << (QStringLiteral("x") + QChar(0xffff) + QStringLiteral("y")) << false;
    }
    // The expected text is worked out from what the engine stored, not from what was sent, so the
    // same checks hold for engines that keep a character and engines that replace it.
    void hostileValues()
    {
        SERVICE_OR_SKIP(m_db, svc);
        QFETCH(QString, value);
        QFETCH(bool, changed);
        CDbConnection &db = svc->Connection();
        QVERIFY(exec(db, QStringLiteral("drop table if exists note")));
        QVERIFY(exec(db, QStringLiteral("create table note(ID integer primary key, TXT varchar(200), OTHER varchar(20))")));
        // Bound as a parameter, the value reaches the table without passing through SQL text, so a
        // difference found later does not come from quoting in the test.
        QVERIFY(ExecuteBound(db, QStringLiteral("insert into note values(1, ?, 'plain')"), {value}));
        CSendData r = request(REQ_WORD_DATA);
        r.TableName = QStringLiteral("<Word><GRID FIELD=\"TXT;OTHER\" CTRL=\"select * from note\" DOT=\"a.dotx\" SPLIT=\"0\"/></Word>");
        auto reply = run(svc, r);
        QCOMPARE(reply->Status, 1);
        // The engine may keep a non-character as a replacement; the document carries what it keeps.
        CADORecordset rs(&db);
        QVERIFY(rs.OpenQuery(QStringLiteral("select TXT from note")));
        rs.MoveFirst();
        QString stored;
        QVERIFY(rs.GetFieldString(QStringLiteral("TXT"), stored));
        // Parsing the reply proves it well formed and undoes the escaping, so the comparisons
        // below are between plain texts.
        QDomDocument document;
        QVERIFY2(document.setContent(reply->TotalsXml), qPrintable(reply->TotalsXml));
        const QDomElement col = document.documentElement().firstChildElement(QStringLiteral("GRID"))
                                    .firstChildElement(QStringLiteral("ROW")).firstChildElement(QStringLiteral("COL"));
        // If a, U+0001 and b are stored, the document has to hold ab. OTHER shows that the column
        // beside it is not affected.
        QCOMPARE(col.firstChildElement(QStringLiteral("TXT")).text(), XmlCarriableText(stored));
        QCOMPARE(col.firstChildElement(QStringLiteral("OTHER")).text(), QStringLiteral("plain"));
        // Guards the rows that are about a lost character: if the engine had dropped it already,
        // the checks would pass without testing anything. Rows with false are not checked the
        // other way, which leaves U+FFFF open.
        if (changed)
            QVERIFY(!IsXmlCarriable(stored));
        // A missing attribute reads as an empty string, so a document that lost nothing must not
        // carry CHANGED, and one that did must name TXT and not OTHER.
        QCOMPARE(document.documentElement().attribute(QStringLiteral("CHANGED")),
                 IsXmlCarriable(stored) ? QString() : QStringLiteral("TXT"));
    }

    // A statement that fails, of a grid or of a grid nested in it, gives no document: Status 0 and
    // the engine's reason.
    void failingStatementSaysWhy_data()
    {
        QTest::addColumn<QString>("parameters");
        QTest::newRow("a grid's statement")
            << "<Word><GRID FIELD=\"NAME\" CTRL=\"select * from NoSuchTable\" DOT=\"a.dotx\" SPLIT=\"0\"/></Word>";
        // The first grid succeeds, so this row shows that a later failure discards what was
        // already collected.
        QTest::newRow("the second grid's statement")
            << "<Word><GRID FIELD=\"NAME\" CTRL=\"select * from cust\" DOT=\"a.dotx\" SPLIT=\"0\"/>"
               "<GRID FIELD=\"NAME\" CTRL=\"select NOSUCH from cust\" DOT=\"a.dotx\" SPLIT=\"0\"/></Word>";
        // The outer statement returns records, which gives the nested one a reason to run.
        QTest::newRow("a nested grid's statement")
            << "<Word><GRID FIELD=\"NAME\" CTRL=\"select * from cust\" DOT=\"a.dotx\" SPLIT=\"1\">"
               "<GRID FIELD=\"ITEM\" CTRL=\"select * from NoSuchTable\" Related=\"ID=CID\" SPLIT=\"1\"/></GRID></Word>";
    }
    void failingStatementSaysWhy()
    {
        SERVICE_OR_SKIP(m_db, svc);
        QFETCH(QString, parameters);
        seed(svc);
        CSendData r = request(REQ_WORD_DATA);
        r.TableName = parameters;
        auto reply = run(svc, r);
        QCOMPARE(reply->Status, 0);
        // All three rows use a name that begins with these letters. The comparison ignores case
        // because PostgreSQL folds unquoted names to lower case in its messages.
        QVERIFY2(reply->Message.contains(QLatin1String("nosuch"), Qt::CaseInsensitive), qPrintable(reply->Message));
        QCOMPARE(reply->TotalsXml, QString());
    }

    // A designer's statement comes with the values of its "?name" parameters beside it (VALUES):
    // they are put in as values, so a value holding a built-in's name, a reference or a quote
    // stays as typed; a reference where no value can stand is refused, and the reply says why.
    void designerStatementValues_data()
    {
        QTest::addColumn<QString>("ctrl");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("name"); // the NAME of the first row; "!" starts the refusal
        QTest::newRow("a value beside") << "select NAME from cust where NAME=?N order by ID" << "O'Brien" << "O'Brien";
        // The value looks like a call to a built-in. Expanding built-ins after the values were put
        // in would change it, so it has to come back letter for letter.
        QTest::newRow("a built-in in a value") << "select ?N as NAME from cust where ID=1" << "CurUser()" << "CurUser()";
        // Here the reference stands inside a quoted literal and still gets its value. That value
        // contains its own reference, which must not be replaced a second time.
        QTest::newRow("a reference in a value") << "select '?N' as NAME from cust where ID=1" << "?N ~N" << "?N ~N";
        // Double quotes make this a column name, and a name cannot be a value, so the expected
        // result is the refusal text after its mark.
        QTest::newRow("a quoted name") << "select NAME as \"?N\" from cust" << "x"
                                       << "!参数?N位于带引号的名称中,值不能放在那里,语句未执行";
    }
    void designerStatementValues()
    {
        SERVICE_OR_SKIP(m_db, svc);
        QFETCH(QString, ctrl);
        QFETCH(QString, value);
        QFETCH(QString, name);
        seed(svc);
        CSendData r = request(REQ_WORD_DATA);
        r.TableName = wordParameters(ctrl, QStringLiteral("NAME"), {{QStringLiteral("N"), value}});
        auto reply = run(svc, r);
        // The mark is cut off and the rest must equal the whole message, unlike the engine errors
        // above, where a fragment is enough.
        if (name.startsWith(u'!')) {
            QCOMPARE(reply->Status, 0);
            QCOMPARE(reply->Message, name.mid(1));
            return;
        }
        QCOMPARE(reply->Status, 1);
        QDomDocument document;
        QVERIFY2(document.setContent(reply->TotalsXml), qPrintable(reply->TotalsXml));
        const QDomElement col = document.documentElement().firstChildElement(QStringLiteral("GRID"))
                                    .firstChildElement(QStringLiteral("ROW")).firstChildElement(QStringLiteral("COL"));
        QCOMPARE(col.firstChildElement(QStringLiteral("NAME")).text(), name);
    }

    // The value-safety table on the Word road: a designer's statement that selects what it makes
    // of ?NOTE, its value beside it (VALUES), on both engines, also after the session turned
    // standard_conforming_strings off. The engine judges: the document holds the value it
    // answered, the canary row and the password digest are untouched.
    void designerStatementsTakeValues_data()
    {
        QList<DesignedText> texts = designedTexts();
        // This statement compares ?NOTE with a column. It finds the record that the test inserts
        // into Codes with the same value, so it answers only if the value arrives unchanged.
        texts.append(same("compared with a text column", "select CODE as V from Codes where CODE = ?NOTE", "%1"));
        addValueSafetySelectRows(texts);
    }
    void designerStatementsTakeValues()
    {
        SERVICE_OR_SKIP(m_db, svc);
        QFETCH(QString, select);
        QFETCH(QString, value);
        QFETCH(QString, answer);
        QFETCH(bool, settingOff);
        QFETCH(bool, postgres);
        // The rows include statements written for one engine; each runs only where its postgres
        // flag agrees with the engine under test.
        if (postgres != m_db.isPostgres(engine))
            QSKIP("a form of the other engine");
        CDbConnection &db = svc->Connection();
        // UserList is emptied and given one record, so the comparison further down can expect
        // exactly one TheOption value.
        for (const QString &sql :
             {QStringLiteral("drop table if exists Codes"), QStringLiteral("drop table if exists Canary"),
              QStringLiteral("create table Codes (CODE varchar(400))"), QStringLiteral("create table Canary (ID int)"),
              QStringLiteral("insert into Canary values (1)"), QStringLiteral("delete from UserList"),
              QStringLiteral("insert into UserList(UserName,GroupLevel,TheOption) "
                             "values('管理员','00','e10adc3949ba59abbe56e057f20f883e')")})
            QVERIFY2(exec(db, sql), qPrintable(sql));
        QVERIFY(ExecuteBound(db, QStringLiteral("insert into Codes(CODE) values(?)"), {value}));
        // With this setting off, PostgreSQL reads a backslash in an ordinary literal as an escape,
        // which changes where a literal ends. It has to be set before the request, on the
        // service's own connection.
        if (settingOff && postgres)
            QVERIFY(exec(db, QStringLiteral("set standard_conforming_strings = off")));
        CSendData r = request(REQ_WORD_DATA);
        r.TableName = wordParameters(select, QStringLiteral("V"), {{QStringLiteral("NOTE"), value}});
        auto reply = run(svc, r);
        // These two checks come before the branch on the answer, so they cover refused statements
        // as well. A second record, a deleted one or a dropped table would each change the count.
        QCOMPARE(rows(db, QStringLiteral("select count(*) from Canary")), QStringList{"1"});
        QCOMPARE(rows(db, QStringLiteral("select TheOption from UserList")),
                 QStringList{"e10adc3949ba59abbe56e057f20f883e"});
        // For a refusal only the status counts here; the wording is compared in
        // designerStatementValues().
        if (answer.startsWith(u'!')) {
            QCOMPARE(reply->Status, 0);
            return;
        }
        QVERIFY2(reply->Status == 1, qPrintable(reply->Message));
        QDomDocument document;
        QVERIFY2(document.setContent(reply->TotalsXml), qPrintable(reply->TotalsXml));
        const QDomElement col = document.documentElement().firstChildElement(QStringLiteral("GRID"))
                                    .firstChildElement(QStringLiteral("ROW")).firstChildElement(QStringLiteral("COL"));
        QCOMPARE(col.firstChildElement(QStringLiteral("V")).text(), answer);
    }

    // Neither element is closed, so the parameters cannot be parsed. No statement gets to run,
    // which is why no tables are prepared.
    void refusesMalformedParameters()
    {
        SERVICE_OR_SKIP(m_db, svc);
        CSendData r = request(REQ_WORD_DATA);
        r.TableName = QStringLiteral("<Word><GRID>");
        auto reply = run(svc, r);
        QCOMPARE(reply->Status, 0);
        QCOMPARE(reply->TotalsXml, QString());
    }
};

// Runs the tests under QCoreApplication, without a display. The moc file is included below because
// the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestWordData)
#include "tst_worddata.moc"
