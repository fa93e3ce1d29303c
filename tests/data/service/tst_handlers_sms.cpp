// The text-message outbox requests, the messages to query rows and the text-message rules of
// controls, with the outbox in a temporary program folder and the modem service's start recorded
// instead of run. The first connection is SQLite or PostgreSQL.
#include "data/SmsOutbox.h"
#include "data/SmsServiceStarter.h"
#include "sms/outbox/SmsOutboxFile.h"
#include "tests/common/TempHome.h"
#include "tests/data/service/HandlersFixture.h"
#include "foundation/ProcessFacts.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <QXmlStreamReader>

using namespace handlers;

namespace {

// The rows of a DATA document: the column names, then the cells of each ROW.
QList<QStringList> documentRows(const QString &document, QStringList *columns)
{
    // Columns and cells come back separately: names are appended to columns, which is not cleared
    // first, and the returned lists hold the cells in document order. readNextStartElement returns
    // false at the end tag of the element it is in, so each inner loop stops at the end of its own
    // parent.
    QList<QStringList> out;
    QXmlStreamReader reader(document);
    reader.readNextStartElement();
    while (reader.readNextStartElement()) {
        // A FIELD child of the root holds one element per column, and the text of each is a name.
        // Any other child is taken as a row.
        if (reader.name() == QLatin1String("FIELD")) {
            while (reader.readNextStartElement())
                columns->append(reader.readElementText());
            continue;
        }
        // readElementText also consumes the cell's end tag, which leaves the reader ready for the
        // next sibling.
        QStringList cells;
        while (reader.readNextStartElement())
            cells.append(reader.readElementText());
        out.append(cells);
    }
    return out;
}

} // namespace

// Each test sends a request through the service of the current engine and then looks at the result
// through m_outbox, a second connection to the same outbox file. The modem service is replaced by
// two callbacks that read m_running and m_startWorks and write m_starts. Because init() empties
// both outbox tables before every test row, a test may compare whole tables.
class TestHandlersSms : public QObject {
    Q_OBJECT
    ServiceDb m_db;
    // The program folder the service works for. The outbox file lies below it.
    TempHome m_home;
    TempHome m_programs; // where lumo-sms lies: not the program folder a server serves
    std::unique_ptr<CDbConnection> m_outbox; // the test's own view of the outbox
    // One entry per attempted start: the program path followed by its arguments. Failed attempts
    // are recorded too.
    QList<QStringList> m_starts;
    // What the replaced running check answers, provided it is asked about the folder m_home.
    bool m_running = false;
    // What the replaced start answers. False stands for a program that exists but cannot be
    // started.
    bool m_startWorks = true;

    // Each row is one text with its cells joined by a bar, such as 13800000001|x|0. Ordering by ID
    // makes the comparison cover the queueing order as well.
    QStringList outboxRows() { return rows(*m_outbox, QStringLiteral("select Mbno,Msg,Report from OutBox order by ID")); }
    // A bad_why that was never set reads as an empty last cell, as in 1|a| with nothing after the
    // second bar.
    QStringList failedRows() { return rows(*m_outbox, QStringLiteral("select mbno,Msg,bad_why from badoutbox order by ID")); }

private slots:
    // Rows added here are global test data, so every test function runs once per engine row,
    // multiplied by its own data rows.
    void initTestCase_data() { addEngineRows(); }
    void initTestCase()
    {
        // Set before any service is used, because the outbox is looked up below the program
        // folder.
        g_process.ProgramDir = m_home.path();
        const QString file = m_home.file(QStringLiteral("Assist/SMS/Data.mdb"));
        QString error;
        QVERIFY2(CreateSmsOutboxIfMissing(file, &error), qPrintable(error));
        m_outbox = std::make_unique<CDbConnection>();
        // The connection string has the Jet form, yet the tests send this connection SQLite
        // statements such as raise(abort) in triggers. New test SQL for the outbox must keep to
        // that dialect, whichever engine the first connection uses.
        QVERIFY(m_outbox->Open(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + file));
        m_db.configureServices([this](CLocalDataService &service) {
            // The callbacks capture this and read the members when called, so a test can change
            // the answers after its service exists. They must not outlive the test object.
            service.SmsStarter().SetControl({[this](const QString &home) { return m_running && home == m_home.path(); },
                                             [this](const QString &program, const QStringList &arguments) {
                                                 m_starts.append(QStringList{program} + arguments);
                                                 return m_startWorks;
                                             },
                                             m_programs.path()});
        });
    }
    void init()
    {
        // firstSendMakesTheOutbox points ProgramDir at a folder that is deleted when it returns,
        // so the suite's folder is put back before every test row.
        g_process.ProgramDir = m_home.path();
        // Opening for writing creates an empty file, which is enough because starts are only
        // recorded. It is made anew each time since some tests remove it.
        QFile program(m_programs.file(QStringLiteral("lumo-sms")));
        QVERIFY(program.open(QIODevice::WriteOnly));
        m_starts.clear();
        m_running = false;
        m_startWorks = true;
        // Only rows are cleared here. A trigger or extra table that a test adds to the outbox
        // stays until that test drops it.
        QVERIFY(exec(*m_outbox, QStringLiteral("delete from OutBox")));
        QVERIFY(exec(*m_outbox, QStringLiteral("delete from badoutbox")));
    }
    void cleanupTestCase()
    {
        // Members are destroyed in reverse order of declaration, so m_db would otherwise outlast
        // the folders and the members its callbacks use. Releasing it here ends that dependency
        // while they still exist.
        m_outbox.reset();
        m_db.reset();
    }

