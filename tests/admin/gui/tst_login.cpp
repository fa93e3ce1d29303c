// The login window on a seeded SQLite system database (stand-alone) and over a real lumo-server
// (network): the opening layout, the two workers, logging in, refusals, cancelling and the
// server settings after a failed connection test.
#include "admin/CLogin.h"
#include "admin/CServerSet.h"
#include "admin/LoginLayout.h"
#include "admin/LoginReply.h"
#include "admin/core/SystemDatabase.h"
#include "data/CDataGateway.h"
#include "data/CDbConnection.h"
#include "data/ConnectUdl.h"
#include "data/RequestPath.h"
#include "data/KeepAliveTimer.h"
#include "data/TcpTransport.h"
#include "navigation/CLumoView.h"
#include "navigation/CStaticBtn.h"
#include "data/CGetData.h"
#include "foundation/NumberText.h"
#include "foundation/WindowMessages.h"
#include "shell/CMainFrame.h"
#include "foundation/Session.h"
#include "foundation/Settings.h"
#include "foundation/StartupText.h"
#include "tests/common/ScriptedPrompt.h"
#include "tests/common/TempHome.h"
#include "tests/net/ServerProcess.h"
#include "foundation/ProcessFacts.h"

#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTcpServer>
#include <QTest>

namespace {

// Plays the user in modal dialogs: a test queues functions in ScriptedPrompt, and each one
// receives the next dialog opened, acts on its controls and returns the modal result. init gives
// each test a fresh home folder with a seeded database and resets the session globals, and cleanup
// drops pointers to the test's own objects. The layout, rights and reply tests call the parsing
// functions directly; the others run the window with its workers, so the event loop must turn
// before OK becomes enabled. The relative file name sys.dvi refers to the program folder, which
// init points at the home.
const QString kSqlite = QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=sys.dvi");

// Controls are found by their dialog ids as object names: "1" is OK, "2" leaves and "3" opens the
// server settings.
QPushButton *button(QObject *dialog, const char *id)
{
    return dialog->findChild<QPushButton *>(QString::fromLatin1(id));
}

QLineEdit *password(QObject *dialog)
{
    return dialog->findChild<QLineEdit *>(QStringLiteral("1003"));
}

QComboBox *users(QObject *dialog)
{
    return dialog->findChild<QComboBox *>(QStringLiteral("1002"));
}

// Waits until the workers are done and OK is enabled.
bool waitReady(QObject *dialog)
{
    QPushButton *ok = button(dialog, "1");
    // qWaitFor keeps the event loop running, which the workers need to deliver their results. It
    // returns false after 30 seconds, and callers then give up the dialog with result 0.
    return QTest::qWaitFor([&] { return ok->isEnabled(); }, 30000);
}

// These globals outlive a test, so a login in one would show through in the next. The -1 in the
// token and in DbKind marks "not set"; later checks rely on it to tell whether a login has changed
// them.
void resetSession()
{
    SetStoredLogin(QString(), QString());
    g_strUserLevel.clear();
    g_strMainCaption.clear();
    g_nMayDesign = 0;
    g_process.DbKind = -1;
    g_nSessionToken = -1;
    g_nNetSign = 0;
}

// Saves a picture of the window under $LUMO_SCREENSHOT_DIR when that is set (docs pictures).
void saveShot(const QImage &image, const QString &name)
{
    const QString dir = qEnvironmentVariable("LUMO_SCREENSHOT_DIR");
    if (!dir.isEmpty())
        image.save(dir + QLatin1Char('/') + name);
}

} // namespace

