#pragma once
// What the client-road suites share: a program folder with the client's pictures and a new
// "Access" system database named in connect.udl, seeded with tables, rights and designs, and the
// administrator's login through the real login window; the client's navigation view, what a
// panel of the running client shows, and the documentation's pictures.
#include "admin/CSqlWindow.h"
#include "admin/LoginReply.h"
#include "admin/digest/CMd5Digest.h"
#include "admin/core/SystemDatabase.h"
#include "app/ClientParts.h"
#include "controls/CStaticCh.h"
#include "data/CADORecordset.h"
#include "data/CDbConnection.h"
#include "data/CDlgFile1.h"
#include "data/ConnectUdl.h"
#include "data/RequestCode.h"
#include "data/RequestPath.h"
#include "designer/CDlgFrame.h"
#include "designer/CDlgView.h"
#include "navigation/CLumoView.h"
#include "navigation/CStaticBtn.h"
#include "panel/PanelEngine.h"
#include "shell/CClientApp.h"
#include "shell/CMainFrame.h"
#include "shell/CMainProgressStatus.h"
#include "shell/CSplitterTabWnd.h"
#include "shell/ReplyWaitWindow.h"
#include "foundation/SafeLiteral.h"
#include "foundation/Session.h"
#include "foundation/Settings.h"
#include "tests/common/ScriptedPrompt.h"
#include "tests/common/TempHome.h"
#include "foundation/ProcessFacts.h"

#include <QAction>
#include <QApplication>
#include <QPainter>
#include <QMessageBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolBar>
#include <QTreeWidget>
#include <QTest>

#include <functional>
#include <memory>
#include <utility>

namespace clientroad {

// The client's Res pictures in home, which becomes the program folder.
inline bool CopyClientPictures(const TempHome &home)
{
    g_process.ProgramDir = home.path();
    const QString resources =
        qEnvironmentVariable("LUMO_SOURCE_DIR") + QStringLiteral("/res/files");
    if (!QDir(home.path()).mkpath(QStringLiteral("Res")))
        return false;
    for (const QString &name : {QStringLiteral("background.jpg"), QStringLiteral("MainIcon.ico")})
        if (!QFile::copy(resources + QLatin1Char('/') + name, home.file(QStringLiteral("Res/") + name)))
            return false;
    return true;
}

// The stand-alone setting on home: its Res pictures, the system database file (relative to home)
// and connect.udl naming it with the connection string.
inline bool PrepareProgramFolder(const TempHome &home, const QString &databaseFile,
                                 const QString &connection)
{
    g_nNetSign = 0;
    if (!CopyClientPictures(home) || !CreateAccessDatabase(home.file(databaseFile)))
        return false;
    WriteConnectUdl(connection);
    return true;
}

// The design of a model node, stored in its ShowObject.
inline bool StoreDesign(CDbConnection &db, int id, const CDlgFile1 &root)
{
    CADORecordset rs(&db);
    if (!rs.OpenQuery(QStringLiteral("select ID,ShowObject from model where ID=%1").arg(id))
        || rs.GetRecordCount() != 1)
        return false;
    rs.Edit();
    return rs.SetFieldObject(&root, QStringLiteral("ShowObject")) && rs.Update();
}

// Gives the administrators' department (管理员部门, level 00) the rights of model node id:
// shown, editable, adding and deleting; with the control settings document ctrlSet when given.
inline bool GrantAdministrators(CDbConnection &db, int id, const QString &ctrlSet = QString())
{
    const bool withControls = !ctrlSet.isEmpty();
    return db.Execute(
        QStringLiteral("insert into UserFuction(GroupName,GroupLevel,ID,ParentID,NodeName,NodeType,"
                       "NodeShow,ReadOnly,NoAdd,Nodelete%1) select '管理员部门','00',ID,ParentID,"
                       "NodeName,NodeType,1,0,0,0%2 from model where ID=%3")
            .arg(withControls ? QStringLiteral(",CtrlSet") : QString(),
                 withControls ? u',' + SqlStringLiteral(ctrlSet) : QString())
            .arg(id));
}

// The connection string of the system database file at path.
inline QString JetConnection(const QString &path)
{
    return QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + path;
}

// The client's settings for the network setting: it works through the server on this machine
// at port.
inline void UseLocalServer(quint16 port)
{
    WriteSetting(kBaseSet, QStringLiteral("NetSign"), QStringLiteral("1"));
    WriteSetting(kBaseSet, QStringLiteral("Server"), QStringLiteral("127.0.0.1"));
    WriteSetting(kBaseSet, QStringLiteral("Port"), QString::number(port));
}

// What a road puts in its new system database: statements run in order, the model nodes the
// administrators get the rights of (with the control settings ctrlSet when given), and the
// designs stored in their nodes.
struct Seed {
    QStringList statements = {};
    QList<int> granted = {};
    QString ctrlSet = {};
    QList<std::pair<int, std::shared_ptr<CDlgFile1>>> designs = {};
};

// Puts the seed in the system database at connection; empty when all went in, else the first
// step that failed, for the caller's failure message.
inline QString SeedDatabase(const QString &connection, const Seed &seed)
{
    CDbConnection db;
    if (!db.Open(connection))
        return QStringLiteral("cannot open ") + connection + QStringLiteral(": ") + db.GetLastError();
    for (const QString &sql : seed.statements)
        if (!db.Execute(sql))
            return sql + QStringLiteral(": ") + db.GetLastError();
    for (int id : seed.granted)
        if (!GrantAdministrators(db, id, seed.ctrlSet))
            return QStringLiteral("no rights on node %1: ").arg(id) + db.GetLastError();
    for (const auto &[id, root] : seed.designs)
        if (!StoreDesign(db, id, *root))
            return QStringLiteral("design of node %1 not stored: ").arg(id) + db.GetLastError();
    return QString();
}

// Queues the answer to the login window: 管理员 with the default password, once the window's
// workers have listed the users. *loginClass gets the class name of the window that asked.
inline void QueueAdministratorLogin(ScriptedPrompt &prompt, QString *loginClass = nullptr)
{
    prompt.dialogs.enqueue([loginClass](QObject *dialog) {
        if (loginClass)
            *loginClass = QString::fromLatin1(dialog->metaObject()->className());
        auto *ok = dialog->findChild<QPushButton *>(QStringLiteral("1"));
        auto *password = dialog->findChild<QLineEdit *>(QStringLiteral("1003"));
        if (!ok || !password || !QTest::qWaitFor([ok] { return ok->isEnabled(); }, 30000))
            return 0;
        password->setText(QStringLiteral("619"));
        ok->click();
        return static_cast<QDialog *>(dialog)->result();
    });
}

// Queues the answer to the login window: the user chosen by name with the password, once the
// window's workers have listed the users.
inline void QueueLogin(ScriptedPrompt &prompt, const QString &user, const QString &password)
{
    prompt.dialogs.enqueue([user, password](QObject *dialog) {
        auto *ok = dialog->findChild<QPushButton *>(QStringLiteral("1"));
        auto *users = dialog->findChild<QComboBox *>(QStringLiteral("1002"));
        auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("1003"));
        if (!ok || !users || !edit
            || !QTest::qWaitFor([ok, users] { return ok->isEnabled() && users->count() > 0; }, 30000))
            return 0;
        users->setEditText(user);
        edit->setText(password);
        ok->click();
        return static_cast<QDialog *>(dialog)->result();
    });
}