    // The numbers of the 短信平台 box: split on lines, blanks and commas of both widths; a list
    // with a number the modem cannot take, or with none, queues nothing and says why.
    void sendSms_data()
    {
        QTest::addColumn<QString>("numbers");
        QTest::addColumn<QStringList>("queued"); // empty: refused
        QTest::addColumn<QString>("refusal");
        const QStringList three{QStringLiteral("13800000001"), QStringLiteral("13800000002"),
                                QStringLiteral("13800000003")};
        // The first comma is the full-width one and the second the plain one, and both must
        // separate numbers in the same list.
        QTest::newRow("both commas") << QStringLiteral("13800000001，13800000002,13800000003") << three << "";
        QTest::newRow("one per line") << QStringLiteral("13800000001\r\n13800000002\n13800000003\n") << three << "";
        QTest::newRow("blank after a comma and an empty piece")
            << QStringLiteral("13800000001, 13800000002,,13800000003") << three << "";
        QTest::newRow("blanks between") << QStringLiteral(" 13800000001 13800000002\t13800000003 ") << three << "";
        QTest::newRow("international") << QStringLiteral("+8613800000001") << QStringList{"+8613800000001"} << "";
        // The blanks split this text too, so the first piece is 1'); and the refusal names just
        // that piece.
        QTest::newRow("quote") << QStringLiteral("1'); delete from OutBox; --") << QStringList()
                               << QStringLiteral("号码无效:1');");
        // The valid first number must not be queued either: the whole list is checked before
        // anything is written.
        QTest::newRow("letters among numbers") << QStringLiteral("13800000001,abc") << QStringList()
                                               << QStringLiteral("号码无效:abc");
        // Separators alone leave only empty pieces. These are skipped rather than reported as
        // invalid, so the answer is that there is no number.
        QTest::newRow("no number") << QStringLiteral(" ,，\n") << QStringList() << QStringLiteral("没有接收短信的号码");
    }
    void sendSms()
    {
        SERVICE_OR_SKIP(m_db, svc);
        QFETCH(QString, numbers);
        QFETCH(QStringList, queued);
        QFETCH(QString, refusal);
        // For this request CtrlName carries the list of numbers and TableName the message text.
        CSendData r = request(REQ_SEND_SMS);
        r.CtrlName = numbers;
        // The quote in the text must reach the outbox unchanged, neither ending the SQL literal
        // nor being stored doubled.
        r.TableName = QStringLiteral("明天'开会");
        auto reply = run(svc, r);
        QStringList expected;
        for (const QString &number : queued)
            expected << number + QStringLiteral("|明天'开会|0");
        // Checked before the branch, so a refused list is also shown to have left the outbox
        // empty.
        QCOMPARE(outboxRows(), expected);
        // A refusal answers Status 0 and must not start the modem service, as there is nothing for
        // it to send.
        if (!refusal.isEmpty()) {
            QCOMPARE(reply->Status, 0);
            QVERIFY2(reply->Message.startsWith(refusal), qPrintable(reply->Message));
            QVERIFY(m_starts.isEmpty());
            return;
        }
        QCOMPARE(reply->Status, 1);
        QVERIFY(reply->Message.isEmpty());
        // Exactly one start for the whole list, however many numbers it had. The --home argument
        // tells the modem service which program folder to serve.
        QCOMPARE(m_starts, (QList<QStringList>{{m_programs.file(QStringLiteral("lumo-sms")),
                                                QStringLiteral("--home"), m_home.path()}}));
    }