class TestLogin : public QObject {
    Q_OBJECT
    std::unique_ptr<TempHome> home;

private slots:
    void init()
    {
        // The new folder exists before the old one is released by the assignment; ProgramDir has
        // to follow at once, since it would otherwise name the old folder.
        home = std::make_unique<TempHome>();
        g_process.ProgramDir = home->path();
        resetSession();
        // Without this, a gateway left from an earlier test could answer requests meant for the
        // new database.
        SetRequestGateway(nullptr);
        QVERIFY(CreateAccessDatabase(home->file(QStringLiteral("sys.dvi"))));
        WriteConnectUdl(kSqlite);
        CDbConnection db;
        QVERIFY(db.Open(kSqlite));
        // One module and the matching right for the administrators' group. The level '00' and
        // NoAdd 1 are what administratorLogsIn finds again after the login.
        QVERIFY(db.Execute(QStringLiteral(
            "insert into model(ID,ParentID,NodeName,NodeType) values(1,0,'销售',0)")));
        QVERIFY(db.Execute(QStringLiteral(
            "insert into UserFuction(GroupName,GroupLevel,ID,ParentID,NodeName,NodeType,NodeShow,"
            "ReadOnly,NoAdd,Nodelete) values('管理员部门','00',1,0,'销售',0,1,0,1,0)")));
    }

    // Runs after a failed test too. The targets refer to a frame on the test function's stack,
    // which is gone by now, so they must not be kept.
    void cleanup()
    {
        SetRequestGateway(nullptr);
        startupTextTargets() = {};
        g_hMainWnd = nullptr;
    }

    // Positions come in pairs of left and top. Only a complete pair replaces the default, and a
    // negative PassLeft means that the password box keeps its place.
    void defaultPositionsOnSplash_data()
    {
        QTest::addColumn<QStringList>("keys"); // UserLeft..ExitTop
        QTest::addColumn<QPoint>("userLabel");
        QTest::addColumn<QPoint>("passEdit");
        QTest::addColumn<QPoint>("submit");
        QTest::addColumn<QPoint>("exit");
        QTest::addColumn<bool>("keepPass");
        const QStringList none(8, QString());
        QTest::newRow("defaults") << none << QPoint(165, 105) << QPoint(215, 131)
                                  << QPoint(165, 195) << QPoint(255, 195) << false;
        // UserLeft alone is 30, yet the label is still expected at 165, because its top is
        // missing.
        QStringList halfUser = none;
        halfUser[0] = QStringLiteral("30");
        QTest::newRow("UserLeft only") << halfUser << QPoint(165, 105) << QPoint(215, 131)
                                       << QPoint(165, 195) << QPoint(255, 195) << false;
        // In the order of the keys: user (10, 20), password (-5, 40), submit (300, 250), exit
        // (400, 260). The password point is left empty since keepPass is true and it is not
        // compared.
        QStringList set = {"10", "20", "-5", "40", "300", "250", "400", "260"};
        QTest::newRow("set, negative PassLeft")
            << set << QPoint(10, 20) << QPoint() << QPoint(300, 250) << QPoint(400, 260) << true;
    }

    void defaultPositionsOnSplash()
    {
        QFETCH(QStringList, keys);
        QFETCH(QPoint, userLabel);
        QFETCH(QPoint, passEdit);
        QFETCH(QPoint, submit);
        QFETCH(QPoint, exit);
        QFETCH(bool, keepPass);
        // Filled by position, so the order of the members in LoginPositionKeys must match the
        // order of the strings.
        const LoginPositionKeys k{keys[0], keys[1], keys[2], keys[3],
                                  keys[4], keys[5], keys[6], keys[7]};
        const LoginLayout layout = ComputeLoginLayout(QSize(500, 300), k);
        QCOMPARE(layout.userLabel, userLabel);
        // The user box follows its label at a fixed offset: from the default (165, 105) to (215,
        // 101), the place windowOnSplash expects on the real window.
        QCOMPARE(layout.userCombo, userLabel + QPoint(50, -4));
        QCOMPARE(layout.keepPass, keepPass);
        if (!keepPass)
            QCOMPARE(layout.passEdit, passEdit);
        QCOMPARE(layout.submit, submit);
        QCOMPARE(layout.exit, exit);
    }

