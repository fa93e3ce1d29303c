// The reminders and the text-message centre on the running client: a due transaction of the
// department is armed after the login, its reminder slides up in the balloon with the program's
// sound and its new StartTime is stored; the manager lists it and its last suspend stops the
// status animation; a message typed in the text-message centre reaches a modem on a
// pseudo-terminal through lumo-sms, and a message that cannot be queued says why. Time runs on a
// manual clock.
#include "data/CDataGateway.h"
#include "data/CADORecordset.h"
#include "data/SmsOutbox.h"
#include "panel/CMyLog.h"
#include "reminders/CBallonWnd.h"
#include "reminders/CSMSDialog.h"
#include "data/SmsServiceStarter.h"
#include "controls/CColorListCtrl.h"
#include "reminders/CTransactionTip.h"
#include "reminders/ReminderWindows.h"
#include "reminders/core/ParameterDocument.h"
#include "reminders/core/ReminderClock.h"
#include "reminders/core/ReminderEngine.h"
#include "shell/CSplitterTabWnd.h"
#include "shell/CStatusbarAnimate.h"
#include "shell/FrameParts.h"
#include "shell/SoundPlayer.h"
#include "sms/core/GsmModem.h"
#include "tests/app/ClientRoad.h"
#include "tests/app/ReminderClockClient.h"
#include "tests/common/DesignBuilder.h"
#include "tests/common/ParamValueCases.h"
#include "tests/sms/FakeModem.h"
#include "sms/outbox/SmsOutboxFile.h"

#include <QPlainTextEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTreeWidget>
#include <QWindow>

namespace {

const QString kConnection = QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=sys.dvi");
const QString kTimeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

} // namespace

class TestReminderRoad : public QObject {
    Q_OBJECT
    TempHome home;
    // The clock outlives the program, whose reminder timers it holds.
    QDateTime start = QDateTime::currentDateTime().addMSecs(-QTime::currentTime().msec());
    ManualReminderClock clock{start};
    SilentSoundPlayer sound;
    CClientApp app;
    CMainFrame *frame = nullptr;
    std::unique_ptr<ScriptedPrompt> prompt;

    CBallonWnd *balloon() const { return frame->findChild<CBallonWnd *>(); }
    CTransactionTip *manager() const { return frame->findChild<CTransactionTip *>(); }

private slots:
    void initTestCase()
    {
        QVERIFY(clientroad::PrepareProgramFolder(home, QStringLiteral("sys.dvi"), kConnection));
        QVERIFY(QFile::copy(qEnvironmentVariable("LUMO_SOURCE_DIR") + QStringLiteral("/res/files/tada.wav"),
                            home.file(QStringLiteral("Res/tada.wav"))));
        {
            CDbConnection db;
            QVERIFY(db.Open(kConnection));
            QVERIFY(db.Execute(QStringLiteral("create table Stock(ID int primary key, Name varchar(50), Qty int)")));
            for (int i = 1; i <= 7; ++i)
                QVERIFY(db.Execute(QStringLiteral("insert into Stock(ID,Name,Qty) values(%1,'物料%1',%2)").arg(i).arg(i)));
            QVERIFY(db.Execute(QStringLiteral(
                "insert into Auto(AutoID,TransactionName,TransactionType,TransactionTip,SQLText,RunCircle,"
                "StartTime,RunCode) values(1,'库存不足',0,'有Count()条到期','select * from Stock where Qty<10',1,'%1','12@x')")
                                   .arg(start.addSecs(-210).toString(kTimeFormat))));
            // The module the reminder opens: a pop-up window.
            QVERIFY(db.Execute(QStringLiteral("insert into model(ID,ParentID,NodeName,NodeType,ShowType) "
                                              "values(12,0,'库存预警',2,1)")));
            QVERIFY(clientroad::StoreDesign(db, 12, *design::Window(QStringLiteral("库存预警"), 300, 200)));
            QVERIFY(clientroad::GrantAdministrators(db, 12));
            // Modules of notices: one that the menu opens as a tab, one the department was not
            // granted.
            QVERIFY(db.Execute(QStringLiteral("insert into model(ID,ParentID,NodeName,NodeType,ShowType) "
                                              "values(13,0,'库存明细',2,0),(14,0,'盘点记录',2,1)")));
            QVERIFY(clientroad::StoreDesign(db, 13, *design::Window(QStringLiteral("库存明细"), 300, 200)));
            QVERIFY(clientroad::StoreDesign(db, 14, *design::Window(QStringLiteral("盘点记录"), 300, 200)));
            QVERIFY(clientroad::GrantAdministrators(db, 13));
        }
        setSoundPlayer(&sound);
        prompt = std::make_unique<ScriptedPrompt>();
        frame = clientroad::StartWithReminderClock(app, *prompt, clock);
        QVERIFY(frame);
        frame->resize(1000, 640);
    }
    void cleanupTestCase() { setSoundPlayer(nullptr); }