    void sendSmsNeedsTheModemService()
    {
        SERVICE_OR_SKIP(m_db, svc);
        CSendData r = request(REQ_SEND_SMS);
        r.CtrlName = QStringLiteral("13800000001");
        r.TableName = QStringLiteral("x");
        m_running = true; // running: not started again
        QCOMPARE(run(svc, r)->Status, 1);
        QVERIFY(m_starts.isEmpty());
        m_running = false;
        // With the service not running and its program gone, a message could not be sent, so the
        // request must fail without queueing.
        QVERIFY(QFile::remove(m_programs.file(QStringLiteral("lumo-sms"))));
        QCOMPARE(run(svc, r)->Status, 0);
        // The one row is from the first request. A second identical row would mean the failed
        // request had queued its message.
        QCOMPARE(outboxRows(), QStringList{QStringLiteral("13800000001|x|0")});
        QVERIFY(m_starts.isEmpty());
    }

    // Queueing claims success only for what reached the outbox: every failure answers Status 0
    // with its reason, and nothing of the request is queued (a refused insert undoes the
    // numbers before it).
    void sendFailureSaysWhy_data()
    {
        QTest::addColumn<int>("command");
        QTest::addColumn<QString>("cause");
        QTest::addColumn<QString>("message");
        // Both ways of queueing have to fail alike, so each cause is run for each command.
        for (const int command : {int(REQ_SEND_SMS), int(REQ_SEND_SMS_LIST)}) {
            const QByteArray kind = command == REQ_SEND_SMS ? "numbers" : "query rows";
            QTest::newRow(kind + ", insert refused") << command << QStringLiteral("insert")
                                                     << QStringLiteral("refused");
            QTest::newRow(kind + ", program missing") << command << QStringLiteral("missing")
                                                      << QStringLiteral("找不到短信发送平台程序");
            QTest::newRow(kind + ", start fails") << command << QStringLiteral("start")
                                                  << QStringLiteral("无法启动");
        }
    }
    void sendFailureSaysWhy()
    {
        SERVICE_OR_SKIP(m_db, svc);
        QFETCH(int, command);
        QFETCH(QString, cause);
        QFETCH(QString, message);
        CSendData r = request(command);
        // Both branches describe the same two messages, so the checks below need not know which
        // command ran.
        if (command == REQ_SEND_SMS) {
            r.CtrlName = QStringLiteral("13800000001,13800000002");
            r.TableName = QStringLiteral("b");
        } else {
            // The ordering puts 13800000002 second, which matters for the trigger below. KeyField
            // holds the phone column before the @ and the message text after it.
            r.Sql = QStringLiteral("select '13800000001' as Tel union all select '13800000002' order by 1");
            r.KeyField = QStringLiteral("Tel@b");
        }
        // The trigger lets 13800000001 in and refuses 13800000002. The outbox can be empty
        // afterwards only if the first insert was undone.
        if (cause == QLatin1String("insert"))
            QVERIFY(exec(*m_outbox, QStringLiteral("create trigger refuse_second before insert on OutBox "
                                                   "when new.Mbno='13800000002' begin "
                                                   "select raise(abort,'refused'); end")));
        else if (cause == QLatin1String("missing"))
            QVERIFY(QFile::remove(m_programs.file(QStringLiteral("lumo-sms"))));
        else
            m_startWorks = false;
        auto reply = run(svc, r);
        // Dropped before the checks, because a failed check returns from the function and would
        // leave the trigger in place for later tests.
        if (cause == QLatin1String("insert"))
            QVERIFY(exec(*m_outbox, QStringLiteral("drop trigger refuse_second")));
        QCOMPARE(reply->Status, 0);
        QVERIFY2(reply->Message.contains(message), qPrintable(reply->Message));
        // PageCount carries the number of messages queued, so a failure must not report the one
        // that was undone.
        QCOMPARE(reply->PageCount, 0);
        QVERIFY(outboxRows().isEmpty());
        // The same request goes through once the cause is gone.
        m_startWorks = true;
        // Puts back the program file for the missing case. For the other causes it is there
        // already and this changes nothing.
        QFile program(m_programs.file(QStringLiteral("lumo-sms")));
        QVERIFY(program.open(QIODevice::WriteOnly));
        QCOMPARE(run(svc, r)->Status, 1);
        QCOMPARE(outboxRows(), (QStringList{QStringLiteral("13800000001|b|0"),
                                            QStringLiteral("13800000002|b|0")}));
    }

