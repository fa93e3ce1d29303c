// The dialogs of reminders and text messages on a real system database behind the request path:
// the transaction editors' checks and stored rows, the department assignment, the text-message
// centre over a real outbox and the text-message rules.
#include "data/SmsOutbox.h"
#include "reminders/CAutoTransaction.h"
#include "reminders/CAutoTransactionSet.h"
#include "reminders/CMsgSet.h"
#include "reminders/CMsgTrigger.h"
#include "reminders/CSMSDialog.h"
#include "data/SmsServiceStarter.h"
#include "reminders/CTransactionSet.h"
#include "tests/common/DesignRightSession.h"
#include "tests/common/ScriptedPrompt.h"
#include "tests/common/TempHome.h"
#include "tests/data/service/ServiceTestText.h"
#include "tests/reminders/ReminderFixture.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>

using namespace reminderstest;

namespace {

// Flattens the top-level rows into text, columns joined by '|' in display order, so one QCOMPARE
// checks a whole list: AutoID 3 named 甲 becomes "3|甲". Child items are not visited, and an empty
// list gives an empty result.
QStringList listRows(QTreeWidget *list)
{
    QStringList out;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        QStringList cells;
        for (int c = 0; c < list->columnCount(); ++c)
            cells << list->topLevelItem(i)->text(c);
        out << cells.join(u'|');
    }
    return out;
}

// Fills a transaction dialog: name, tip, type index, period, node, query.
void fill(CTransactionSet *dialog, const QStringList &texts, int type)
{
    // The object names follow the order of texts, not the numbers: 1010 name, 1011 tip, 1013
    // period, 1014 node. The query is the fifth text and goes to 1012 below, because that field is
    // a QPlainTextEdit and findChild<QLineEdit *> would return null for it.
    const char *ids[] = {"1010", "1011", "1013", "1014"};
    for (int i = 0; i < 4; ++i)
        dialog->findChild<QLineEdit *>(QLatin1String(ids[i]))->setText(texts.value(i));
    dialog->findChild<QPlainTextEdit *>(QStringLiteral("1012"))->setPlainText(texts.value(4));
    // An index of -1 clears the selection, which is how the tests leave the type unchosen.
    dialog->findChild<QComboBox *>(QStringLiteral("1002"))->setCurrentIndex(type);
}

} // namespace

// Each test drives its dialogs by calling their handlers directly and reads the outcome from the
// widgets, the database and a ScriptedPrompt. The prompt collects message texts, hands out queued
// answers to questions and runs a queued function for each nested dialog. Whatever a handler will
// ask for must therefore be queued before that handler is called. Databases and prompts are local
// to a test; the session, the home folder and the process globals are shared.
class TestReminderDialogs : public QObject {
    Q_OBJECT
    DesignRightSession administrator; // the administrator's session
    // Lives as long as the test object, so the folder outlasts every dialog that works with files
    // below it.
    TempHome m_home;

private slots:
    // Runs before the first test. The message centre test creates its outbox under this same
    // folder, so the program directory and m_home have to agree for the centre to find that file.
    void initTestCase() { g_process.ProgramDir = m_home.path(); }