    // After the login the due transaction runs once: one balloon row with the count, the sound,
    // and StartTime moved past now by whole periods (old + 4 minutes).
    void dueReminderPopsUpInTheBalloon()
    {
        QTRY_VERIFY_WITH_TIMEOUT(balloon() && balloon()->List()->topLevelItemCount() == 1, 30000);
        QCOMPARE(balloon()->List()->topLevelItem(0)->text(1), QStringLiteral("有7条到期"));
        QCOMPARE(sound.played.size(), 1);
        QVERIFY(sound.played.first().endsWith(QStringLiteral("Res/tada.wav")));
        CADORecordset stored(&frame->DataGateway().DataService().Connection());
        QVERIFY(stored.OpenQuery(QStringLiteral("select StartTime from Auto where AutoID=1")));
        COleDateTime next;
        QVERIFY(stored.GetFieldDate(QStringLiteral("StartTime"), next));
        QCOMPARE(next.value().toString(kTimeFormat), start.addSecs(30).toString(kTimeFormat));

        // The frame was resized after the pop-up: a double click on the caption brings the
        // balloon up from the frame's new bottom edge.
        QTest::mouseDClick(balloon()->Caption(), Qt::LeftButton);
        QCOMPARE(sound.played.size(), 2);
        clock.Advance(20LL * (balloon()->height() / CBallonWnd::kStep + 1));
        QCOMPARE(balloon()->y() + balloon()->height(), frame->height());
        QCOMPARE(balloon()->x(), 0);
        if (const QString target = clientroad::ScreenshotPath(QStringLiteral("reminder-balloon.png")); !target.isEmpty())
            QVERIFY(frame->grab().save(target));

        // Due again 30 seconds later: the same row, popped up again.
        clock.Advance(30000);
        QCOMPARE(balloon()->List()->topLevelItemCount(), 1);
        QCOMPARE(sound.played.size(), 3);
    }

