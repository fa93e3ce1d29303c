// The label control: shown values, its statement-bound value and the common commands.
#include "controls/CStaticCh.h"
#include "controls/ControlContract.h"
#include "tests/common/DesignBuilder.h"
#include "tests/common/ShownText.h"
#include "tests/panel/PanelFixture.h"
#include "foundation/ProcessFacts.h"

#include <QTest>

namespace {

// The window a label sits in: answers value questions from a table of names.
class AnsweringWindow : public QWidget {
public:
    // A name missing here leaves the question unanswered, which is how a case plays a window
    // without a value for a parameter.
    QMap<QString, QString> values;
    QStringList setValues; // MT_SET_VALUE documents sent to the window
    bool event(QEvent *e) override
    {
        platform::WindowMessage *m = platform::asWindowMessage(e);
        // Ordinary Qt events keep their normal handling; only window messages are dealt with
        // below.
        if (!m)
            return QWidget::event(e);
        auto *args = reinterpret_cast<MessageArgs *>(m->lParam);
        if (m->message() == WM_SENDTOWND && int(m->wParam) == MT_GET_VALUE && args
            && values.contains(args->Target)) {
            args->Value = values[args->Target];
            // Marks the question as answered; the value alone would not tell an empty answer from
            // none.
            args->Delivered = 1;
        } else if (m->message() == WM_DATACHANGE && int(m->wParam) == MT_SET_VALUE && args) {
            setValues << args->Value;
        }
        // Every window message counts as handled, including those this window does nothing with.
        return true;
    }
};

} // namespace

class TestLabel : public QObject {
    Q_OBJECT

private slots:
    // The precision is process-wide and decides the expected texts, so each case starts from two
    // decimals.
    void init() { g_process.SoftPrecision = 2; }