    // OK's checks in order, then the parameters: a row per ?name, "请设置好参数" while one stays
    // unfilled, no document for a query without "?".
    void transactionChecks_data()
    {
        // The texts are in the order fill() expects. parameterValues needs one entry for each row
        // the query produces, since the test compares the two counts before typing the values.
        QTest::addColumn<QStringList>("texts"); // name, tip, period, node, query
        QTest::addColumn<int>("type");
        QTest::addColumn<QStringList>("parameterValues");
        QTest::addColumn<QString>("message"); // empty: accepted
        QTest::addColumn<QString>("parameter");
        const QString sql = QStringLiteral("select * from Auto");
        // This row and the next five spoil one input each and keep the others valid, so the
        // expected message can come only from that check. The query has no "?", hence no parameter
        // values.
        QTest::newRow("no name") << QStringList{"", "t", "5", "12", sql} << 0 << QStringList() << "名称不能为空" << "";
        QTest::newRow("no tip") << QStringList{"n", "", "5", "12", sql} << 0 << QStringList() << "提示不能为空" << "";
        QTest::newRow("no query") << QStringList{"n", "t", "5", "12", ""} << 0 << QStringList() << "SQL语句不能为空" << "";
        QTest::newRow("no period") << QStringList{"n", "t", "", "12", sql} << 0 << QStringList() << "循环周期不能为空" << "";
        QTest::newRow("no node") << QStringList{"n", "t", "5", "", sql} << 0 << QStringList() << "执行节点ID不能为空" << "";
        QTest::newRow("no type") << QStringList{"n", "t", "5", "12", sql} << -1 << QStringList() << "类型没有选择" << "";
        // The period has to be a whole number of minutes from 0 up: 1.5 fails for its fraction, -3
        // in the next row for its sign.
        QTest::newRow("period not whole") << QStringList{"n", "t", "1.5", "12", sql} << 0 << QStringList()
                                          << "循环周期必须是0或正整数(分钟),0表示不运行" << "";
        QTest::newRow("negative period") << QStringList{"n", "t", "-3", "12", sql} << 0 << QStringList()
                                         << "循环周期必须是0或正整数(分钟),0表示不运行" << "";
        // One reference, so the list gets one row named days and the rows using this query supply
        // a single value.
        const QString withDays = QStringLiteral("select * from Auto where RunCircle>?days");
        // A value is a value: a '?' in it is no unfilled reference.
        QTest::newRow("value holds ?") << QStringList{"n", "t", "5", "12", withDays} << 0 << QStringList{"?x"}
                                       << "" << "<Contents><days>?x</days></Contents>";
        // The parameter name becomes an element name in the stored document, and an XML name
        // cannot begin with a digit. A value is supplied so that the name alone is at fault.
        QTest::newRow("name not an element") << QStringList{"n", "t", "5", "12", QStringLiteral("select ?1a")} << 0
                                             << QStringList{"2"}
                                             << "参数名称\"1a\"不能用作参数名,请以字母或汉字开头,只用字母、数字、汉字和下划线" << "";
        QTest::newRow("filled") << QStringList{"n", "t", "5", "12", withDays} << 0 << QStringList{"3"} << ""
                                << "<Contents><days>3</days></Contents>";
        // An empty value still gets its element, so the reference counts as set and the document
        // keeps the name days.
        QTest::newRow("empty value accepted") << QStringList{"n", "t", "5", "12", withDays} << 0 << QStringList{""} << ""
                                              << "<Contents><days></days></Contents>";
    }
    void transactionChecks()
    {
        QFETCH(QStringList, texts);
        QFETCH(int, type);
        QFETCH(QStringList, parameterValues);
        QFETCH(QString, message);
        QFETCH(QString, parameter);
        // Declared before the dialog and so destroyed after it: the prompt is there for the
        // dialog's whole life.
        ScriptedPrompt prompt;
        CTransactionSet dialog({});
        fill(&dialog, texts, type);
        // Builds the parameter rows from the query that fill() has just entered; the values below
        // need those rows to exist.
        dialog.OnSqlChanged();
        QTableWidget *list = dialog.ParameterList();
        // A failed QCOMPARE returns from the test, so the loop never asks for a row the list
        // lacks. Column 0 holds the name, column 1 the value.
        QCOMPARE(list->rowCount(), parameterValues.size());
        for (int row = 0; row < parameterValues.size(); ++row)
            list->item(row, 1)->setText(parameterValues[row]);
        dialog.OnOK();
        // Compares the whole list of messages, so a refusal must report exactly one problem and an
        // accepted dialog none.
        QCOMPARE(prompt.texts(), message.isEmpty() ? QStringList() : QStringList{message});
        // The dialog is never executed, so its result starts at 0, which is Rejected, and stays
        // there when OnOK refuses.
        QCOMPARE(dialog.result(), message.isEmpty() ? int(QDialog::Accepted) : int(QDialog::Rejected));
        if (message.isEmpty()) {
            QCOMPARE(dialog.Values().Parameter, parameter);
            QCOMPARE(dialog.Values().TransactionType, type);
        }
    }