    // The window itself on a 500 x 300 splash: its size and the controls where the defaults say;
    // without ShowLink "Y" the settings button is hidden, and the texts fall back to (80, 100).
    void windowOnSplash()
    {
        // QImage::save does not create folders, so Res must exist first.
        QDir().mkpath(home->file(QStringLiteral("Res")));
        QImage splash(500, 300, QImage::Format_RGB32);
        splash.fill(QColor(200, 220, 240));
        QVERIFY(splash.save(home->file(QStringLiteral("Res/Splash.jpg"))));
        // A small "y" does not count as "Y", so the settings button must stay hidden.
        WriteSetting(kBaseSet, QStringLiteral("ShowLink"), QStringLiteral("y"));
        CLogin login(nullptr);
        login.OnInitDialog();
        QVERIFY(login.HasSplash());
        QCOMPARE(login.size(), QSize(500, 300));
        QCOMPARE(login.findChild<QWidget *>(QStringLiteral("1078"))->pos(), QPoint(165, 105));
        QCOMPARE(login.findChild<QWidget *>(QStringLiteral("1002"))->pos(), QPoint(215, 101));
        QCOMPARE(login.findChild<QWidget *>(QStringLiteral("1079"))->pos(), QPoint(165, 135));
        QCOMPARE(password(&login)->pos(), QPoint(215, 131));
        QCOMPARE(button(&login, "1")->pos(), QPoint(165, 195));
        QCOMPARE(button(&login, "2")->pos(), QPoint(255, 195));
        QVERIFY(button(&login, "3")->isHidden());
        // A zero or a text that is no number in the left value discards the pair as a whole; the
        // valid 40 is not used on its own.
        QCOMPARE(PaintedTextPosition(QStringLiteral("0"), QStringLiteral("40"), QPoint(80, 100)),
                 QPoint(80, 100));
        QCOMPARE(PaintedTextPosition(QStringLiteral("abc"), QStringLiteral("40"), QPoint(80, 100)),
                 QPoint(80, 100));
        QCOMPARE(PaintedTextPosition(QStringLiteral("12"), QStringLiteral("40"), QPoint(80, 100)),
                 QPoint(12, 40));
        // A missing picture keeps the template.
        QFile::remove(home->file(QStringLiteral("Res/Splash.jpg")));
        // A second window is needed because the picture is looked for when the dialog is set up.
        CLogin plain(nullptr);
        plain.OnInitDialog();
        QVERIFY(!plain.HasSplash());
        QCOMPARE(plain.size(), QSize(CLogin::kTemplateWidth, CLogin::kTemplateHeight));
    }

    void rightsRows()
    {
        // Three rows for three cases: flags stored as -1, elements that are absent, and a node
        // that is not to be shown.
        const QString xml = QStringLiteral(
            "<DATA><ROW><ID>1</ID><PARENTID>0</PARENTID><NODENAME>甲</NODENAME>"
            "<NODETYPE>2</NODETYPE>"
            "<NODESHOW>-1</NODESHOW><READONLY>-1</READONLY><NOADD>1</NOADD><NODELETE>1</NODELETE>"
            "<SHOWTYPE>1</SHOWTYPE><CTRLSET>x</CTRLSET></ROW>"
            "<ROW><ID>2</ID><NODENAME>乙</NODENAME><NODESHOW>1</NODESHOW></ROW>"
            "<ROW><ID>3</ID><NODESHOW>0</NODESHOW></ROW></DATA>");
        const UserFunctionTree tree = ReadRightsRows(xml);
        // The third row has NODESHOW 0 and is left out, so only two remain.
        QCOMPARE(tree.size(), 2);
        // The stored -1 is brought to 1, so that callers can compare flags with 1.
        QCOMPARE(tree[0].ReadOnly, 1);
        QCOMPARE(tree[0].ShowType, 1);
        QCOMPARE(tree[0].CtrlSet, QStringLiteral("x"));
        // The second row lacks its numbers: they are 0, not the first row's.
        QCOMPARE(tree[1].ID, 2);
        QCOMPARE(tree[1].NodeType, 0);
        QCOMPARE(tree[1].ReadOnly, 0);
        QCOMPARE(tree[1].NoAdd, 0);
        QCOMPARE(tree[1].ShowType, 0);
        QCOMPARE(tree[1].CtrlSet, QString());
        QCOMPARE(FlagValue(QStringLiteral("-1")), 1);
        QCOMPARE(FlagValue(QStringLiteral("true")), 1);
        QCOMPARE(FlagValue(QStringLiteral("0")), 0);
        // An empty time gives an invalid QDateTime, which loginReplyValues depends on to keep the
        // frame's earlier time.
        QVERIFY(!ReadLastTime(QString()).isValid());
    }

