// The SQL command window against the in-process data service on both engines: a typed select
// fills the columns and every row, an empty text sends nothing, and the trigger commands list and
// switch PostgreSQL triggers or, on SQLite, only say that they need the other database.
#include "admin/CSqlWindow.h"
#include "admin/core/SystemDatabase.h"
#include "data/CDataGateway.h"
#include "data/CDbConnection.h"
#include "data/RequestPath.h"
#include "foundation/ProcessFacts.h"
#include "foundation/Session.h"
#include "tests/common/DesignRightSession.h"
#include "tests/common/DatabaseUnavailable.h"
#include "tests/common/ScriptedPrompt.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

namespace {

QList<QStringList> listRows(QTreeWidget *list)
{
    QList<QStringList> out;
    QStringList header;
    for (int c = 0; c < list->columnCount(); ++c)
        header << list->headerItem()->text(c);
    out << header;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        QStringList row;
        for (int c = 0; c < list->columnCount(); ++c)
            row << list->topLevelItem(i)->text(c);
        out << row;
    }
    return out;
}

void press(CSqlWindow &window, const char *id)
{
    window.findChild<QPushButton *>(QString::fromLatin1(id))->click();
}

} // namespace

class TestSqlWindow : public QObject {
    Q_OBJECT

    std::unique_ptr<DbTestEngine> engine;
    std::unique_ptr<CDataGateway> gateway;

    // The gateway on the engine's database, with the table Goods; false when it could not be set
    // up there.
    bool open()
    {
        gateway = std::make_unique<CDataGateway>();
        if (!gateway->UseConnection()->Open(engine->connectionString()))
            return false;
        g_nNetSign = 0;
        g_process.DbKind = engine->isPostgres() ? 1 : 0;
        SetRequestGateway(gateway.get());
        CDbConnection &db = gateway->DataService().Connection();
        return db.Execute(QStringLiteral("create table Goods(ID int primary key, Name varchar(20))"))
            && db.Execute(QStringLiteral("insert into Goods(ID,Name) values(1,'螺丝')"))
            && db.Execute(QStringLiteral("insert into Goods(ID,Name) values(2,'螺母')"))
            && db.Execute(QStringLiteral("insert into Goods(ID,Name) values(3,'垫圈')"));
    }

private slots:
    void cleanup()
    {
        SetRequestGateway(nullptr);
        gateway.reset();
        engine.reset();
    }

    void typedTextFillsTheList_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("sqlite") << QStringLiteral("sqlite");
        QTest::newRow("postgres") << QStringLiteral("postgres");
    }
    void typedTextFillsTheList()
    {
        QFETCH(QString, kind);
        engine = std::make_unique<DbTestEngine>(kind);
        ENGINE_OR_END(*engine);
        QVERIFY(open());
        ScriptedPrompt prompt;
        CSqlWindow window;
        window.OnInitDialog();
        auto *list = window.findChild<QTreeWidget *>(QStringLiteral("1000"));
        auto *text = window.findChild<QPlainTextEdit *>(QStringLiteral("1010"));
        for (const char *id : {"1003", "1004", "1005", "1006"})
            QVERIFY(!window.findChild<QPushButton *>(QString::fromLatin1(id))->isEnabled());

        text->setPlainText(QStringLiteral("select ID,Name from Goods order by ID"));
        press(window, "1001");
        QCOMPARE(window.ListMode, 1);
        QCOMPARE(listRows(list), QList<QStringList>({{"ID", "NAME"}, {"1", "螺丝"}, {"2", "螺母"}, {"3", "垫圈"}}));

        // A statement without rows leaves the list empty; an empty text clears it and sends
        // nothing (a sent empty text would fail with a box).
        text->setPlainText(QStringLiteral("select ID from Goods where ID<0"));
        press(window, "1001");
        QCOMPARE(list->topLevelItemCount(), 0);
        text->setPlainText(QString());
        press(window, "1001");
        QCOMPARE(list->columnCount(), 0);
        QVERIFY2(prompt.boxes.isEmpty(), qPrintable(prompt.texts().join(QLatin1Char('|'))));
    }

    void sqliteTriggerCommandsOnlyExplain()
    {
        engine = std::make_unique<DbTestEngine>(QStringLiteral("sqlite"));
        ENGINE_OR_END(*engine);
        QVERIFY(open());
        ScriptedPrompt prompt;
        CSqlWindow window;
        window.OnInitDialog();
        window.OnQueryTriggers();
        window.OnDisableAllTriggers();
        window.OnEnableAllTriggers();
        window.OnDisableTableTriggers();
        window.OnEnableTableTriggers();
        QCOMPARE(prompt.boxes.size(), 5);
        for (const ScriptedPrompt::Box &box : std::as_const(prompt.boxes)) {
            QCOMPARE(box.text, QStringLiteral("此命令只能在SQL Server数据库下执行,你当前连接的数据库不是SQL Server,请检查"));
            QCOMPARE(box.caption, QStringLiteral("提示"));
        }
        QCOMPARE(window.ListMode, 0);
    }

    // Switching triggers changes the schema: a designer's work (a procedure body, which a session
    // without the design right is refused).
    void postgresTriggersAreListedAndSwitched()
    {
        const DesignRightSession designer;
        engine = std::make_unique<DbTestEngine>(QStringLiteral("postgres"));
        ENGINE_OR_END(*engine);
        QVERIFY(open());
        CDbConnection &db = gateway->DataService().Connection();
        QVERIFY(db.Execute(QStringLiteral(
            "create function goods_keep() returns trigger language plpgsql as $$begin return new; end$$")));
        QVERIFY(db.Execute(QStringLiteral(
            "create trigger goods_keep before update on Goods for each row execute function goods_keep()")));
        ScriptedPrompt prompt;
        CSqlWindow window;
        window.OnInitDialog();
        auto *list = window.findChild<QTreeWidget *>(QStringLiteral("1000"));
        const QStringList header{"表名", "触发器名", "状态"};

        press(window, "1002");
        QCOMPARE(window.ListMode, 2);
        QVERIFY(window.findChild<QPushButton *>(QStringLiteral("1006"))->isEnabled());
        QCOMPARE(listRows(list), QList<QStringList>({header, {"goods", "goods_keep", "启用"}}));

        press(window, "1004");
        QCOMPARE(listRows(list), QList<QStringList>({header, {"goods", "goods_keep", "禁用"}}));

        // The per-table command needs a selected row of the trigger list.
        press(window, "1005");
        QCOMPARE(prompt.texts(), QStringList{QStringLiteral("请选择行")});
        list->setCurrentItem(list->topLevelItem(0));
        press(window, "1005");
        QCOMPARE(listRows(list), QList<QStringList>({header, {"goods", "goods_keep", "启用"}}));
        press(window, "1003");
        QCOMPARE(listRows(list), QList<QStringList>({header, {"goods", "goods_keep", "启用"}}));

        // After a typed result the per-table buttons are off, and a selected typed row is no table.
        auto *text = window.findChild<QPlainTextEdit *>(QStringLiteral("1010"));
        text->setPlainText(QStringLiteral("select Name from Goods order by ID"));
        press(window, "1001");
        QVERIFY(!window.findChild<QPushButton *>(QStringLiteral("1006"))->isEnabled());
        list->setCurrentItem(list->topLevelItem(0));
        window.OnDisableTableTriggers();
        QCOMPARE(list->topLevelItem(0)->text(0), QStringLiteral("螺丝"));
        QCOMPARE(prompt.boxes.size(), 1);
    }
};

QTEST_MAIN(TestSqlWindow)
#include "tst_sqlwindow.moc"