    // A fresh program folder has no outbox yet: the first send makes it, with the tables the
    // modem service reads, and queues into it.
    void firstSendMakesTheOutbox_data()
    {
        QTest::addColumn<int>("command");
        QTest::newRow("numbers") << int(REQ_SEND_SMS);
        QTest::newRow("query rows") << int(REQ_SEND_SMS_LIST);
    }
    void firstSendMakesTheOutbox()
    {
        SERVICE_OR_SKIP(m_db, svc);
        QFETCH(int, command);
        TempHome fresh;
        // An open connection would keep pointing at the suite's outbox. Closing it makes the
        // service open the outbox again, now below the new ProgramDir.
        svc->OutboxConnection().Close();
        g_process.ProgramDir = fresh.path();
        CSendData r = request(command);
        if (command == REQ_SEND_SMS) {
            r.CtrlName = QStringLiteral("13800000001");
            r.TableName = QStringLiteral("第一条");
        } else {
            r.Sql = QStringLiteral("select '13800000001' as Tel");
            r.KeyField = QStringLiteral("Tel@第一条");
        }
        auto reply = run(svc, r);
        svc->OutboxConnection().Close(); // the next test's outbox is the suite's again
        QCOMPARE(reply->Status, 1);
        QVERIFY2(reply->Message.isEmpty(), qPrintable(reply->Message));
        // m_outbox still shows the suite's file, so the new one needs its own connection. Declared
        // after fresh, it is closed before the folder is removed.
        CDbConnection outbox;
        QVERIFY(outbox.Open(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=")
                            + fresh.file(QStringLiteral("Assist/SMS/Data.mdb"))));
        QCOMPARE(rows(outbox, QStringLiteral("select Mbno,Msg,Report from OutBox")),
                 QStringList{QStringLiteral("13800000001|第一条|0")});
        QVERIFY(rows(outbox, QStringLiteral("select mbno,Msg,SendTime,bad_why from badoutbox")).isEmpty());
    }

