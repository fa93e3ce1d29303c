// Window calculations by name and by parameter, with the script, SQL and macro engines, in both
// hosts.
#include "panel/CMyLog.h"
#include "panel/CSheetFormView.h"
#include "tests/common/DesignBuilder.h"
#include "tests/panel/PanelFixture.h"

#include <QDate>
#include <QTest>

namespace {

// Builds one item of the calculation list: NAME is what a by-name request matches, RESULT the
// control that receives the result, and the formula is the item's body. In the cases below engine
// 0 runs script, 1 SQL and 2 macros.
design::ListItem calc(const QString &name, const QString &result, int engine, const QString &formula)
{
    return {{{QStringLiteral("NAME"), name}, {QStringLiteral("RESULT"), result},
             {QStringLiteral("ENGINE"), QString::number(engine)}},
            formula};
}

} // namespace

class TestCalculations : public QObject {
    Q_OBJECT

    std::unique_ptr<DesignDatabase> db;
    // Holds a reference to the database's data service and puts the original query handler back
    // when destroyed, so it must go before db.
    std::unique_ptr<QueryLog> log;
    std::unique_ptr<MainWindowStandIn> mainWindow;
    // Borrowed pointers: the probes belong to the host window, a local of each case, and dangle
    // once that case returns.
    QMap<QString, ProbeControl *> probes;

    // Controls A = "21", S = "x'y", E (empty), Out, Out2 on the host's panel.
    void populate(PanelEngine &p, QWidget *parent)
    {
        // Drops the previous case's pointers, whose probes were deleted with their host.
        probes.clear();
        const QList<QPair<QString, QString>> values{
            {"A", "21"}, {"S", "x'y"}, {"E", ""}, {"Out", ""}, {"Out2", ""}, {"ab", "5"}};
        for (const auto &[name, value] : values) {
            auto *probe = new ProbeControl(value);
            probe->setParent(parent);
            probes[name] = probe;
            p.AllControls.append({name, probe, QString()});
        }
    }
    // The Value carries the calculation's name for MT_CALC_BY_NAME and the parameter's name for
    // MT_CALC_BY_PARAM.
    LRESULT send(QObject *host, int code, const QString &value)
    {
        MessageArgs args;
        args.Value = value;
        return SendMessage(host, WM_DATACHANGE, WPARAM(code), LPARAM(&args));
    }

private slots:
    void init()
    {
        db = std::make_unique<DesignDatabase>();
        QVERIFY(db->isValid());
        QVERIFY(db->execute(QStringLiteral("create table T(ID int primary key, Name varchar(50))")));
        QVERIFY(db->execute(QStringLiteral("insert into T values(1,'Name1'),(2,'Name2'),(21,'N''21')")));
        // Needs the open database, and empties the shared query list, so each data row sees only
        // its own statements.
        log = std::make_unique<QueryLog>(db->gateway());
        mainWindow = std::make_unique<MainWindowStandIn>();
    }
    void cleanup()
    {
        // Restores the service's handler while the service still exists; resetting db first would
        // leave the log with a dangling reference.
        log.reset();
        db.reset();
        mainWindow.reset();
    }

    void byName_data()
    {
        QTest::addColumn<QString>("formula");
        QTest::addColumn<int>("engine");
        QTest::addColumn<QString>("result");
        // An empty sql means that the row makes no check on the statements run.
        QTest::addColumn<QString>("sql");
        QTest::newRow("script") << "?A*2" << 0 << "42" << "";
        QTest::newRow("script text value is a literal") << "?S+'!'" << 0 << "x'y!" << "";
        QTest::newRow("sql") << "select Name from T where ID=?A" << 1 << "N'21"
                             << "select Name from T where ID=21";
        // No row of T is named x'y, so the result is empty; what counts is the doubled quote in
        // the logged statement.
        QTest::newRow("sql text value is a literal") << "select Name from T where Name=?S" << 1
                                                     << "" << "select Name from T where Name='x''y'";
        QTest::newRow("sql first row, first column") << "select Name, ID from T order by ID" << 1
                                                     << "Name1" << "select Name, ID from T order by ID";
        QTest::newRow("macro keeps its parameter") << "?A@^nulltrue" << 2 << "1" << "";
        // No engine answers to 3: Out stays empty, yet the message still returns 1.
        QTest::newRow("other engine") << "?A*2" << 3 << "" << "";
    }
    void byName()
    {
        QFETCH(QString, formula);
        QFETCH(int, engine);
        QFETCH(QString, result);
        QFETCH(QString, sql);
        CMyLog host;
        populate(host.Panel(), &host);
        // The first item has another name and would write 1 to Out2 if names were not compared.
        host.Panel().FieldCalculations = design::BehaviourList(
            {calc("other", "Out2", 0, "1"), calc("c", "Out", engine, formula)});
        QCOMPARE(int(send(&host, MT_CALC_BY_NAME, QStringLiteral("c"))), 1);
        QCOMPARE(probes["Out"]->m_value, result);
        QCOMPARE(probes["Out2"]->m_value, QString());
        if (!sql.isEmpty())
            QCOMPARE(QueryLog::queries().last().sql, sql);
    }