    // Only prompt transactions run, so only they are offered; a stored background one opens
    // without a type and is not stored as one again.
    void onlyPromptTransactionsAreOffered()
    {
        ScriptedPrompt prompt;
        TransactionValues values;
        // Type 1 is the background kind. The box offers a single entry, so this type has no match
        // and nothing is selected.
        values.TransactionType = 1;
        CTransactionSet dialog(values);
        auto *type = dialog.findChild<QComboBox *>(QStringLiteral("1002"));
        QCOMPARE(type->count(), 1);
        QCOMPARE(type->itemText(0), QStringLiteral("执行提示"));
        QCOMPARE(type->currentIndex(), -1);
        // Everything but the type is valid, so the message below can only be about the missing
        // type.
        fill(&dialog, {"n", "t", "5", "12", QStringLiteral("select * from Auto")}, -1);
        dialog.OnOK();
        QCOMPARE(prompt.texts(), QStringList{QStringLiteral("类型没有选择")});
    }

    // Parameter rows follow the edited query; a query without "?" stores no document even when
    // the list had rows.
    void parameterRowsFollowTheQuery()
    {
        ScriptedPrompt prompt;
        TransactionValues values;
        // Refers to a, b and a again, while the stored document knows only a. The dialog therefore
        // opens with one row, for a.
        values.SQLText = QStringLiteral("select * from T where A>?a and B<?b and C=?a");
        values.Parameter = QStringLiteral("<Contents><a>1</a></Contents>");
        CTransactionSet dialog(values);
        QCOMPARE(dialog.ParameterList()->rowCount(), 1); // only names with a stored element
        // The new query drops a, keeps b and adds d. After the rebuild the rows are b and d, in
        // the order of the query, and b now has a row although it had no stored element.
        fill(&dialog, {"n", "t", "5", "12", QStringLiteral("select * from T where B<?b and D=?d")}, 0);
        dialog.OnSqlChanged();
        QStringList names;
        for (int row = 0; row < dialog.ParameterList()->rowCount(); ++row)
            names << dialog.ParameterList()->item(row, 0)->text();
        QCOMPARE(names, (QStringList{"b", "d"}));
        // The test does not call OnSqlChanged after this edit; OnOK has to go by the query text
        // itself.
        dialog.findChild<QPlainTextEdit *>(QStringLiteral("1012"))->setPlainText(QStringLiteral("select 1"));
        dialog.OnOK();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(dialog.Values().Parameter, QString());
    }

    // The list editor stores every change at once: added rows carry their AutoID, edits rewrite
    // the row and the table, a delete asks first.
    void listEditorStoresChanges()
    {
        SystemDatabase system;
        QVERIFY(system.open());
        ScriptedPrompt prompt;
        CAutoTransaction editor;
        QCOMPARE(editor.List()->topLevelItemCount(), 0);
        // Queued before OnAdd, which opens the editor itself. The cast is unchecked, so the next
        // dialog to open must be a CTransactionSet.
        prompt.dialogs.enqueue([](QObject *object) {
            auto *dialog = static_cast<CTransactionSet *>(object);
            fill(dialog, {"库存", "有Count()条", "30", "12@x", "select * from Auto"}, 0);
            dialog->OnOK();
            return dialog->result();
        });
        editor.OnAdd();
        const QString id = servicetest::rows(system.db(), QStringLiteral("select AutoID from Auto"), 0).value(0);
        QVERIFY(!id.isEmpty());
        // Only the first three columns are compared: AutoID, name and type.
        QCOMPARE(listRows(editor.List()).value(0).section(u'|', 0, 2), id + QStringLiteral("|库存|0"));

        // Editing and deleting act on the current row, so one has to be chosen first.
        editor.List()->setCurrentItem(editor.List()->topLevelItem(0));
        prompt.dialogs.enqueue([](QObject *object) {
            auto *dialog = static_cast<CTransactionSet *>(object);
            dialog->findChild<QLineEdit *>(QStringLiteral("1010"))->setText(QStringLiteral("库存2"));
            dialog->OnOK();
            return dialog->result();
        });
        editor.OnEdit();
        // Only the name was retyped; period 30 and node 12@x must come through the edit unchanged.
        QCOMPARE(servicetest::rows(system.db(), QStringLiteral("select TransactionName,RunCircle,RunCode from Auto"), 0),
                 QStringList{QStringLiteral("库存2|30|12@x")});
        QCOMPARE(editor.List()->topLevelItem(0)->text(1), QStringLiteral("库存2"));

        // A "no" keeps the row and a "yes" removes it, so both answers are tried on the same row.
        prompt.answers.enqueue(platform::IDNO);
        editor.OnDelete();
        QCOMPARE(editor.List()->topLevelItemCount(), 1);
        prompt.answers.enqueue(platform::IDYES);
        editor.OnDelete();
        QCOMPARE(editor.List()->topLevelItemCount(), 0);
        QVERIFY(servicetest::rows(system.db(), QStringLiteral("select AutoID from Auto"), 0).isEmpty());
    }