    void failedMessages()
    {
        SERVICE_OR_SKIP(m_db, svc);
        // The doubled quote is SQL escaping: the stored text is 一'号, which the listing must return
        // with its single quote.
        QVERIFY(exec(*m_outbox, QStringLiteral("insert into badoutbox(mbno,Msg,SendTime,bad_why) values"
                                               "('13800000001','一''号','2026-01-02 03:04:05','ERROR'),"
                                               "('13800000002','二号','2026-01-02 03:04:06','+CMS ERROR: 500')")));
        CSendData list = request(REQ_LIST_FAILED_SMS);
        auto reply = run(svc, list);
        QCOMPARE(reply->Status, 1);
        QStringList columns;
        // Column names arrive in capitals although the table spells them otherwise, and the ID
        // comes first.
        const QList<QStringList> listed = documentRows(reply->DataXml, &columns);
        QCOMPARE(columns, (QStringList{QStringLiteral("ID"), QStringLiteral("MBNO"), QStringLiteral("MSG"),
                                       QStringLiteral("SENDTIME"), QStringLiteral("BAD_WHY")}));
        QCOMPARE(listed.size(), 2);
        // The ID is given out by the database, so mid(1) leaves it out of the comparison.
        QCOMPARE(listed.at(0).mid(1), (QStringList{QStringLiteral("13800000001"), QStringLiteral("一'号"),
                                                   QStringLiteral("2026-01-02 03:04:05"), QStringLiteral("ERROR")}));

        CSendData remove = request(REQ_DELETE_FAILED_SMS);
        // A key that is not a plain number is refused. Had the condition been taken into the
        // statement, both rows would be gone.
        remove.KeyValue = listed.at(0).at(0) + QStringLiteral(" or 1=1");
        QCOMPARE(run(svc, remove)->Status, 0);
        remove.KeyValue = listed.at(0).at(0);
        QCOMPARE(run(svc, remove)->Status, 1);
        // One row left shows two things: the refused delete removed nothing, and the accepted one
        // removed only the row with the listed ID.
        QCOMPARE(failedRows(), QStringList{QStringLiteral("13800000002|二号|+CMS ERROR: 500")});

        // This row has no SendTime or bad_why. Resending must not depend on either.
        QVERIFY(exec(*m_outbox, QStringLiteral("insert into badoutbox(mbno,Msg) values('13800000003','三号')")));
        CSendData resend = request(REQ_RESEND_FAILED_SMS);
        QCOMPARE(run(svc, resend)->Status, 1);
        QVERIFY(failedRows().isEmpty());
        // Resending moves the rows: they leave badoutbox and enter OutBox in their old order, with
        // Report at 0 as for a new message.
        QCOMPARE(outboxRows(), (QStringList{QStringLiteral("13800000002|二号|0"),
                                            QStringLiteral("13800000003|三号|0")}));
        // One start covers the whole resend, not one for each message.
        QCOMPARE(m_starts.size(), 1);
        // Nothing to resend.
        QCOMPARE(run(svc, resend)->Status, 1);
        // An empty badoutbox counts as success and must not queue the earlier messages again.
        QCOMPARE(outboxRows().size(), 2);

        CSendData clear = request(REQ_CLEAR_SMS_OUTBOX);
        QCOMPARE(run(svc, clear)->Status, 1);
        QVERIFY(outboxRows().isEmpty());
    }

    // A resend that cannot queue every row leaves badoutbox as it was.
    void resendIsOneTransaction()
    {
        SERVICE_OR_SKIP(m_db, svc);
        // Only b will be refused. If a were kept in OutBox or removed from badoutbox, one of the
        // two table checks would show it.
        QVERIFY(exec(*m_outbox, QStringLiteral("insert into badoutbox(mbno,Msg) values('1','a'),('2','b')")));
        QVERIFY(exec(*m_outbox, QStringLiteral("create trigger refuse_b before insert on OutBox "
                                               "when new.Msg='b' begin select raise(abort,'refused'); end")));
        CSendData resend = request(REQ_RESEND_FAILED_SMS);
        // The status is kept so that the trigger can be dropped before any check has a chance to
        // leave the function.
        const int status = run(svc, resend)->Status;
        QVERIFY(exec(*m_outbox, QStringLiteral("drop trigger refuse_b")));
        QCOMPARE(status, 0);
        QCOMPARE(failedRows(), (QStringList{QStringLiteral("1|a|"), QStringLiteral("2|b|")}));
        QVERIFY(outboxRows().isEmpty());
    }