    // Goes through the whole stand-alone login and then checks what it leaves behind: the stored
    // login, the session globals and the rights in the frame.
    void administratorLogsIn()
    {
        ScriptedPrompt prompt;
        CMainFrame frame;
        startupTextTargets().mainWindow = &frame;
        CLogin login(&frame);
        bool emptyAtStart = false, okDisabledAtStart = false;
        QString firstUser, status;
        // Runs while DoModal is active, and its return value becomes the result of DoModal. The
        // findings go into outer variables because QVERIFY and QCOMPARE leave with a plain return,
        // which a function returning int cannot have.
        prompt.dialogs.enqueue([&](QObject *dialog) {
            // Both start conditions are read before waitReady, as the workers change them once the
            // event loop turns.
            emptyAtStart = password(dialog)->text().isEmpty();
            okDisabledAtStart = !button(dialog, "1")->isEnabled();
            if (!waitReady(dialog))
                return 0;
            // No user is chosen by the test; the first name in the list has to be selected by
            // itself.
            firstUser = users(dialog)->currentText();
            status = dialog->findChild<QLabel *>(QStringLiteral("1067"))->text();
            password(dialog)->setText(QStringLiteral("619"));
            button(dialog, "1")->click();
            return static_cast<QDialog *>(dialog)->result();
        });
        QCOMPARE(login.DoModal(), 1);
        QVERIFY(emptyAtStart);
        QVERIFY(okDisabledAtStart);
        QCOMPARE(firstUser, QStringLiteral("管理员"));
        QCOMPARE(status, QStringLiteral("数据连接成功"));
        QCOMPARE(g_strUserName, QStringLiteral("管理员"));
        QCOMPARE(GetStoredLogin().UserName, QStringLiteral("管理员"));
        // Checks the length of the digest only, not its value.
        QCOMPARE(GetStoredLogin().PasswordDigest.size(), 32);
        QCOMPARE(g_nMayDesign, 1);
        QCOMPARE(g_strUserLevel, QStringLiteral("00"));
        // resetSession had put -1 here, so 0 shows that the login has set the kind of database.
        QCOMPARE(g_process.DbKind, 0);
        QCOMPARE(frame.RightsTree().size(), 1);
        // The value from the rights row seeded in init, which proves that the tree was read from
        // the database.
        QCOMPARE(frame.RightsTree()[0].NoAdd, 1);
        QVERIFY(prompt.boxes.isEmpty());
    }

    // A refusal must leave the window usable: the same dialog is first refused and then left
    // through button "2".
    void wrongPasswordThenLeave()
    {
        ScriptedPrompt prompt;
        CMainFrame frame;
        startupTextTargets().mainWindow = &frame;
        CLogin login(&frame);
        bool stayedOpen = false;
        prompt.dialogs.enqueue([&](QObject *dialog) {
            if (!waitReady(dialog))
                return 0;
            password(dialog)->setText(QStringLiteral("wrong"));
            button(dialog, "1")->click();
            // Button "1" would have set Accepted on success; any other result means that the
            // refusal did not close the window as a login.
            stayedOpen = static_cast<QDialog *>(dialog)->result() != QDialog::Accepted;
            button(dialog, "2")->click();
            return static_cast<QDialog *>(dialog)->result();
        });
        QCOMPARE(login.DoModal(), 0);
        QVERIFY(stayedOpen);
        QCOMPARE(prompt.texts(), QStringList{QStringLiteral("用户名或密码不正确!")});
        QCOMPARE(prompt.boxes[0].caption, QStringLiteral("Lumo"));
        // Neither the refusal nor leaving may hand out a session token.
        QCOMPARE(g_nSessionToken, -1);
    }