    // Assignment: "" for an empty list, else ITEM AUTOID in list order with duplicates kept.
    void assignmentDocument()
    {
        // Opened and filled before the dialog is built, because the constructor already loads the
        // available transactions.
        SystemDatabase system;
        QVERIFY(system.open());
        QVERIFY(system.db().Execute(QStringLiteral(
            "insert into Auto(AutoID,TransactionName,TransactionType) values(3,'甲',0)")));
        QVERIFY(system.db().Execute(QStringLiteral(
            "insert into Auto(AutoID,TransactionName,TransactionType) values(4,'乙',0)")));
        // A background transaction: it must not appear among the available ones, which are only 3
        // and 4.
        QVERIFY(system.db().Execute(QStringLiteral(
            "insert into Auto(AutoID,TransactionName,TransactionType) values(5,'后台',1)")));
        ScriptedPrompt prompt;
        // AutoID 9 has no row in Auto, so its assigned entry can only take its name from the
        // document.
        CAutoTransactionSet dialog(QStringLiteral("<CONTENTS><ITEM AUTOID=\"9\">已删除</ITEM></CONTENTS>"));
        QCOMPARE(listRows(dialog.Available()), (QStringList{"3|甲", "4|乙"}));
        QCOMPARE(listRows(dialog.Assigned()), QStringList{"9|已删除"});
        dialog.Assigned()->setCurrentItem(dialog.Assigned()->topLevelItem(0));
        dialog.OnRemove();
        dialog.OnOK();
        QCOMPARE(dialog.AutoSet(), QString());
        // Row 1 is 4|乙 and row 0 is 3|甲, so the document lists 4, 3, 4. Assigning leaves the entry
        // in the available list; otherwise row 1 would be gone by the third pass.
        for (int row : {1, 0, 1}) {
            dialog.Available()->setCurrentItem(dialog.Available()->topLevelItem(row));
            dialog.OnAssign();
        }
        dialog.OnOK();
        QCOMPARE(dialog.AutoSet(), QStringLiteral("<CONTENTS><ITEM AUTOID=\"4\">乙</ITEM><ITEM AUTOID=\"3\">甲</ITEM>"
                                                  "<ITEM AUTOID=\"4\">乙</ITEM></CONTENTS>"));
    }