    // One click on a reminder's row (press and release where the user's pointer is, delivered as
    // the window system delivers them) opens its module once, as the module tree opens it: a
    // pop-up, with the department's rights or, for the administrator, read-only where his
    // department was not granted the module. Also when the balloon begins to slide down between
    // the press and the release. The rows of 13 and 14 are notices.
    void singleClickOpensTheModule_data()
    {
        QTest::addColumn<int>("movedMs"); // clock time between press and release
        QTest::addColumn<QString>("row"); // the reminder's id
        QTest::addColumn<int>("node");
        QTest::addColumn<QString>("rights"); // "readOnly,noAdd,noDelete" of the opened window
        QTest::newRow("balloon at rest") << 0 << QStringLiteral("1") << 12 << QStringLiteral("0,0,0");
        QTest::newRow("balloon sliding down") << 100 << QStringLiteral("1") << 12 << QStringLiteral("0,0,0");
        QTest::newRow("a module the menu opens as a tab") << 0 << QStringLiteral("13") << 13
                                                          << QStringLiteral("0,0,0");
        QTest::newRow("a module not granted") << 100 << QStringLiteral("14") << 14 << QStringLiteral("1,1,1");
    }
    void singleClickOpensTheModule()
    {
        QFETCH(int, movedMs);
        QFETCH(QString, row);
        QFETCH(int, node);
        QFETCH(QString, rights);
        CBallonWnd *shown = balloon();
        QVERIFY(shown && shown->List()->topLevelItemCount() > 0);
        QTreeWidget *list = shown->List();
        if (list->findItems(row, Qt::MatchExactly, 0).isEmpty()) {
            const QString notices = QStringLiteral("<Contents><ITEM ID=\"1\">有7条到期</ITEM>"
                                                   "<ITEM ID=\"13\">明细</ITEM><ITEM ID=\"14\">盘点</ITEM></Contents>");
            SendMessage(frame, WM_TRANSACTIONTIP, 0, LPARAM(&notices));
        }
        QTreeWidgetItem *item = list->findItems(row, Qt::MatchExactly, 0).value(0);
        QVERIFY(item);
        QTest::mouseDClick(shown->Caption(), Qt::LeftButton);
        clock.Advance(20LL * (shown->height() / CBallonWnd::kStep + 1));
        QVERIFY(shown->IsTimerRunning(2));
        if (movedMs > 0) {
            clock.Advance(CBallonWnd::kHoldMs);
            QVERIFY(shown->IsTimerRunning(0));
        }
        QStringList opened;
        prompt->dialogs.enqueue([&opened](QObject *dialog) {
            if (auto *window = qobject_cast<CMyLog *>(dialog)) {
                const PanelEngine &panel = window->Panel();
                opened << QStringLiteral("%1:%2,%3,%4").arg(panel.ModelId).arg(panel.OpenReadOnly)
                              .arg(panel.OpenNoAdd).arg(panel.OpenNoDelete);
            }
            return int(QDialog::Rejected);
        });
        const int tabs = frame->TabbedClient()->TabCount();
        const QPoint at = list->viewport()->mapTo(frame, list->visualItemRect(item).center());
        QTest::mousePress(frame->windowHandle(), Qt::LeftButton, {}, at);
        clock.Advance(movedMs);
        QTest::mouseRelease(frame->windowHandle(), Qt::LeftButton, {}, at);
        const QString expected = QStringLiteral("%1:%2").arg(node).arg(rights);
        QTRY_COMPARE_WITH_TIMEOUT(opened, QStringList{expected}, 30000);
        prompt->dialogs.clear();
        QCOMPARE(frame->TabbedClient()->TabCount(), tabs);
    }

    // 程序调试's 系统监测 asks about a broken stored statement, and the reminder falls due while
    // the question is shown: it pops up behind the question, and the new StartTime it stored
    // is still there after the check.
    void reminderDuringTheCheckIsKept()
    {
        CDbConnection &db = frame->DataGateway().DataService().Connection();
        auto storedStart = [&db] {
            CADORecordset stored(&db);
            COleDateTime time;
            if (!stored.OpenQuery(QStringLiteral("select StartTime from Auto where AutoID=1"))
                || !stored.GetFieldDate(QStringLiteral("StartTime"), time))
                return QDateTime();
            return time.value();
        };
        const QDateTime before = storedStart();
        QVERIFY(before.isValid());
        QVERIFY(db.Execute(QStringLiteral("insert into Auto(AutoID,TransactionName,SQLText,RunCircle) "
                                          "values(2,'坏语句','select * from NoSuchTable',0)")));
        const qsizetype sounds = sound.played.size();
        QVERIFY(clientroad::PressToolbarButton(frame, CMainFrame::ID_PROGRAM_DEBUG));
        auto *window = frame->findChild<QDialog *>(QStringLiteral("319"));
        QVERIFY(window && window->isVisible());
        prompt->boxes.clear();
        prompt->answers.enqueue(platform::IDYES);
        prompt->answers.enqueue(platform::IDYES);
        prompt->onBox = [this](const ScriptedPrompt::Box &box) {
            if (box.text.endsWith(QStringLiteral("是否跳过?")))
                clock.AdvanceSeconds(60);
        };
        window->findChild<QPushButton *>(QStringLiteral("1003"))->click();
        prompt->onBox = nullptr;
        window->close();
        QCOMPARE(prompt->texts().size(), 3);
        QVERIFY2(prompt->texts().at(1).endsWith(QStringLiteral("表:Auto\r\nAutoID:2\r\n是否跳过?")),
                 qPrintable(prompt->texts().at(1)));
        QCOMPARE(sound.played.size(), sounds + 1);
        QCOMPARE(storedStart(), before.addSecs(60));
        QVERIFY(db.Execute(QStringLiteral("delete from Auto where AutoID=2")));
    }

