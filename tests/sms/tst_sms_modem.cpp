// lumo-sms against a modem on a pseudo-terminal: socat joins two pseudo-terminals, lumo-sms opens
// one end and this test answers on the other like a GSM modem (echo until ATE0, OK, the "> "
// prompt, then OK or +CMS ERROR for the message).
#include "data/CLocalDataService.h"
#include "data/SmsOutbox.h"
#include "data/SmsServiceStarter.h"
#include "platform/TextConvert.h"
#include "foundation/Session.h"
#include "platform/db/AdoConnection.h"
#include "sms/core/GsmModem.h"
#include "sms/outbox/SmsOutboxFile.h"
#include "foundation/ProcessFacts.h"
#include "tests/sms/FakeModem.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QSerialPort>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>


using smstest::FakeModem;

// Drives the real lumo-sms program against an in-process modem and checks both ends: what the
// modem recorded and what is left in the OutBox and badoutbox tables. The cases share one
// temporary home folder, one socat pair and one outbox database, all set up once, and both tables
// are emptied before each case. A sending case opens its modem first, then queues rows and calls
// runOnce, which keeps this thread's event loop turning so that the modem can answer. Only then
// are the tables read.
class TestSmsModem : public QObject {
    Q_OBJECT
    QTemporaryDir m_home;
    // Declared after m_home, so it is destroyed before the folder that holds its two links.
    QProcess m_socat;
    QString m_program;

    QString outboxConnection() const
    {
        return QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=")
               + m_home.filePath(QStringLiteral("Assist/SMS/Data.mdb"));
    }

    QStringList query(const QString &sql)
    {
        adodb::AdoConnection db;
        db.open(outboxConnection());
        QStringList out;
        // A row becomes one string with its cells joined by '|', so a whole result compares with a
        // QStringList; a null cell reads as an empty string.
        for (const adodb::Row &row : db.execute(sql).rows) {
            QStringList cells;
            for (const QVariant &value : row)
                cells << value.toString();
            out << cells.join(u'|');
        }
        return out;
    }

    void queue(const QString &number, const QString &text)
    {
        adodb::AdoConnection db;
        db.open(outboxConnection());
        // The values are bound, not written into the SQL, so a text such as 再见' or a number
        // holding a quote and a carriage return is stored as it stands. The driver supplies its
        // own spelling of the two placeholders.
        db.executeBound(QStringLiteral("insert into OutBox(Mbno,Msg,Report) values(%1,%2,0)")
                            .arg(db.driver()->placeholder(1), db.driver()->placeholder(2)),
                        {number, text});
    }