// Triggers the main toolbar's button of a command; false when the toolbar has none.
inline bool PressToolbarButton(CMainFrame *frame, int command)
{
    for (QAction *action : frame->ToolBar()->actions())
        if (action->data().toInt() == command) {
            action->trigger();
            return true;
        }
    return false;
}

// Opens "高级查询" from the toolbar and runs each statement in turn with "执行SQL"; the texts of
// the frame's progress strip after each. Empty when the window did not open.
inline QStringList RunInSqlWindow(CMainFrame *frame, ScriptedPrompt &prompt, const QStringList &statements)
{
    QStringList shown;
    prompt.dialogs.enqueue([&](QObject *object) {
        auto *window = qobject_cast<CSqlWindow *>(object);
        if (!window)
            return 0;
        auto *text = window->findChild<QPlainTextEdit *>(QStringLiteral("1010"));
        auto *run = window->findChild<QPushButton *>(QStringLiteral("1001"));
        for (const QString &sql : statements) {
            text->setPlainText(sql);
            run->click();
            shown << frame->ProgressStatus()->Text();
        }
        return 0;
    });
    if (!PressToolbarButton(frame, CMainFrame::ID_SQL_WINDOW))
        return {};
    return shown;
}

// What 高级查询 showed after one statement: the frame's status text, the statement's text, the
// rows listed and the time "执行SQL" took.
struct SqlRun {
    QString status;
    QString text;
    int rows = -1;
    qint64 elapsedMs = 0;
};