    // 自动事务管理 lists the transaction; suspending the only one stops the status animation.
    void managerListsAndSuspends()
    {
        frame->OnCommand(CMainFrame::ID_AUTO_TRANSACTIONS);
        CTransactionTip *tip = manager();
        QVERIFY(tip && tip->isVisible());
        QCOMPARE(tip->List()->rowCount(), 1);
        QCOMPARE(tip->List()->item(0, 1)->text(), QStringLiteral("库存不足"));
        QCOMPARE(tip->RowStateOf(0), int(CTransactionTip::RowNormal));
        QTRY_VERIFY_WITH_TIMEOUT(frame->Animation()->IsPlaying(), 30000);
        tip->List()->selectRow(0);
        tip->findChild<QAbstractButton *>(QStringLiteral("1002"))->click();
        QCOMPARE(tip->List()->item(0, 2)->text(), QStringLiteral("已被挂起"));
        QTRY_VERIFY_WITH_TIMEOUT(!frame->Animation()->IsPlaying(), 30000);
        tip->findChild<QAbstractButton *>(QStringLiteral("1006"))->click();
        QVERIFY(!tip->isVisible());
    }

    // 参数设置: whatever the user types as a parameter is stored as typed and, when the
    // transaction is armed at the next login, goes into its query as a value: the query runs
    // (or finds nothing) and changes nothing.
    void parameterSettingKeepsTheValue_data() { addParamValueRows(); }
    void parameterSettingKeepsTheValue()
    {
        QFETCH(QString, value);
        CDbConnection &db = frame->DataGateway().DataService().Connection();
        const QString sql = QStringLiteral("select Name from Stock where Name=?p");
        QVERIFY(db.Execute(QStringLiteral("update Auto set SQLText=%1, Parameter='' where AutoID=1")
                               .arg(SqlStringLiteral(sql))));
        auto designers = [&db] {
            CADORecordset rs(&db);
            return rs.OpenQuery(QStringLiteral("select count(*) from UserOption where MayDesign<>0"))
                ? rs.GetFieldTextAt(0, 0, 1) : QStringLiteral("<no answer>");
        };
        const QString before = designers();
        frame->OnCommand(CMainFrame::ID_AUTO_TRANSACTIONS);
        CTransactionTip *tip = manager();
        QVERIFY(tip && tip->isVisible());
        tip->List()->selectRow(0);
        prompt->boxes.clear();
        prompt->dialogs.enqueue([&value](QObject *object) {
            auto *dialog = qobject_cast<QDialog *>(object);
            auto *list = dialog ? dialog->findChild<QTableWidget *>() : nullptr;
            if (!list || list->rowCount() != 1 || list->item(0, 0)->text() != QLatin1String("p"))
                return int(QDialog::Rejected);
            list->item(0, 1)->setText(value);
            dialog->findChild<QPushButton *>(QStringLiteral("1"))->click();
            return dialog->result();
        });
        tip->findChild<QAbstractButton *>(QStringLiteral("1007"))->click();
        QCOMPARE(prompt->texts(), QStringList{QStringLiteral("参数设置成功,在重启程序后将启用")});
        prompt->boxes.clear();
        tip->findChild<QAbstractButton *>(QStringLiteral("1006"))->click();

        CADORecordset stored(&db);
        QVERIFY(stored.OpenQuery(QStringLiteral("select SQLText, Parameter from Auto where AutoID=1")));
        const QString parameter = stored.GetFieldTextAt(1, 0, 1);
        QCOMPARE(ReadParameterDocument(parameter), (ParameterValues{{QStringLiteral("p"), value}}));
        QStringList unfilled;
        const BoundScript armed =
            BindStoredParameters(stored.GetFieldTextAt(0, 0, 1), parameter, db.GetEngine(), &unfilled);
        QVERIFY(unfilled.isEmpty());
        CADORecordset run(&db);
        QVERIFY2(run.OpenDesigned(armed), qPrintable(ScriptText(armed)));
        QCOMPARE(designers(), before);
    }