    // A refused commit of the outbox (a deferred foreign key) is a failed resend: the failed rows
    // stay where they were and nothing is queued.
    void resendCommitRefused()
    {
        SERVICE_OR_SKIP(m_db, svc);
        QVERIFY(exec(*m_outbox, QStringLiteral("insert into badoutbox(mbno,Msg) values('1','a')")));
        // This table stays empty, so the row the trigger adds to OutRef has no parent. As the key
        // is deferred, the insert itself succeeds and the violation is raised only at commit, the
        // step under test.
        QVERIFY(exec(*m_outbox, QStringLiteral("create table Missing(K int primary key)")));
        QVERIFY(exec(*m_outbox, QStringLiteral("create table OutRef(K int references Missing(K) "
                                               "deferrable initially deferred)")));
        QVERIFY(exec(*m_outbox, QStringLiteral("create trigger OutRefOnQueue after insert on OutBox "
                                               "begin insert into OutRef values(1); end")));
        // SQLite keeps foreign_keys per connection and ignores a change to it inside a
        // transaction. The service's own connection is therefore opened now and switched before
        // the request begins its work.
        QVERIFY(OpenSmsOutbox(*svc));
        QVERIFY(exec(svc->OutboxConnection(), QStringLiteral("PRAGMA foreign_keys=ON")));
        // With the service reported as running, a start plays no part, and the failure can only
        // come from the outbox.
        m_running = true;
        CSendData resend = request(REQ_RESEND_FAILED_SMS);
        auto reply = run(svc, resend);
        // Enforcement is switched off again and the helper objects dropped before the checks,
        // since later tests may use the same connection and file. The referencing table goes
        // before the one it refers to.
        QVERIFY(exec(svc->OutboxConnection(), QStringLiteral("PRAGMA foreign_keys=OFF")));
        for (const char *drop : {"drop trigger OutRefOnQueue", "drop table OutRef", "drop table Missing"})
            QVERIFY(exec(*m_outbox, QString::fromLatin1(drop)));
        QCOMPARE(reply->Status, 0);
        // The engine's own reason has to reach the reply, which also proves that the commit failed
        // for the intended cause.
        QVERIFY2(reply->Message.contains(QLatin1String("FOREIGN KEY")), qPrintable(reply->Message));
        QCOMPARE(failedRows(), QStringList{QStringLiteral("1|a|")});
        QVERIFY(outboxRows().isEmpty());
    }

    void smsRules()
    {
        SERVICE_OR_SKIP(m_db, svc);
        CDbConnection &db = svc->Connection();
        // The rules live in the Msg table of the first connection, while the messages they produce
        // go to the outbox.
        QVERIFY(exec(db, QStringLiteral("delete from Msg")));
        // ID is the window, CtrlName the control and STime the moment a rule belongs to.
        // PhoneField names the column holding the numbers. The rules for moment 6 and for the
        // control with a quote in its name must stay out of the first run.
        QVERIFY(exec(db, QStringLiteral("insert into Msg(ID,CtrlName,STime,PhoneField,Content) values"
                                        "(9,'grid',5,'Tel','~Name 您好, 数量 ?Qty'),"
                                        "(9,'grid',5,'Tel','?Missing'),"
                                        "(9,'grid',5,'Tel',''),"
                                        "(9,'grid',6,'Nope','更新'),"
                                        "(9,'grid',6,'Tel','更新'),"
                                        "(9,'gr''id',5,'Tel','引号')")));
        // Qty is only among the submitted values and Name only in the stored row, so the expected
        // text proves that ? reads the former and ~ the latter.
        const QString submitted = contents({{QStringLiteral("Qty"), QStringLiteral("5")}});
        // One phone field may hold several numbers. The full-width comma splits this one into two,
        // so each rule that sends adds two rows.
        const QString stored = contents({{QStringLiteral("Tel"), QStringLiteral("13900000000，13900000001")},
                                         {QStringLiteral("Name"), QStringLiteral("张三")}});
        RunSmsRules(*svc, QStringLiteral("9"), QStringLiteral("grid"), 5, submitted, stored, QStringLiteral("Orders"));
        // The first rule gives 张三 您好, 数量 5 for both numbers. Of the other two rules, ?Missing and
        // the empty content, just one sends, and its text is empty.
        QCOMPARE(outboxRows(), (QStringList{QStringLiteral("13900000000|张三 您好, 数量 5|0"),
                                            QStringLiteral("13900000001|张三 您好, 数量 5|0"),
                                            QStringLiteral("13900000000||0"),
                                            QStringLiteral("13900000001||0")}));
        QVERIFY(exec(*m_outbox, QStringLiteral("delete from OutBox")));
        // A phone field the stored row lacks leaves that rule unsent, with a word; the later rules
        // of the moment still send.
        QStringList notices;
        // A rule that cannot be sent does not turn the result false. It only adds an entry to
        // notices.
        QVERIFY(RunSmsRules(*svc, QStringLiteral("9"), QStringLiteral("grid"), 6, submitted, stored,
                            QStringLiteral("Orders"), {}, &notices));
        QCOMPARE(outboxRows(), (QStringList{QStringLiteral("13900000000|更新|0"), QStringLiteral("13900000001|更新|0")}));
        QCOMPARE(notices.size(), 1);
        QVERIFY2(notices.first().contains(QLatin1String("Nope")), qPrintable(notices.first()));
        QVERIFY(exec(*m_outbox, QStringLiteral("delete from OutBox")));
        // System tables never send; a window id that is no number finds no rules.
        RunSmsRules(*svc, QStringLiteral("9"), QStringLiteral("grid"), 5, submitted, stored, QStringLiteral("mSg"));
        RunSmsRules(*svc, QStringLiteral("9"), QStringLiteral("grid"), 5, submitted, stored, QStringLiteral("Model"));
        RunSmsRules(*svc, QStringLiteral("9 or 1=1"), QStringLiteral("grid"), 5, submitted, stored, QStringLiteral("Orders"));
        // One check covers the three calls above, each of which would have added rows for moment 5
        // if it had found its rules. The spelling mSg shows that system tables are recognised
        // whatever their case.
        QVERIFY(outboxRows().isEmpty());
        // The quote in the control name must match the rule stored as gr'id: one rule with two
        // numbers gives two rows.
        RunSmsRules(*svc, QStringLiteral("9"), QStringLiteral("gr'id"), 5, submitted, stored, QStringLiteral("Orders"));
        QCOMPARE(outboxRows().size(), 2);
    }