// Opens "高级查询" and runs the statement with "执行SQL". before (when given) runs with the window,
// its button and its text box just before the click (to arrange what happens while the request
// is under way). Input kept meanwhile would be taken once the click returns: it is taken before
// the run is read.
inline SqlRun RunSqlStatement(CMainFrame *frame, ScriptedPrompt &prompt, const QString &sql,
                              const std::function<void(QWidget *, QPushButton *, QPlainTextEdit *)> &before = {})
{
    SqlRun run;
    prompt.dialogs.enqueue([&](QObject *object) {
        auto *window = qobject_cast<CSqlWindow *>(object);
        if (!window)
            return 0;
        auto *text = window->findChild<QPlainTextEdit *>(QStringLiteral("1010"));
        auto *button = window->findChild<QPushButton *>(QStringLiteral("1001"));
        text->setPlainText(sql);
        if (before)
            before(window, button, text);
        QElapsedTimer timer;
        timer.start();
        button->click();
        run.elapsedMs = timer.elapsed();
        QCoreApplication::sendPostedEvents();
        run.status = frame->ProgressStatus()->Text();
        run.text = text->toPlainText();
        run.rows = window->findChild<QTreeWidget *>(QStringLiteral("1000"))->topLevelItemCount();
        return 0;
    });
    PressToolbarButton(frame, CMainFrame::ID_SQL_WINDOW);
    return run;
}

// A panel's control of that class by its designed name; null when there is none.
template <typename T>
T *PanelControl(PanelEngine &panel, const QString &name)
{
    for (const CtrlEntry &entry : panel.AllControls)
        if (entry.name == name)
            return qobject_cast<T *>(entry.control.data());
    return nullptr;
}

// The label's text in a panel, by the label's designed name; empty when there is no such label.
inline QString LabelText(PanelEngine &panel, const QString &name)
{
    for (const CtrlEntry &entry : panel.AllControls)
        if (entry.name == name)
            if (auto *label = qobject_cast<CStaticCh *>(entry.control.data()))
                return label->text();
    return QString();
}

// Starts the client on the prepared folder as the administrator: the program's parts installed,
// the login window answered, the main frame shown. Null when the program did not start.
inline CMainFrame *StartAsAdministrator(CClientApp &app, ScriptedPrompt &prompt,
                                        QString *loginClass = nullptr)
{
    InstallClientParts();
    QueueAdministratorLogin(prompt, loginClass);
    if (!app.InitInstance() || !app.MainFrame() || !QTest::qWaitForWindowExposed(app.MainFrame()))
        return nullptr;
    return app.MainFrame();
}

// The same with a new scripted prompt, kept in prompt for the suite's later answers.
inline CMainFrame *StartAsAdministrator(CClientApp &app, std::unique_ptr<ScriptedPrompt> &prompt,
                                        QString *loginClass = nullptr)
{
    prompt = std::make_unique<ScriptedPrompt>();
    return StartAsAdministrator(app, *prompt, loginClass);
}

// The running client's navigation view; null when the tabbed client shows none.
inline CLumoView *NavigationView(CMainFrame *frame)
{
    return qobject_cast<CLumoView *>(frame->TabbedClient()->NavigationView());
}

// The user logs in on the running client as the login window logs him in (the request, then the
// reply's session values and rights tree), and the navigation view loads the module tree again.
inline bool LogIn(CMainFrame *frame, const QString &user, const QString &password)
{
    const QString digest = CMd5Digest().HexDigest(password);
    if (g_nNetSign == 1) {
        CSendData logout;
        logout.Command = REQ_LOGOUT;
        CGetData done;
        SendRequest(done, logout);
    }
    SetStoredLogin(user, digest);
    CSendData login;
    login.Command = REQ_LOGIN;
    login.CtrlName = user;
    login.KeyValue = digest;
    CGetData reply;
    if (SendRequest(reply, login) != 1 || reply.Status != 1)
        return false;
    frame->RightsTree().clear();
    ApplyLoginReply(reply, frame);
    CLumoView *view = NavigationView(frame);
    if (!view)
        return false;
    SendMessage(view, WM_REFRESHVIEW);
    return true;
}

// The navigation view with a folder unfolded: waits (as long as QTRY_VERIFY does) until the
// view has the button of node shown, then clicks the button of node folder. Null when the view
// or either button is missing.
inline CLumoView *OpenFolderNode(CMainFrame *frame, int folder, int shown)
{
    CLumoView *view = NavigationView(frame);
    if (!view
        || !QTest::qWaitFor([view, shown] { return view->FindNodeButton(shown) != nullptr; }, 30000))
        return nullptr;
    CStaticBtn *button = view->FindNodeButton(folder);
    if (!button)
        return nullptr;
    QTest::mouseClick(button, Qt::LeftButton);
    return view;
}