    // The login window on the program's splash picture with the texts painted over it.
    void loginWindowPicture()
    {
        QDir().mkpath(home->file(QStringLiteral("Res")));
        // This variable must name the source folder; without it the copy fails and the test stops
        // here.
        const QString source = qEnvironmentVariable("LUMO_SOURCE_DIR");
        QVERIFY(QFile::copy(source + QStringLiteral("/res/files/Splash.jpg"),
                            home->file(QStringLiteral("Res/Splash.jpg"))));
        const QList<QPair<const char *, const char *>> settings = {
            {"MainWndCaption", "进销存管理系统"}, {"CaptionX", "30"}, {"CaptionY", "24"},
            {"CompanyName", "示例科技有限公司"}, {"CompanyNameX", "30"}, {"CompanyNameY", "262"},
            {"SoftVersionX", "420"}, {"SoftVersionY", "262"}};
        // Written before the window is built, so that OnInitDialog finds them. The keys are plain
        // ASCII, but the values hold Chinese text and need the UTF-8 conversion.
        for (const auto &[key, value] : settings)
            WriteSetting(kBaseSet, QString::fromLatin1(key), QString::fromUtf8(value));
        CLogin login(nullptr);
        login.OnInitDialog();
        // The user list and the status text are fed in by hand in place of the workers' results,
        // which keeps the picture the same on each run.
        login.FillUserList(QStringLiteral("<DATA><ROW><USERNAME>管理员</USERNAME></ROW></DATA>"));
        SendMessage(&login, WM_SETRANGE, WPARAM(ToMultiByte(QStringLiteral("数据连接成功"), nullptr)));
        // The label is made as wide as its text, 72 pixels for these six characters.
        QCOMPARE(login.findChild<QLabel *>(QStringLiteral("1067"))->width(), 12 * 6);
        button(&login, "1")->setEnabled(true); // as after the workers
        const QImage picture = login.grab().toImage();
        QCOMPARE(picture.size(), QSize(500, 300));
        // The splash is painted under the controls.
        QVERIFY(picture.pixelColor(5, 5) != QColor(Qt::black));
        saveShot(picture, QStringLiteral("login.png"));
    }

    // The users of a DATA document in order; a row without USERNAME adds nothing; an empty list
    // leaves nothing selected.
    void userList()
    {
        CLogin login(nullptr);
        login.FillUserList(QStringLiteral("<DATA/>"));
        QCOMPARE(users(&login)->count(), 0);
        QCOMPARE(users(&login)->currentIndex(), -1);
        // The FIELD block describes the columns and is no row. Of the three rows the middle one
        // has no USERNAME, so two names are expected and the second entry is 李四.
        login.FillUserList(QStringLiteral(
            "<DATA><FIELD><COL TYPE=\"202\">USERNAME</COL></FIELD>"
            "<ROW><USERNAME>张三</USERNAME></ROW>"
            "<ROW><OTHER>x</OTHER></ROW><ROW><USERNAME>李四</USERNAME></ROW></DATA>"));
        QCOMPARE(users(&login)->count(), 2);
        QCOMPARE(users(&login)->itemText(1), QStringLiteral("李四"));
        // With names present, the first is selected, unlike the empty list above, which gives
        // index -1.
        QCOMPARE(users(&login)->currentText(), QStringLiteral("张三"));
    }