    // Only text with exactly one dot that otherwise reads as a number is brought to two decimals:
    // 3.14159 is cut to 3.14 and -2.5 is filled up to -2.50. Without a dot, as in 42 or -1-, or
    // with two, as in 1.2.3, the text stays as it came.
    void shownValue_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("shown");
        QTest::newRow("empty shows caption") << "" << "标签";
        QTest::newRow("decimal") << "3.14159" << "3.14";
        QTest::newRow("negative decimal") << "-2.5" << "-2.50";
        QTest::newRow("integer") << "42" << "42";
        QTest::newRow("two dots") << "1.2.3" << "1.2.3";
        QTest::newRow("two minus") << "-1-" << "-1-";
        QTest::newRow("text") << "abc" << "abc";
        // The text must appear letter by letter; read as rich text, the tags would vanish and the
        // image would be looked up.
        QTest::newRow("markup is text") << "<b>x</b><img src=a>" << "<b>x</b><img src=a>";
    }
    void shownValue()
    {
        QFETCH(QString, value);
        QFETCH(QString, shown);
        // Declared before the label and so destroyed after it. The other way round, the window
        // would try to delete its child, which lives on the stack.
        QWidget window;
        CStaticCh label;
        label.m_strCaption = QStringLiteral("标签");
        QVERIFY(label.CreateCtrl(QRect(0, 0, 50, 20), &window));
        MessageArgs set;
        set.Value = value;
        QCOMPARE(int(SendMessage(&label, WM_DATACHANGE, MT_SET_VALUE, LPARAM(&set))), 1);
        MessageArgs get;
        QCOMPARE(int(SendMessage(&label, WM_DATACHANGE, MT_GET_VALUE, LPARAM(&get))), 1);
        // Reading gives back the shown text, not the one that was set: after 3.14159 the answer is
        // 3.14, and after an empty value it is the caption.
        QCOMPARE(get.Value, shown);
        QCOMPARE(label.GetValue(), shown);
        QCOMPARE(ShownText(&label), shown);
    }

    void commonCommands()
    {
        QWidget window;
        window.show();
        CStaticCh label;
        // Set before CreateCtrl, which applies it to the new control.
        label.m_nHidden = 1;
        QVERIFY(label.CreateCtrl(QRect(0, 0, 50, 20), &window));
        QVERIFY(label.isHidden());
        MessageArgs args;
        QCOMPARE(int(SendMessage(&label, WM_DATACHANGE, MT_SHOW, LPARAM(&args))), 1);
        QVERIFY(!label.isHidden());
        QCOMPARE(int(SendMessage(&label, WM_DATACHANGE, MT_DISABLE, LPARAM(&args))), 1);
        QVERIFY(!label.isEnabled());
        // The label has no use for this command and answers 0, where handled commands answer 1.
        QCOMPARE(int(SendMessage(&label, WM_DATACHANGE, MT_ADD, LPARAM(&args))), 0);
        // A posted refresh carries no record.
        QCOMPARE(int(SendMessage(&label, WM_DATACHANGE, MT_REFRESH, 0)), 1);
        // Without a record there is nowhere to put the value, so the answer is 0.
        QCOMPARE(int(SendMessage(&label, WM_DATACHANGE, MT_GET_VALUE, 0)), 0);
    }

    void statementValue()
    {
        DesignDatabase db;
        QVERIFY(db.isValid());
        QVERIFY(db.execute(QStringLiteral("create table T(ID int primary key, Name varchar(50), Price double)")));
        QVERIFY(db.execute(QStringLiteral("insert into T values(1,'One',1.005),(2,'Two',2.5)")));
        QueryLog log(db.gateway());
        AnsweringWindow window;
        CStaticCh label;
        label.m_strName = QStringLiteral("L");
        label.m_strCaption = QStringLiteral("cap");
        // The parameter appears twice, so the checks below also show that each occurrence is
        // replaced.
        label.m_strSql = QStringLiteral("select Name from T where ID=?PID and ?PID>0");
        QVERIFY(label.CreateCtrl(QRect(0, 0, 50, 20), &window));
        // A statement with a parameter is not run at creation.
        QVERIFY(QueryLog::queries().isEmpty());
        QCOMPARE(label.text(), QStringLiteral("cap"));
        // Unanswered: no request on refresh either.
        MessageArgs args;
        SendMessage(&label, WM_DATACHANGE, MT_REFRESH, LPARAM(&args));
        QVERIFY(QueryLog::queries().isEmpty());
        window.values[QStringLiteral("PID")] = QStringLiteral("2");
        SendMessage(&label, WM_DATACHANGE, MT_REFRESH, LPARAM(&args));
        QCOMPARE(label.text(), QStringLiteral("Two"));
        QCOMPARE(QueryLog::queries().size(), 1);
        // The text "2" reads as a number and goes in without quotes.
        QCOMPARE(QueryLog::queries().first().sql,
                 QStringLiteral("select Name from T where ID=2 and 2>0"));
        // The label shows a single value, so it asks for one row only.
        QCOMPARE(QueryLog::queries().first().pageSize, 1);
        QCOMPARE(QueryLog::queries().first().ctrlName, QStringLiteral("L"));
        // A value from the window becomes a literal of the statement.
        window.values[QStringLiteral("PID")] = QStringLiteral("1 or 1=1");
        SendMessage(&label, WM_DATACHANGE, MT_REFRESH, LPARAM(&args));
        QCOMPARE(QueryLog::queries().last().sql,
                 QStringLiteral("select Name from T where ID='1 or 1=1' and '1 or 1=1'>0"));
        // The label still shows the text of the refresh before. Had the value been read as part of
        // the SQL, the condition would have been true for every row.
        QCOMPARE(label.text(), QStringLiteral("Two"));

        // The value travels beside the statement: a built-in's name in it stays that text.
        QVERIFY(db.execute(QStringLiteral("insert into T values(3,'CurUser()',0)")));
        CStaticCh named;
        named.m_strSql = QStringLiteral("select ID from T where Name=?Who");
        window.values[QStringLiteral("Who")] = QStringLiteral("CurUser()");
        QVERIFY(named.CreateCtrl(QRect(0, 0, 50, 20), &window));
        SendMessage(&named, WM_DATACHANGE, MT_REFRESH, LPARAM(&args));
        // The row just added is found by its name as plain text, and its ID is shown without
        // decimals, as it has no dot.
        QCOMPARE(named.text(), QStringLiteral("3"));

        // Without a parameter it runs at creation; a number is shown with the precision.
        CStaticCh price;
        price.m_strSql = QStringLiteral("select Price from T where ID=2");
        QVERIFY(price.CreateCtrl(QRect(0, 0, 50, 20), &window));
        QCOMPARE(price.text(), QStringLiteral("2.50"));
    }

    // A list document may carry several items; the label has room for one and takes the first.
    void initData()
    {
        QWidget window;
        CStaticCh label;
        QVERIFY(label.CreateCtrl(QRect(0, 0, 50, 20), &window));
        const QString doc = QStringLiteral("<Contents><ITEM>first</ITEM><ITEM>second</ITEM></Contents>");
        // lParam points to the document string itself here, not to a MessageArgs record.
        SendMessage(&label, WM_INITDATA, 0, LPARAM(&doc));
        QCOMPARE(label.text(), QStringLiteral("first"));
    }

    // Checks the rule behind the shown values directly. A dot is required, which keeps whole
    // numbers from gaining decimals; a digit before it is not. A second minus or an exponent makes
    // the value plain text.
    void shownNumberRule_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("number");
        QTest::newRow("one dot") << "0.5" << true;
        QTest::newRow("leading dot") << ".5" << true;
        QTest::newRow("no dot") << "5" << false;
        QTest::newRow("two minus") << "--1.0" << false;
        QTest::newRow("letters") << "1.0e5" << false;
    }
    void shownNumberRule()
    {
        QFETCH(QString, value);
        QFETCH(bool, number);
        QCOMPARE(IsShownNumber(value), number);
    }
};

QTEST_MAIN(TestLabel)
#include "tst_label.moc"