// The window designer shown at the top level; null when none is.
inline CDlgFrame *ShownDesigner()
{
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (auto *designer = qobject_cast<CDlgFrame *>(widget); designer && designer->isVisible())
            return designer;
    return nullptr;
}

// "窗口设计" from the menu of a node's button in the navigation view: the designer, shown and
// exposed on the node's designed window. Null when the button is missing or stays hidden, or no
// designer opened on a window.
inline CDlgFrame *OpenWindowDesigner(CMainFrame *frame, ScriptedPrompt &prompt, int node)
{
    CLumoView *view = NavigationView(frame);
    CStaticBtn *button = view ? view->FindNodeButton(node) : nullptr;
    if (!button || !QTest::qWaitFor([button] { return button->isVisible(); }, 30000))
        return nullptr;
    prompt.menuChoices.enqueue(QStringLiteral("窗口设计"));
    QTest::mouseClick(button, Qt::RightButton);
    CDlgFrame *designer = ShownDesigner();
    if (!designer || !QTest::qWaitForWindowExposed(designer) || !designer->View()->DesignedWindow())
        return nullptr;
    return designer;
}

// Where the documentation's picture of that name goes: in LUMO_SCREENSHOT_DIR; empty when no
// pictures are asked for.
inline QString ScreenshotPath(const QString &name)
{
    const QString folder = qEnvironmentVariable("LUMO_SCREENSHOT_DIR");
    return folder.isEmpty() ? QString() : folder + u'/' + name;
}

// Saves the documentation's picture of widget, as docs/ names it, when pictures are asked for,
// after settleMs of painting; true when none is asked for or the picture was saved.
inline bool SaveScreenshot(QWidget *widget, const QString &name, int settleMs = 0)
{
    const QString target = ScreenshotPath(name);
    if (target.isEmpty())
        return true;
    if (settleMs > 0)
        QTest::qWait(settleMs);
    return widget->grab().save(target);
}

// The documentation's picture of the window beside a box of that caption and text (the box the
// program showed through its prompt, with the buttons it offered), as one picture; true when none
// is asked for.
inline bool SaveWindowWithBox(QWidget *window, const QString &caption, const QString &text, const QString &name,
                              QMessageBox::StandardButtons buttons = QMessageBox::Ok)
{
    if (ScreenshotPath(name).isEmpty())
        return true;
    window->show();
    if (!QTest::qWaitForWindowExposed(window))
        return false;
    QMessageBox box(QMessageBox::NoIcon, caption, text, buttons);
    box.show();
    if (!QTest::qWaitForWindowExposed(&box))
        return false;
    QTest::qWait(100);
    const QPixmap left = window->grab();
    const QPixmap right = box.grab();
    QImage picture(left.width() + right.width() + 20, qMax(left.height(), right.height()), QImage::Format_ARGB32);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    painter.drawPixmap(0, 0, left);
    painter.drawPixmap(left.width() + 20, (picture.height() - right.height()) / 2, right);
    painter.end();
    return picture.save(ScreenshotPath(name));
}

// The hidden module conversion's road: Ctrl held on the navigation view while the left button
// is released there for the twentieth time. The frame runs the command on the next turn of the
// event loop. False when there is no navigation view.
inline bool PressModuleConversion(CMainFrame *frame)
{
    CLumoView *view = NavigationView(frame);
    if (!view)
        return false;
    QTest::keyPress(view, Qt::Key_Control);
    for (int i = 0; i < 20; ++i)
        QTest::mouseClick(view, Qt::LeftButton, Qt::ControlModifier, QPoint(5, 5));
    QTest::keyRelease(view, Qt::Key_Control);
    return true;
}

// Queues the answer to the module conversion's confirmation: the listed names go to *listed, a
// picture of the dialog is taken first when picture is given, then "确定" converts every window.
inline void QueueConversionConfirmation(ScriptedPrompt &prompt, QStringList *listed,
                                        std::function<void(QWidget *)> picture = {})
{
    prompt.dialogs.enqueue([listed, picture](QObject *dialog) {
        auto *list = dialog->findChild<QListWidget *>(QStringLiteral("1000"));
        for (int i = 0; list && i < list->count(); ++i)
            *listed << list->item(i)->text();
        if (picture)
            picture(static_cast<QWidget *>(dialog));
        dialog->findChild<QPushButton *>(QStringLiteral("1"))->click();
        return static_cast<QDialog *>(dialog)->result();
    });
}

// The request path's waiting window while it is shown; null otherwise.
inline ReplyWaitWindow *ShownWaitWindow()
{
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (auto *window = qobject_cast<ReplyWaitWindow *>(widget); window && window->isVisible())
            return window;
    return nullptr;
}

} // namespace clientroad