    // The centre over a real outbox: "a，b" queues two messages; a failed row goes on a status 1
    // reply; resending empties the list and queues the failed messages again.
    void smsCentreQueuesAndResends()
    {
        SystemDatabase system;
        QVERIFY(system.open());
        QVERIFY(QDir().mkpath(m_home.file(QStringLiteral("Assist/SMS"))));
        const QString outboxFile = m_home.file(QStringLiteral("Assist/SMS/Data.mdb"));
        // Clears any earlier file so the tables below are created in an empty database.
        QFile::remove(outboxFile);
        const QString connection = QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + outboxFile;
        adodb::AdoConnection::createDatabase(connection);
        CDbConnection outbox;
        QVERIFY(outbox.Open(connection));
        QVERIFY(outbox.Execute(QStringLiteral("Create Table OutBox(ID integer PRIMARY KEY AUTOINCREMENT,"
                                              "Mbno Text(255),Msg Memo,Report int)")));
        QVERIFY(outbox.Execute(QStringLiteral("Create Table badoutbox(ID integer PRIMARY KEY AUTOINCREMENT,"
                                              "mbno Text(255),Msg Memo,SendTime datetime,bad_why Text(255))")));
        QVERIFY(outbox.Execute(QStringLiteral("insert into badoutbox(mbno,Msg,bad_why) values('139','旧','无信号')")));
        QVERIFY(outbox.Execute(QStringLiteral("insert into badoutbox(mbno,Msg,bad_why) values('138','再','无信号')")));
        // Answers true for any string and launches nothing, so sending can go ahead without a real
        // message service.
        RequestGateway()->DataService().SmsStarter().SetControl({[](const QString &) { return true; }, {}, {}});
        ScriptedPrompt prompt;
        // Built after the failed messages are inserted, since it loads them on construction.
        CSMSDialog centre;
        QCOMPARE(centre.List()->topLevelItemCount(), 2);

        centre.OnSend();
        QCOMPARE(prompt.texts(), QStringList{QStringLiteral("请填写接收方的手机号码")});
        // The separator is the full-width comma; the text is queued once for each number.
        centre.findChild<QPlainTextEdit *>(QStringLiteral("1019"))->setPlainText(QStringLiteral("13900000001，13900000002"));
        centre.findChild<QPlainTextEdit *>(QStringLiteral("1020"))->setPlainText(QStringLiteral("到货了"));
        centre.OnSend();
        QCOMPARE(prompt.texts().last(), QStringLiteral("短信已推送到短信猫发送队列"));
        QCOMPARE(servicetest::rows(outbox, QStringLiteral("select Mbno,Msg,Report from OutBox order by ID"), 0),
                 (QStringList{"13900000001|到货了|0", "13900000002|到货了|0"}));

        // A reply without status 1 leaves the row; status 1 removes it.
        centre.List()->setCurrentItem(centre.List()->topLevelItem(0));
        const QString id = centre.List()->topLevelItem(0)->text(0);
        // Column 0 is the key sent with the delete. With "x" in it no stored message matches, so
        // the row must stay; the real id is put back before the second attempt.
        centre.List()->topLevelItem(0)->setText(0, QStringLiteral("x"));
        centre.OnDeleteSelected();
        QCOMPARE(listRows(centre.List()).size(), 2);
        centre.List()->topLevelItem(0)->setText(0, id);
        centre.OnDeleteSelected();
        QCOMPARE(listRows(centre.List()).size(), 1);
        QCOMPARE(servicetest::rows(outbox, QStringLiteral("select mbno from badoutbox"), 0), QStringList{"138"});

        centre.OnResend();
        QCOMPARE(centre.List()->topLevelItemCount(), 0);
        // Ordering by ID puts the resent message last, behind the two sent earlier.
        QCOMPARE(servicetest::rows(outbox, QStringLiteral("select Mbno,Msg from OutBox order by ID"), 0).last(),
                 QStringLiteral("138|再"));
        QVERIFY(servicetest::rows(outbox, QStringLiteral("select mbno from badoutbox"), 0).isEmpty());

        centre.OnClearQueue();
        QVERIFY(servicetest::rows(outbox, QStringLiteral("select Mbno from OutBox"), 0).isEmpty());

        // A process-wide flag that makes the centre act as the network version's client. It is
        // reset before the comparison, because a failing QCOMPARE returns at once and would leave
        // it set for later tests.
        g_nNetSign = 1;
        centre.OnStartService();
        g_nNetSign = 0;
        QCOMPARE(prompt.texts().last(), QStringLiteral("网络版的短信中心在服务器上,不能在客户端启动短信平台"));
    }