    // The grid's statement comes as designed with its values and filter beside it: the data
    // service binds the values (each row's message holds what the engine answered, a text that
    // reads as a number as typed, SQL in a value never runs), also after the session turned
    // standard_conforming_strings off, puts the filter in for the filter placeholder, and refuses
    // a reference without a value.
    void sendToQueryRowsBindsValues_data()
    {
        QTest::addColumn<QString>("value");
        // Handled as a number, this would arrive as 12.
        QTest::newRow("leading zeros") << QStringLiteral("00012");
        // Handled as a number, this would arrive as 1000.
        QTest::newRow("exponent") << QStringLiteral("1e3");
        // Where backslash escapes apply, the backslash turns the first of two doubled quotes into
        // text and the second ends the literal, so the update would run. The dollar quoting keeps
        // the update itself free of quotes.
        QTest::newRow("backslash quote statement")
            << QStringLiteral("\\'); update UserList set TheOption=$x$0wned$x$ where AutoID=1; --");
        QTest::newRow("quote and select") << QStringLiteral("x' || (select TheOption from UserList) || '");
        QTest::newRow("statement end") << QStringLiteral("x'; delete from Contacts; --");
        // The value looks like the reference it replaces. It must be stored as it is and not be
        // looked up a second time.
        QTest::newRow("another reference") << QStringLiteral("?NOTE");
        // A value spelled like a built-in function is still plain text and must not be worked out.
        QTest::newRow("built-in") << QStringLiteral("CurUser()");
    }
    void sendToQueryRowsBindsValues()
    {
        SERVICE_OR_SKIP(m_db, svc);
        QFETCH(QString, value);
        CDbConnection &db = svc->Connection();
        // The result is ignored because the table usually does not exist yet. A leftover from an
        // interrupted run is removed this way.
        exec(db, QStringLiteral("drop table Contacts"));
        QVERIFY(exec(db, QStringLiteral("create table Contacts(ID int, Tel varchar(20), NAME varchar(20))")));
        QVERIFY(exec(db, QStringLiteral("insert into Contacts values(1,'13900000001','甲'),(2,'13900000002','乙')")));
        // A copy of the column that two of the values aim at, compared again after the request.
        const QStringList digests = rows(db, QStringLiteral("select TheOption from UserList order by UserName"));
        // The setting lasts for the session, so it is made on the service's own connection. With
        // it off, PostgreSQL reads backslashes in ordinary literals as escapes.
        if (m_db.isPostgres(engine))
            QVERIFY(exec(db, QStringLiteral("set standard_conforming_strings = off")));
        CSendData r = request(REQ_SEND_SMS_LIST);
        // (A bare value in the select list reads back as the reader's number decision makes it,
        // so the value is joined to a text column.)
        r.Sql = QStringLiteral("select Tel, NAME || ?NOTE as NOTE from Contacts WhereFilter() order by Tel");
        // Contents supplies the value for ?NOTE in the statement. The ?NOTE in KeyField is instead
        // filled from the NOTE column of each result row, which is why the message also holds the
        // name.
        r.Contents = contents({{QStringLiteral("NOTE"), value}});
        // Replaces WhereFilter() and keeps contact 2 only. For the value 00012 the single message
        // is 乙00012, sent to 13900000002.
        r.Filter = QStringLiteral("ID=2");
        r.KeyField = QStringLiteral("Tel@?NOTE");
        auto reply = run(svc, r);
        QVERIFY2(reply->Status == 1, qPrintable(reply->Message));
        QCOMPARE(outboxRows(), QStringList{QStringLiteral("13900000002|乙%1|0").arg(value)});
        QCOMPARE(rows(db, QStringLiteral("select count(*) from Contacts")), QStringList{"2"});
        QCOMPARE(rows(db, QStringLiteral("select TheOption from UserList order by UserName")), digests);
        // A reference without a value sends nothing.
        r.Contents.clear();
        // The statement still contains ?NOTE but nothing supplies it, so the request fails and the
        // outbox keeps just the earlier message.
        QCOMPARE(run(svc, r)->Status, 0);
        QCOMPARE(outboxRows().size(), 1);
        QVERIFY(exec(db, QStringLiteral("drop table Contacts")));
    }