    // The text and the retry are separate answers: 6 and 12 ask for a retry without any text, 0
    // and 2 have a text but no retry, and -1 has neither.
    void listUsersStatus_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("retry");
        QTest::newRow("0") << 0 << QStringLiteral("连接成功但获取数据失败") << false;
        QTest::newRow("1") << 1 << QStringLiteral("数据连接成功") << false;
        QTest::newRow("2") << 2 << QStringLiteral("操作超时,令牌失效") << false;
        QTest::newRow("4") << 4 << QStringLiteral("连接服务器失败") << true;
        QTest::newRow("6") << 6 << QString() << true;
        QTest::newRow("9") << 9 << QStringLiteral("IP地址未设定") << true;
        QTest::newRow("12") << 12 << QString() << true;
        QTest::newRow("-1") << -1 << QString() << false;
    }

    void listUsersStatus()
    {
        QFETCH(int, status);
        QFETCH(QString, text);
        QFETCH(bool, retry);
        // Both functions are static, so the mapping is tested without opening a window.
        QCOMPARE(CLogin::ListUsersStatusText(status), text);
        QCOMPARE(CLogin::ListUsersNeedsRetry(status), retry);
    }

    // An empty LASTTIME keeps the frame's time; other items land in the session and the frame.
    void loginReplyValues()
    {
        CMainFrame frame;
        // Kept for comparison, as an empty LASTTIME must leave exactly this value in place.
        const QDateTime before = frame.LastLoginTime();
        CGetData reply;
        reply.Token = 7;
        // The keys are matched with their case: the "groupname" item is ignored, and only
        // "GROUPNAME" sets the group. MAYDESIGN -1 has to arrive as 1, like the flags in the
        // rights rows.
        reply.TotalsXml = QStringLiteral(
            "<Contents><ITEM KEY=\"MAYDESIGN\">-1</ITEM><ITEM KEY=\"LASTTIME\"></ITEM>"
            "<ITEM KEY=\"NAVIGATENAME\">主面板</ITEM><ITEM KEY=\"SQLVERSION\">1</ITEM>"
            "<ITEM KEY=\"groupname\">不认</ITEM><ITEM KEY=\"GROUPNAME\">销售部</ITEM></Contents>");
        ApplyLoginReply(reply, &frame);
        QCOMPARE(g_nSessionToken, 7);
        QCOMPARE(g_nMayDesign, 1);
        // The SQLVERSION item ends up as the kind of database; the file database in
        // administratorLogsIn gives 0 instead.
        QCOMPARE(g_process.DbKind, 1);
        QCOMPARE(g_strGroupName, QStringLiteral("销售部"));
        QCOMPARE(frame.NavigateName(), QStringLiteral("主面板"));
        QCOMPARE(frame.LastLoginTime(), before);
        // The same reply object is used again with a single item, now with a time that can be
        // read.
        reply.TotalsXml = QStringLiteral(
            "<Contents><ITEM KEY=\"LASTTIME\">2026-03-04 05:06:07</ITEM></Contents>");
        ApplyLoginReply(reply, &frame);
        QCOMPARE(frame.LastLoginTime(), QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7)));
    }

    // The main road: the navigation view's first update logs the administrator in with the
    // default password, its start message shows the module tree, and a click opens a node.
    void mainRoad()
    {
        QDir().mkpath(home->file(QStringLiteral("Res")));
        const QString source = qEnvironmentVariable("LUMO_SOURCE_DIR");
        // The result of the copy is not checked here; a missing picture shows up in the
        // BackgroundLoaded comparison.
        QFile::copy(source + QStringLiteral("/res/files/background.jpg"),
                    home->file(QStringLiteral("Res/background.jpg")));
        CDbConnection db;
        QVERIFY(db.Open(kSqlite));
        // Adds module 2 below the module 1 from init, with a right that forbids deleting, so that
        // the opened window has a flag to report.
        QVERIFY(db.Execute(QStringLiteral(
            "insert into model(ID,ParentID,NodeName,NodeType) values(2,1,'订单',2)")));
        QVERIFY(db.Execute(QStringLiteral(
            "insert into UserFuction(GroupName,GroupLevel,ID,ParentID,NodeName,NodeType,NodeShow,"
            "ReadOnly,NoAdd,Nodelete) values('管理员部门','00',2,1,'订单',2,1,0,0,1)")));
        // Closed before the login opens the same database file.
        db.Close();

        ScriptedPrompt prompt;
        CMainFrame frame;
        startupTextTargets().mainWindow = &frame;
        CLumoView view(&frame);
        view.resize(1000, 700);
        // Two functions are queued in the order in which the dialogs appear: first the login
        // window, later the window of the clicked module.
        prompt.dialogs.enqueue([&](QObject *dialog) {
            if (!waitReady(dialog))
                return 0;
            password(dialog)->setText(QStringLiteral("619"));
            button(dialog, "1")->click();
            return static_cast<QDialog *>(dialog)->result();
        });
        QList<int> opened;
        prompt.dialogs.enqueue([&](QObject *dialog) {
            // Notes the module and its right as the opened window received them; returning 0
            // closes it without a further step.
            opened << dialog->property("moduleId").toInt() << dialog->property("noDelete").toInt();
            return 0;
        });
        // The login runs inside this call, so the first queued function has already been used when
        // it returns.
        QVERIFY(view.OnInitialUpdate());
        QCOMPARE(view.BackgroundLoaded, 1);
        QCOMPARE(g_hMainWnd.data(), static_cast<QObject *>(&frame));
        QVERIFY(view.NodeButtons.isEmpty()); // the tree waits for the start message
        // The macro turns the event loop while it waits, which is what lets the posted start
        // message arrive and build the tree.
        QTRY_COMPARE_WITH_TIMEOUT(view.NodeButtons.size(), 3, 30000);
        CStaticBtn *order = view.FindNodeButton(2);
        QVERIFY(order);
        // The click on the parent node has to bring its child into view before the child can be
        // clicked.
        QTest::mouseClick(view.FindNodeButton(1), Qt::LeftButton);
        QVERIFY(!order->isHidden());
        QTest::mouseClick(order, Qt::LeftButton);
        // Module 2 with noDelete 1, as in the rights row inserted above.
        QCOMPARE(opened, (QList<int>{2, 1}));
    }

    // The window can go while its workers still run: it waits for them, answering their calls,
    // and they leave it alone.
    void closingWhileWorkersRun()
    {
        ScriptedPrompt prompt;
        CMainFrame frame;
        startupTextTargets().mainWindow = &frame;
        for (int i = 0; i < 5; ++i) {
            auto login = std::make_unique<CLogin>(&frame);
            login->OnInitDialog();
            // Called directly to start the workers at once instead of waiting for the timer.
            login->OnTimer(CLogin::LOGIN_START_TIMER);
            QVERIFY(login->WorkersRunning());
            // Waits of 0, 3, 6, 9 and 12 ms let the window go at different stages of the workers'
            // progress.
            QTest::qWait(i * 3);
            // The destructor has to wait for the workers; if it returned earlier, they could still
            // reach for a window that no longer exists.
            login.reset();
        }
        QVERIFY(prompt.boxes.isEmpty());
    }

    // Cancelling the login in the navigation view's first update ends the start before the main
    // window shows.
    void cancelEndsBeforeMainWindow()
    {
        ScriptedPrompt prompt;
        CMainFrame frame;
        startupTextTargets().mainWindow = &frame;
        CLumoView view(&frame);
        prompt.dialogs.enqueue([&](QObject *dialog) {
            // The result is ignored on purpose, since the login is cancelled whether or not the
            // workers finish in time.
            waitReady(dialog);
            button(dialog, "2")->click();
            return static_cast<QDialog *>(dialog)->result();
        });
        // False tells the caller to end the start; the frame must not have been shown by then.
        QVERIFY(!view.OnInitialUpdate());
        QVERIFY(!frame.isVisible());
        QCOMPARE(g_nSessionToken, -1);
    }

    // Network setting: the first request fails, the server settings open titled with the failure
    // text, and the repeated request goes to the server entered there; then the login.
    void networkRetryUsesEnteredServer()
    {
        // The server gets a folder of its own, apart from the client's home, so that data seen by
        // the client can only have come over the network.
        QTemporaryDir serverHome;
        const QString serverDb =
            QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=srv.dvi");
        QString output;
        QVERIFY2(ServerProcess::init(serverDb, serverHome.path(), &output),
                 qPrintable(QStringLiteral("lumo-server --init failed: ") + output));
        {
            // An absolute path is needed here, because a relative name would be looked up in the
            // client's program folder. The block ends the connection before the server starts on
            // the same file.
            CDbConnection db;
            QVERIFY(db.Open(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=")
                            + serverHome.path() + QStringLiteral("/srv.dvi")));
            QVERIFY(db.Execute(QStringLiteral(
                "insert into model(ID,ParentID,NodeName,NodeType) values(1,0,'网络销售',0)")));
            QVERIFY(db.Execute(QStringLiteral(
                "insert into model(ID,ParentID,NodeName,NodeType) values(2,1,'网络订单',2)")));
            // The right is read-only 1 for module 2, the value checked at the end through the
            // opened window.
            QVERIFY(db.Execute(QStringLiteral(
                "insert into UserFuction(GroupName,GroupLevel,ID,ParentID,NodeName,NodeType,"
                "NodeShow,ReadOnly,NoAdd,Nodelete) values('管理员部门','00',2,1,'网络订单',2,1,1,0,0)")));
        }
        ServerProcess server;
        QVERIFY2(server.start(serverDb, serverHome.path()),
                 qPrintable(QStringLiteral("lumo-server did not start: ") + server.failure()));

        QTcpServer closed; // a port nobody listens on
        // Listening briefly yields a port number that was free; once closed, a connection to it is
        // refused at once instead of timing out.
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        const int deadPort = closed.serverPort();
        closed.close();
        // init has set stand-alone mode, so network mode and the dead address are set only now,
        // before the login window is created.
        g_nNetSign = 1;
        g_strServer = QStringLiteral("127.0.0.1");
        g_strSecondServer.clear();
        g_nPort = deadPort;
        SetServerAddress(QString());

        ScriptedPrompt prompt;
        CMainFrame frame;
        startupTextTargets().mainWindow = &frame;
        CLogin login(&frame);
        QString title, status;
        // The login window opens first and takes this function. While it waits in waitReady, the
        // first request fails and the server settings open on top, taking the second function;
        // queued the other way round, each would get the wrong dialog.
        prompt.dialogs.enqueue([&](QObject *dialog) {
            if (!waitReady(dialog))
                return 0;
            status = dialog->findChild<QLabel *>(QStringLiteral("1067"))->text();
            password(dialog)->setText(QStringLiteral("619"));
            button(dialog, "1")->click();
            return static_cast<QDialog *>(dialog)->result();
        });
        prompt.dialogs.enqueue([&](QObject *dialog) {
            // The title is kept here because it carries the failure text, and the dialog is
            // finished before the checks run.
            title = static_cast<QWidget *>(dialog)->windowTitle();
            auto *serverBox = dialog->findChild<QLineEdit *>(QStringLiteral("1010"));
            auto *portBox = dialog->findChild<QLineEdit *>(QStringLiteral("1012"));
            serverBox->setText(QStringLiteral("127.0.0.1"));
            portBox->setText(QString::number(server.port()));
            // OK stores the entered server and port, and the repeated request then uses them.
            button(dialog, "1")->click();
            return static_cast<QDialog *>(dialog)->result();
        });
        const int result = login.DoModal();
        // Comes before the checks, because a failing QCOMPARE leaves the function and would skip
        // it.
        StopReconnecting();
        QCOMPARE(title, QStringLiteral("连接失败,请查看链接设置是否正确"));
        // The text read after the retry; over the network it differs from the stand-alone 数据连接成功.
        QCOMPARE(status, QStringLiteral("连接服务器成功"));
        // The entered port must reach both the running session and the settings file.
        QCOMPARE(g_nPort, int(server.port()));
        QCOMPARE(ReadSetting(kBaseSet, QStringLiteral("Port")), QString::number(server.port()));
        QCOMPARE(result, 1);
        QVERIFY(g_nSessionToken > 0);
        QCOMPARE(g_nMayDesign, 1);
        // The network login starts this timer on the frame, and the frame lives on the stack, so
        // the timer is stopped before the test ends.
        QVERIFY(KeepAliveTimer::IsActive(&frame));
        KeepAliveTimer::Kill(&frame);

        // The module tree comes from the server's database and opens with the server's rights.
        CLumoView view(&frame);
        view.resize(1000, 700);
        // Loads the tree directly; OnInitialUpdate would open the login window a second time.
        view.LoadModuleTree();
        QCOMPARE(view.NodeButtons.size(), 3);
        QCOMPARE(view.FindNodeButton(2)->text(), QStringLiteral("网络订单"));
        QList<int> opened;
        prompt.dialogs.enqueue([&](QObject *dialog) {
            // Reads readOnly here, where mainRoad reads noDelete, so both rights are followed into
            // an opened window.
            opened << dialog->property("moduleId").toInt() << dialog->property("readOnly").toInt();
            return 0;
        });
        QTest::mouseClick(view.FindNodeButton(1), Qt::LeftButton);
        QTest::mouseClick(view.FindNodeButton(2), Qt::LeftButton);
        QCOMPARE(opened, (QList<int>{2, 1}));
        KeepAliveTimer::Kill(&frame);
        g_nNetSign = 0;
    }
};

// Supplies a main with a QApplication, which the windows need. The moc include after it is
// required because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestLogin)
#include "tst_login.moc"