    // 短信平台: a typed message is queued and lumo-sms sends it to the modem.
    void smsCentreReachesTheModem()
    {
        const QString program = qEnvironmentVariable("LUMO_BIN_DIR") + QStringLiteral("/lumo-sms");
        const QString socatPath = QStandardPaths::findExecutable(QStringLiteral("socat"));
        QVERIFY2(!socatPath.isEmpty(), "socat is installed by scripts/install-deps.sh");
        QCOMPARE(QProcess::execute(program, {QStringLiteral("--home"), home.path(), QStringLiteral("--create-outbox")}), 0);
        QProcess socat;
        socat.start(socatPath, {QStringLiteral("pty,raw,echo=0,link=") + home.file(QStringLiteral("modem")),
                                QStringLiteral("pty,raw,echo=0,link=") + home.file(QStringLiteral("app"))});
        QVERIFY(socat.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(home.file(QStringLiteral("modem"))) && QFileInfo::exists(home.file(QStringLiteral("app"))), 30000);
        // The modem service is started by this test, not by the data service.
        SmsServiceStarter &starter = frame->DataGateway().DataService().SmsStarter();
        starter.SetControl({[](const QString &) { return true; }, {}, {}});

        QString sent;
        prompt->dialogs.enqueue([&sent](QObject *object) {
            auto *centre = static_cast<CSMSDialog *>(object);
            centre->resize(640, 460);
            centre->findChild<QPlainTextEdit *>(QStringLiteral("1019"))->setPlainText(QStringLiteral("13800000001"));
            centre->findChild<QPlainTextEdit *>(QStringLiteral("1020"))->setPlainText(QStringLiteral("库存不足,请补货"));
            if (const QString target = clientroad::ScreenshotPath(QStringLiteral("sms-centre.png")); !target.isEmpty()) {
                centre->show();
                (void)QTest::qWaitForWindowExposed(centre);
                centre->grab().save(target);
            }
            centre->findChild<QAbstractButton *>(QStringLiteral("1"))->click();
            sent = QStringLiteral("clicked");
            return int(QDialog::Accepted);
        });
        frame->OnCommand(CMainFrame::ID_SMS_CENTRE);
        QCOMPARE(sent, QStringLiteral("clicked"));
        QCOMPARE(prompt->texts().last(), QStringLiteral("短信已推送到短信猫发送队列"));

        smstest::FakeModem modem;
        QVERIFY(modem.open(home.file(QStringLiteral("modem"))));
        QProcess sms;
        sms.setProcessChannelMode(QProcess::ForwardedChannels);
        sms.start(program, {QStringLiteral("--home"), home.path(), QStringLiteral("--port"), home.file(QStringLiteral("app")),
                            QStringLiteral("--once")});
        QVERIFY(sms.waitForStarted());
        QVERIFY(QTest::qWaitFor([&sms] { return sms.state() == QProcess::NotRunning; }, 30000));
        QCOMPARE(sms.exitCode(), 0);
        QCOMPARE(modem.messages.size(), 1);
        QCOMPARE(modem.messages.first().body, GsmModem::Ucs2Hex(QStringLiteral("库存不足,请补货")));
        starter.SetControl({});
        socat.terminate();
        socat.waitForFinished(5000);
    }