    void sendToQueryRows()
    {
        SERVICE_OR_SKIP(m_db, svc);
        CDbConnection &db = svc->Connection();
        exec(db, QStringLiteral("drop table Contacts"));
        // NAMEX begins with the name of another column, to fix how references that share a
        // beginning are replaced.
        QVERIFY(exec(db, QStringLiteral("create table Contacts(Tel varchar(20), NAME varchar(20), NAMEX varchar(20))")));
        // The number starting with 2 and the one with twelve digits are no valid mobile numbers.
        // Unlike in a typed list, such rows are passed over and the others still sent.
        QVERIFY(exec(db, QStringLiteral("insert into Contacts values('13900000001','甲','x'),"
                                        "('23900000001','乙','y'),('139000000012','丙','z'),"
                                        "('13900000002','丁','w'),('13900000003','戊''','v')")));
        CSendData r = request(REQ_SEND_SMS_LIST);
        r.Sql = QStringLiteral("select * from Contacts order by Tel");
        r.KeyField = QStringLiteral("Tel@?NAME 与 ?NAMEX");
        auto reply = run(svc, r);
        QCOMPARE(reply->Status, 1);
        // Five rows were read and three queued: PageCount tells the messages, not the rows.
        QCOMPARE(reply->PageCount, 3);
        // ?NAME is also replaced inside ?NAMEX, which leaves the X behind: 甲 与 甲X, not 甲 与 x. The
        // query's order by Tel sets the order of the messages.
        QCOMPARE(outboxRows(), (QStringList{QStringLiteral("13900000001|甲 与 甲X|0"),
                                            QStringLiteral("13900000002|丁 与 丁X|0"),
                                            QStringLiteral("13900000003|戊' 与 戊'X|0")}));
        // Both parts around the @ are required. A missing phone column and a missing text are each
        // refused.
        r.KeyField = QStringLiteral("@x");
        QCOMPARE(run(svc, r)->Status, 0);
        r.KeyField = QStringLiteral("Tel@");
        QCOMPARE(run(svc, r)->Status, 0);
        r.KeyField = QStringLiteral("Tel@x");
        // A query without rows is a failure, not an empty success, so the user learns that nothing
        // was sent.
        r.Sql = QStringLiteral("select * from Contacts where 1=2");
        auto none = run(svc, r);
        QCOMPARE(none->Status, 0);
        QCOMPARE(none->PageCount, 0);
        QVERIFY(exec(db, QStringLiteral("drop table Contacts")));
    }
};

// Runs the tests under QCoreApplication, so no display is needed. The moc file is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestHandlersSms)
#include "tst_handlers_sms.moc"