    // Rules: add, edit and delete follow the replies; the moment column shows the stored code; the
    // phone field comes from the table's text columns, or is typed and checked against its fields.
    void messageRulesFollowReplies()
    {
        SystemDatabase system;
        QVERIFY(system.open());
        // Phone is the only text column, between two numeric ones, so the field box must offer
        // exactly one entry.
        QVERIFY(system.db().Execute(QStringLiteral("create table Orders(ID int, Phone varchar(20), Qty int)")));
        ScriptedPrompt prompt;
        // The apostrophe in the grid name checks that rules are stored and found again when a name
        // contains a quote.
        CMsgTrigger rules(21, QStringLiteral("O'Grid"), QStringLiteral("Orders"));
        // Returning 0 means Rejected: if the offered fields are wrong no rule is added, and the
        // row count after OnAdd fails.
        prompt.dialogs.enqueue([](QObject *object) {
            auto *dialog = static_cast<CMsgSet *>(object);
            auto *fields = dialog->findChild<QComboBox *>(QStringLiteral("1003"));
            // The reply document names columns in capitals; only the text column is offered.
            if (fields->count() != 1 || fields->itemText(0) != QLatin1String("PHONE"))
                return 0;
            dialog->findChild<QComboBox *>(QStringLiteral("1002"))->setCurrentIndex(0);
            fields->setCurrentIndex(0);
            dialog->findChild<QPlainTextEdit *>(QStringLiteral("1011"))->setPlainText(QStringLiteral("订单?ID已保存"));
            dialog->OnOK();
            return dialog->result();
        });
        rules.OnAdd();
        // An empty dialog queue proves the editor really opened; no boxes means it raised no
        // message.
        QVERIFY2(prompt.dialogs.isEmpty() && prompt.boxes.isEmpty(), qPrintable(prompt.texts().join(u'|')));
        QCOMPARE(rules.List()->topLevelItemCount(), 1);
        const QString id = rules.List()->topLevelItem(0)->text(0);
        QVERIFY(!id.isEmpty());
        // The first moment in the box is stored as code 5; the edit below picks index 2, which is
        // stored as 7.
        QCOMPARE(listRows(rules.List()), QStringList{id + QStringLiteral("|5|PHONE|订单?ID已保存")});

        rules.List()->setCurrentItem(rules.List()->topLevelItem(0));
        prompt.dialogs.enqueue([](QObject *object) {
            auto *dialog = static_cast<CMsgSet *>(object);
            // The stored code 5 has to select its caption again when the rule is reopened.
            if (dialog->findChild<QComboBox *>(QStringLiteral("1002"))->currentText() != QStringLiteral("新增后"))
                return 0;
            dialog->findChild<QComboBox *>(QStringLiteral("1002"))->setCurrentIndex(2);
            // A typed name that is no field of the table is refused and the dialog stays; a field
            // typed in other letters is kept as the table spells it.
            dialog->findChild<QComboBox *>(QStringLiteral("1003"))->setEditText(QStringLiteral("Typed"));
            dialog->OnOK();
            if (dialog->result() == QDialog::Accepted)
                return 0;
            dialog->findChild<QComboBox *>(QStringLiteral("1003"))->setEditText(QStringLiteral("phone"));
            dialog->OnOK();
            return dialog->result();
        });
        rules.OnEdit();
        QVERIFY2(prompt.dialogs.isEmpty(), qPrintable(prompt.texts().join(u'|')));
        // Exactly one message: the refused "Typed" raised it, and the second OK with "phone"
        // raised none.
        QCOMPARE(prompt.texts(), QStringList{QStringLiteral("号码字段“Typed”不是表“Orders”的字段,请从列表中选择号码字段。")});
        QCOMPARE(listRows(rules.List()), QStringList{id + QStringLiteral("|7|PHONE|订单?ID已保存")});
        // A second list with the same three arguments loads from the database, showing that the
        // edit was stored and not merely displayed.
        CMsgTrigger again(21, QStringLiteral("O'Grid"), QStringLiteral("Orders"));
        QCOMPARE(listRows(again.List()), listRows(rules.List()));

        rules.OnDelete();
        QCOMPARE(rules.List()->topLevelItemCount(), 0);
        QVERIFY(servicetest::rows(system.db(), QStringLiteral("select AutoID from Msg"), 0).isEmpty());
    }
};

// Widgets need a QApplication, which this macro creates; the guiless variant would not do.
QTEST_MAIN(TestReminderDialogs)
#include "tst_reminderdialogs.moc"