    // 开始发送 says what became of the message: queued (also the first send in a program folder
    // that has no outbox yet; numbers one per line or between commas and blanks), or the reason it
    // was not (a number the modem cannot take among them); 启动短信平台 says when it cannot start.
    void smsCentreSaysWhy_data()
    {
        QTest::addColumn<QString>("cause");
        QTest::addColumn<QString>("numbers");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("queued");
        const QString one = QStringLiteral("13800000001");
        QTest::newRow("fresh folder") << QStringLiteral("fresh") << one << QStringLiteral("短信已推送到短信猫发送队列") << 1;
        QTest::newRow("lines, commas and blanks")
            << QStringLiteral("fresh") << QStringLiteral("13800000001,\n 13800000002 ，13800000003\n\n")
            << QStringLiteral("短信已推送到短信猫发送队列") << 3;
        QTest::newRow("a number that cannot be sent")
            << QStringLiteral("fresh") << QStringLiteral("13800000001\n1380000000x") << QStringLiteral("号码无效:1380000000x") << 0;
        QTest::newRow("insert refused") << QStringLiteral("insert") << one << QStringLiteral("refused by the outbox") << 0;
        QTest::newRow("program missing") << QStringLiteral("missing") << one << QStringLiteral("找不到短信发送平台程序") << 0;
        QTest::newRow("start fails") << QStringLiteral("start") << one << QStringLiteral("无法启动") << 0;
    }
    void smsCentreSaysWhy()
    {
        QFETCH(QString, cause);
        QFETCH(QString, numbers);
        QFETCH(QString, shown);
        QFETCH(int, queued);
        TempHome programs; // where lumo-sms lies
        if (cause != QLatin1String("missing")) {
            QFile file(programs.file(QStringLiteral("lumo-sms")));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        const bool starts = cause != QLatin1String("start");
        SmsServiceStarter &starter = frame->DataGateway().DataService().SmsStarter();
        starter.SetControl({[](const QString &) { return false; },
                            [starts](const QString &, const QStringList &) { return starts; }, programs.path()});
        CDbConnection &outbox = frame->DataGateway().DataService().OutboxConnection();
        outbox.Close();
        const QString file = home.file(QStringLiteral("Assist/SMS/Data.mdb"));
        QFile::remove(file);
        if (cause == QLatin1String("insert")) {
            QString error;
            QVERIFY2(CreateSmsOutboxIfMissing(file, &error), qPrintable(error));
            CDbConnection db;
            QVERIFY(db.Open(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + file));
            QVERIFY(db.Execute(QStringLiteral("create trigger refuse before insert on OutBox begin "
                                              "select raise(abort,'refused by the outbox'); end")));
        }
        const bool startButton = cause == QLatin1String("missing") || cause == QLatin1String("start");
        const qsizetype before = prompt->texts().size();
        prompt->dialogs.enqueue([startButton, numbers](QObject *object) {
            auto *centre = static_cast<CSMSDialog *>(object);
            centre->findChild<QPlainTextEdit *>(QStringLiteral("1019"))->setPlainText(numbers);
            centre->findChild<QPlainTextEdit *>(QStringLiteral("1020"))->setPlainText(QStringLiteral("盘点"));
            centre->findChild<QAbstractButton *>(QStringLiteral("1"))->click();
            if (startButton)
                centre->findChild<QAbstractButton *>(QStringLiteral("1004"))->click();
            return int(QDialog::Accepted);
        });
        frame->OnCommand(CMainFrame::ID_SMS_CENTRE);
        starter.SetControl({});
        const QStringList texts = prompt->texts().mid(before);
        QCOMPARE(texts.size(), startButton ? 2 : 1);
        for (const QString &text : texts)
            QVERIFY2(text.contains(shown), qPrintable(text));
        CDbConnection db;
        QVERIFY(db.Open(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + file));
        CADORecordset outboxRows(&db);
        QVERIFY(outboxRows.OpenQuery(QStringLiteral("select Mbno from OutBox")));
        QCOMPARE(outboxRows.GetRecordCount(), queued);
        outbox.Close();
    }

    // A reminder whose query cannot run (a table that is not there) or whose delivery condition
    // cannot be evaluated (a function or a column that does not exist, where the condition keeps
    // others' rows from the department) is shown to nobody: no balloon row, 自动事务管理 lists it
    // as failed (its state, grey) with the reason in the row's tip, and the reason reaches the
    // program's log.
    void failingConditionIsShownToNobody_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("condition");
        QTest::addColumn<QString>("told");
        const QString stock = QStringLiteral("select * from Stock");
        QTest::newRow("unknown function") << stock << QStringLiteral("Name = ?nosuchfunc('GroupName()')")
                                          << QStringLiteral("?nosuchfunc");
        QTest::newRow("unknown column") << stock << QStringLiteral("Owner = 'UserName()'") << QStringLiteral("Owner");
        QTest::newRow("missing table") << QStringLiteral("select * from NoSuchStock") << QString()
                                       << QStringLiteral("NoSuchStock");
    }
    void failingConditionIsShownToNobody()
    {
        QFETCH(QString, sql);
        QFETCH(QString, condition);
        QFETCH(QString, told);
        CDbConnection &db = frame->DataGateway().DataService().Connection();
        QVERIFY(db.Execute(QStringLiteral("delete from Auto where AutoID=3")));
        QVERIFY(db.Execute(QStringLiteral(
            "insert into Auto(AutoID,TransactionName,TransactionType,TransactionTip,SQLText,RunCircle,StartTime,"
            "RunCode,PostFilter) values(3,'部门库存',0,'本部门有Count()条',%3,1,'%1','12@x',%2)")
                               .arg(clock.Now().addSecs(-30).toString(kTimeFormat), SqlStringLiteral(condition),
                                    SqlStringLiteral(sql))));
        // The log line of the failed run (a test fails when an expected message never came).
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("^自动事务3: 提醒条件无法执行,提醒未显示:.*")
                                                + QRegularExpression::escape(told)));
        const auto shownTips = [this] {
            QStringList texts;
            if (CBallonWnd *window = balloon())
                for (int i = 0; i < window->List()->topLevelItemCount(); ++i)
                    texts << window->List()->topLevelItem(i)->text(1);
            return texts;
        };
        frame->ReloadAutoTransactions();
        // A run that finds the connection busy with the loading tries again a second later.
        clock.AdvanceSeconds(2);
        frame->OnCommand(CMainFrame::ID_AUTO_TRANSACTIONS);
        CTransactionTip *tip = manager();
        QVERIFY(tip && tip->isVisible());
        int row = -1;
        for (int i = 0; i < tip->List()->rowCount(); ++i)
            if (tip->List()->item(i, 0)->text() == QLatin1String("3"))
                row = i;
        QVERIFY(row >= 0);
        QCOMPARE(tip->RowStateOf(row), int(CTransactionTip::RowConditionFailed));
        QCOMPARE(tip->List()->item(row, 2)->text(), QStringLiteral("提醒条件无法执行"));
        QVERIFY2(tip->List()->item(row, 2)->toolTip().contains(told), qPrintable(tip->List()->item(row, 2)->toolTip()));
        // Orange, apart from a running (green) and a due (red) transaction.
        QCOMPARE(tip->List()->CellColor(row, 2), 192 + (96 << 8));
        if (QTest::currentDataTag() == QLatin1String("missing table")) {
            tip->List()->clearSelection();
            QVERIFY(clientroad::SaveScreenshot(tip, QStringLiteral("reminder-query-failed.png"), 200));
        }
        // The other reminder of the department still runs and shows; this one never does.
        QTRY_VERIFY_WITH_TIMEOUT(shownTips().contains(QStringLiteral("有7条到期")), 30000);
        clock.AdvanceSeconds(60);
        QVERIFY2(!shownTips().join(u' ').contains(QStringLiteral("本部门")), qPrintable(shownTips().join(u' ')));
        tip->findChild<QAbstractButton *>(QStringLiteral("1006"))->click();
        QVERIFY(db.Execute(QStringLiteral("delete from Auto where AutoID=3")));
    }
};

QTEST_MAIN(TestReminderRoad)
#include "tst_reminderroad.moc"