    void macroDate()
    {
        CMyLog host;
        populate(host.Panel(), &host);
        host.Panel().FieldCalculations = design::BehaviourList({calc("d", "Out", 2, "#^Date()")});
        host.Panel().CalculateByName(QStringLiteral("d"));
        QCOMPARE(probes["Out"]->m_value, QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
    }

    // E is empty, so the first item is passed over and reported. The second gives 21+1=22 and ends
    // the run; had the third run too, Out would hold 23.
    void unfilledItemIsSkippedOnTab()
    {
        CSheetFormView host;
        populate(host.Panel(), &host);
        host.Panel().FieldCalculations = design::BehaviourList(
            {calc("c", "Out", 0, "?E+1"), calc("c", "Out", 0, "?A+1"), calc("c", "Out", 0, "?A+2")});
        host.Panel().CalculateByName(QStringLiteral("c"));
        QCOMPARE(probes["Out"]->m_value, QStringLiteral("22"));
        QCOMPARE(mainWindow->debugTexts, QStringList{QStringLiteral("参数不全:?E+1")});
    }

    // Unlike the tab page, the pop-up takes the empty E as '' and runs the first item, giving [].
    // The second item of the same name is then not reached, so Out2 stays empty.
    void emptyValueInPopupIsEmptyText()
    {
        CMyLog host;
        populate(host.Panel(), &host);
        host.Panel().FieldCalculations =
            design::BehaviourList({calc("c", "Out", 0, "'['+?E+']'"), calc("c", "Out2", 0, "1")});
        host.Panel().CalculateByName(QStringLiteral("c"));
        QCOMPARE(probes["Out"]->m_value, QStringLiteral("[]"));
        QCOMPARE(probes["Out2"]->m_value, QString());
        QVERIFY(mainWindow->debugTexts.isEmpty());
    }

    // By parameter, every item using the named control runs, whatever its name or engine. Names
    // must match whole: neither a nor A may start the ?ab item, which would put 6 in Out2.
    void byParam()
    {
        CMyLog host;
        populate(host.Panel(), &host);
        host.Panel().FieldCalculations = design::BehaviourList({
            calc("x", "Out", 0, "?A+1"),
            calc("y", "Out2", 0, "?ab+1"),
            calc("z", "E", 1, "select Name from T where ID=?A"),
            calc("m", "S", 2, "?A$^"),
        });
        QCOMPARE(int(send(&host, MT_CALC_BY_PARAM, QStringLiteral("a"))), 1);
        QCOMPARE(probes["Out2"]->m_value, QString());
        QCOMPARE(int(send(&host, MT_CALC_BY_PARAM, QStringLiteral("A"))), 1);
        QCOMPARE(probes["Out"]->m_value, QStringLiteral("22"));
        QCOMPARE(probes["E"]->m_value, QStringLiteral("N'21"));
        // The macro engine reads the parameter's control itself: 21 in capital numerals.
        QVERIFY(probes["S"]->m_value.endsWith(QStringLiteral("元整")));
        QVERIFY(probes["S"]->m_value.startsWith(QStringLiteral("贰拾壹")));
        QCOMPARE(probes["Out2"]->m_value, QString());
    }

    // The list breaks off inside a tag, so no item can be read, but both messages must still
    // return 1.
    void brokenListStillAnswers()
    {
        CMyLog host;
        host.Panel().FieldCalculations = QStringLiteral("<Contents><ITEM");
        QCOMPARE(int(send(&host, MT_CALC_BY_NAME, QStringLiteral("c"))), 1);
        QCOMPARE(int(send(&host, MT_CALC_BY_PARAM, QStringLiteral("c"))), 1);
    }
};

// Supplies the application object that the widgets here need before any is created.
QTEST_MAIN(TestCalculations)
#include "tst_calculations.moc"