    // Runs lumo-sms once over the outbox and the pseudo-terminal, answering as the modem.
    int runOnce(const QStringList &extra = {})
    {
        QProcess sms;
        sms.setProcessChannelMode(QProcess::ForwardedChannels);
        sms.start(m_program, QStringList{QStringLiteral("--home"), m_home.path(), QStringLiteral("--port"),
                                         m_home.filePath(QStringLiteral("app")), QStringLiteral("--once")}
                                 + extra);
        // Results below zero belong to the test: -1 when the program did not start, -2 when it ran
        // longer than 30 seconds. Otherwise the program's own exit code is returned.
        if (!sms.waitForStarted())
            return -1;
        // The modem answers from this thread's event loop while lumo-sms runs.
        if (!QTest::qWaitFor([&sms] { return sms.state() == QProcess::NotRunning; }, 30000)) {
            sms.kill();
            sms.waitForFinished();
            return -2;
        }
        return sms.exitCode();
    }

private slots:
    void initTestCase()
    {
        m_program = qEnvironmentVariable("LUMO_BIN_DIR") + QStringLiteral("/lumo-sms");
        QVERIFY(QFileInfo(m_program).isExecutable());
        const QString socat = QStandardPaths::findExecutable(QStringLiteral("socat"));
        QVERIFY2(!socat.isEmpty(), "socat is installed by scripts/install-deps.sh");
        m_socat.start(socat, {QStringLiteral("pty,raw,echo=0,link=") + m_home.filePath(QStringLiteral("modem")),
                              QStringLiteral("pty,raw,echo=0,link=") + m_home.filePath(QStringLiteral("app"))});
        QVERIFY(m_socat.waitForStarted());
        // A started socat has not necessarily made its links yet, and both ends must exist before
        // a modem or lumo-sms opens them.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(m_home.filePath(QStringLiteral("modem")))
                    && QFileInfo::exists(m_home.filePath(QStringLiteral("app"))), 30000);
        // Makes the database that queue() and query() open; init() already needs its tables before
        // the first case.
        QCOMPARE(QProcess::execute(m_program, {QStringLiteral("--home"), m_home.path(),
                                               QStringLiteral("--create-outbox")}),
                 0);
    }
    void cleanupTestCase()
    {
        m_socat.terminate();
        m_socat.waitForFinished(5000);
    }
    void init()
    {
        // QtTest calls init() before each case and each data row, so rows left by a failed case
        // cannot change the counts of the next.
        query(QStringLiteral("delete from OutBox"));
        query(QStringLiteral("delete from badoutbox"));
    }

    void numbersAndUcs2_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<bool>("valid");
        QTest::newRow("mobile") << "13800000001" << true;
        QTest::newRow("international") << "+8613800000001" << true;
        QTest::newRow("empty") << "" << false;
        // The quote would end the address inside AT+CMGS="..." and the carriage return would end
        // the command.
        QTest::newRow("quote") << "138\"\r" << false;
        QTest::newRow("letters") << "abc" << false;
        // 21 digits.
        QTest::newRow("too long") << "123456789012345678901" << false;
    }
    void numbersAndUcs2()
    {
        QFETCH(QString, number);
        QFETCH(bool, valid);
        QCOMPARE(GsmModem::IsValidNumber(number), valid);
        // Four hex digits for each UTF-16 unit: 你 is 4F60, 好 is 597D and A is 0041.
        QCOMPARE(GsmModem::Ucs2Hex(QStringLiteral("你好A")), QByteArray("4F60597D0041"));
    }

    void sendsQueuedMessagesUcs2()
    {
        FakeModem modem;
        QVERIFY(modem.open(m_home.filePath(QStringLiteral("modem"))));
        // The modem compares addresses as the bytes it receives, and in UCS2 mode the number
        // arrives as hex too.
        modem.refusedAddresses.insert(GsmModem::Ucs2Hex(QStringLiteral("13800000002")));
        queue(QStringLiteral("13800000001"), QStringLiteral("你好"));
        queue(QStringLiteral("13800000002"), QStringLiteral("失败"));
        queue(QStringLiteral("138\"\r"), QStringLiteral("坏号码"));
        queue(QStringLiteral("13800000003"), QStringLiteral("再见'"));
        QCOMPARE(runOnce(), 0);
        // Four rows are queued but three reach the modem: the number with the quote is turned down
        // before sending. The refused message counts, because the modem records it before
        // answering.
        QTRY_COMPARE_WITH_TIMEOUT(modem.messages.size(), 3, 30000);
        QCOMPARE(modem.messages.at(0).address, GsmModem::Ucs2Hex(QStringLiteral("13800000001")));
        QCOMPARE(modem.messages.at(0).body, QByteArray("4F60597D"));
        // Index 2 is the fourth queued row, since the invalid number took no place in the list.
        QCOMPARE(modem.messages.at(2).body, GsmModem::Ucs2Hex(QStringLiteral("再见'")));
        QVERIFY(modem.commands.contains("AT+CMGF=1"));
        QVERIFY(modem.commands.contains("AT+CSCS=\"UCS2\""));
        QVERIFY(query(QStringLiteral("select * from OutBox")).isEmpty());
        const QStringList failed = query(QStringLiteral("select mbno,Msg,bad_why from badoutbox order by ID"));
        // The reason is the modem's own error line for a refused message, and lumo-sms's own text
        // for a number that was never sent.
        QCOMPARE(failed, (QStringList{QStringLiteral("13800000002|失败|+CMS ERROR: 500"),
                                      QStringLiteral("138\"\r|坏号码|号码无效")}));
        QVERIFY(!query(QStringLiteral("select SendTime from badoutbox where SendTime is not null")).isEmpty());
    }

    void sendsGbkText()
    {
        FakeModem modem;
        QVERIFY(modem.open(m_home.filePath(QStringLiteral("modem"))));
        queue(QStringLiteral("13800000001"), QStringLiteral("你好"));
        // 0x1a is the byte that ends a message at the modem: sent as it is, the text would stop
        // after "a" and the "b" would be read as the start of a command.
        queue(QStringLiteral("13800000002"), QStringLiteral("a") + QChar(0x1a) + QStringLiteral("b"));
        QCOMPARE(runOnce({QStringLiteral("--charset"), QStringLiteral("GBK")}), 0);
        QTRY_COMPARE_WITH_TIMEOUT(modem.messages.size(), 1, 30000);
        // Without the UCS2 character set the number goes out as plain digits.
        QCOMPARE(modem.messages.at(0).address, QByteArray("13800000001"));
        QCOMPARE(modem.messages.at(0).body, toGbk(QStringLiteral("你好")));
        QVERIFY(!modem.commands.contains("AT+CSCS=\"UCS2\""));
        QCOMPARE(query(QStringLiteral("select mbno,bad_why from badoutbox")),
                 QStringList{QStringLiteral("13800000002|短信内容含有控制字符")});
    }

    // The data service queues into the outbox that lumo-sms made, lumo-sms sends, and the failed
    // message goes back into the queue with REQ_RESEND_FAILED_SMS.
    void dataServiceToModem()
    {
        g_process.ProgramDir = m_home.path();
        CLocalDataService service;
        // This control reports success without starting anything, so the queue waits for runOnce.
        service.SmsStarter().SetControl({[](const QString &) { return true; }, {}, {}});
        // One separator is a full-width comma and the other an ASCII one; both must split the
        // list, giving three messages.
        QCOMPARE(SendSmsThroughOutbox(service, QStringLiteral("13800000001，13800000002,13800000003"),
                                      QStringLiteral("会议改到三点")),
                 1);
        FakeModem modem;
        QVERIFY(modem.open(m_home.filePath(QStringLiteral("modem"))));
        modem.refusedAddresses.insert(GsmModem::Ucs2Hex(QStringLiteral("13800000002")));
        QCOMPARE(runOnce(), 0);
        QCOMPARE(modem.messages.size(), 3);
        QVERIFY(query(QStringLiteral("select * from OutBox")).isEmpty());
        QCOMPARE(query(QStringLiteral("select mbno,Msg,bad_why from badoutbox")),
                 QStringList{QStringLiteral("13800000002|会议改到三点|+CMS ERROR: 500")});

        CSendData resend;
        resend.Command = REQ_RESEND_FAILED_SMS;
        QCOMPARE(service.ExecuteRequest(&resend, SessionContext())->Status, 1);
        // Closes the service's connection before another process works on the same database.
        service.OutboxConnection().Close();
        modem.refusedAddresses.clear();
        QCOMPARE(runOnce(), 0);
        // The modem stays open across both runs, so its list grows: three messages from the first
        // run and the resent one.
        QCOMPARE(modem.messages.size(), 4);
        QVERIFY(query(QStringLiteral("select * from OutBox")).isEmpty());
        QVERIFY(query(QStringLiteral("select * from badoutbox")).isEmpty());
    }

    // A modem slower than the reply time (system.ini [Sms] ReplyTimeout): its late answer is read
    // for its own message, never for the next one; each message goes to the modem once, and one
    // that the modem took without ever answering is listed as of unknown outcome and left alone
    // by a resend of the failed messages.
    void slowModemSendsEachMessageOnce_data()
    {
        QTest::addColumn<int>("answer"); // how the modem answers the first message
        QTest::addColumn<QStringList>("listed");
        QTest::newRow("answered after the wait") << int(FakeModem::MessageAnswer::AfterTheWait) << QStringList();
        QTest::newRow("never answered")
            << int(FakeModem::MessageAnswer::Never)
            << QStringList{QStringLiteral("13800000001|第一条|") + SmsOutcomeUnknownReason()};
    }
    void slowModemSendsEachMessageOnce()
    {
        QFETCH(int, answer);
        QFETCH(QStringList, listed);
        QFile ini(m_home.filePath(QStringLiteral("system.ini")));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("[Sms]\r\nReplyTimeout=1000\r\n");
        ini.close();
        // A failed check returns from the function at once, so a guard removes the file; later
        // cases use the same home folder and would otherwise run with this timeout.
        const auto removeIni = qScopeGuard([&ini] { ini.remove(); });
        FakeModem modem;
        QVERIFY(modem.open(m_home.filePath(QStringLiteral("modem"))));
        // Only the first message takes this answer. The list is then empty, and the modem answers
        // the other two at once.
        modem.answers = {FakeModem::MessageAnswer(answer)};
        const QStringList numbers{QStringLiteral("13800000001"), QStringLiteral("13800000002"),
                                  QStringLiteral("13800000003")};
        queue(numbers.at(0), QStringLiteral("第一条"));
        queue(numbers.at(1), QStringLiteral("第二条"));
        queue(numbers.at(2), QStringLiteral("第三条"));
        QCOMPARE(runOnce(), 0);
        // A repeat of the unanswered first message would make this four.
        QCOMPARE(modem.messages.size(), 3);
        for (int i = 0; i < 3; ++i)
            QCOMPARE(modem.messages.at(i).address, GsmModem::Ucs2Hex(numbers.at(i)));
        QVERIFY(query(QStringLiteral("select * from OutBox")).isEmpty());
        // With the late answer nothing is listed: the modem releases it when the next bytes
        // arrive, and it still counts as success for the first message.
        QCOMPARE(query(QStringLiteral("select mbno,Msg,bad_why from badoutbox order by ID")), listed);

        // 重发失败短信 sends nothing again whose outcome is unknown.
        g_process.ProgramDir = m_home.path();
        CLocalDataService service;
        service.SmsStarter().SetControl({[](const QString &) { return true; }, {}, {}});
        CSendData resend;
        resend.Command = REQ_RESEND_FAILED_SMS;
        // The request succeeds even when it has nothing to put back in the queue.
        QCOMPARE(service.ExecuteRequest(&resend, SessionContext())->Status, 1);
        service.OutboxConnection().Close();
        QCOMPARE(runOnce(), 0);
        // Still three after another full run, so the resend queued nothing.
        QCOMPARE(modem.messages.size(), 3);
        QVERIFY(query(QStringLiteral("select * from OutBox")).isEmpty());
        QCOMPARE(query(QStringLiteral("select mbno,Msg,bad_why from badoutbox order by ID")), listed);
    }

    void missingModemKeepsTheQueue()
    {
        queue(QStringLiteral("13800000001"), QStringLiteral("你好"));
        QProcess sms;
        // Started directly because runOnce always passes the working port. With no modem to answer
        // from this thread, a blocking wait is enough.
        sms.start(m_program, {QStringLiteral("--home"), m_home.path(), QStringLiteral("--port"),
                              m_home.filePath(QStringLiteral("no-such-port")), QStringLiteral("--once")});
        QVERIFY(sms.waitForFinished(30000));
        QCOMPARE(sms.exitCode(), 1);
        // A port that cannot be opened is a failure of the run, not of the message: the exit code
        // is 1, and the row stays in OutBox for a later run instead of moving to badoutbox.
        QCOMPARE(query(QStringLiteral("select Mbno,Msg from OutBox")), QStringList{QStringLiteral("13800000001|你好")});
        QVERIFY(query(QStringLiteral("select * from badoutbox")).isEmpty());
    }
};

// The serial port and the child processes need an event loop but no display, which a core
// application provides.
QTEST_GUILESS_MAIN(TestSmsModem)
#include "tst_sms_modem.moc"
