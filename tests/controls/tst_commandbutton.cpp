// The command button: pre-checks through the prompt, its synchronous statement with success and
// failure tips, its asynchronous statement, its parameter window, its message list (the first
// item not sent ends it), MT_CLICK and hot keys in a real panel; and the owner-drawn base.
#include "controls/COwnerButton.h"
#include "controls/CStaText.h"
#include "controls/CWBButton.h"
#include "controls/CEditCh.h"
#include "data/CADORecordset.h"
#include "foundation/QueryRequest.h"
#include "panel/CMyLog.h"
#include "panel/CSheetFormView.h"
#include "tests/common/DesignBuilder.h"
#include "tests/common/ScriptedPrompt.h"
#include "tests/panel/PanelFixture.h"

#include <QTest>

namespace {

// The panel a button sits in: answers value questions from a table and records the commands of
// message lists; a command listed in refuse answers 0.
class PanelDouble : public QWidget {
public:
    // One command as it arrived. Target and value are copied out of the sender's MessageArgs,
    // whose pointer is good only while the send lasts, whereas the tests read the list after the
    // click.
    struct Command {
        int code;
        QString target;
        QString value;
    };
    // What MT_GET_VALUE answers, keyed by control name. A name that is not in the map, such as
    // Nobody, leaves Delivered untouched, and that is how a test gets an unfilled parameter.
    QMap<QString, QString> values;
    QList<Command> commands;
    // Codes answered with 0. A refused command is still recorded, so it shows up in sent() even
    // though it ends the button's list.
    QList<int> refuse;

    // Takes only window messages and leaves every other event to QWidget. A window message other
    // than WM_SENDTOWND, or one without arguments, counts as handled but keeps the result it came
    // with.
    bool event(QEvent *e) override
    {
        platform::WindowMessage *m = platform::asWindowMessage(e);
        if (!m)
            return QWidget::event(e);
        // The cast is made before the message is known; the pointer is followed only after the
        // next check has made sure that this is WM_SENDTOWND and that it is not null.
        auto *args = reinterpret_cast<MessageArgs *>(m->lParam);
        if (m->message() != WM_SENDTOWND || !args)
            return true;
        const int code = int(m->wParam);
        // Questions are answered here and left out of the record, so sent() holds commands alone
        // and a lookup made while filling ?Name does not disturb the expected lists.
        if (code == MT_GET_VALUE) {
            if (values.contains(args->Target)) {
                args->Value = values[args->Target];
                args->Delivered = 1;
            }
            // An unknown name gets 1 as well: the result says that the question was taken,
            // Delivered says whether there was a value.
            m->result = 1;
            return true;
        }
        commands.append({code, args->Target, args->Value});
        m->result = refuse.contains(code) ? 0 : 1;
        return true;
    }
    // The record as code:target:value in sending order, for comparing in one go. MT_REFRESH to
    // Done with no text reads "9:Done:", the last part being empty.
    QStringList sent() const
    {
        QStringList out;
        for (const Command &c : commands)
            out << QStringLiteral("%1:%2:%3").arg(c.code).arg(c.target, c.value);
        return out;
    }
};

// One item of a button's message list. Condition 0 sends it whatever the statement did, 1 only
// after success, 2 only after failure. A ?Name in the text is replaced by the panel's value before
// sending.
design::ListItem message(const QString &accept, int condition, int type, const QString &text)
{
    return {{{"ACCEPT", accept}, {"SENDCON", QString::number(condition)},
             {"MESSAGETYPE", QString::number(type)}},
            text};
}

// One pre-check. Engine 1 runs the statement as SQL. Type 0 asks a yes/no question under the
// caption 提示, type 1 warns under 警告 and stops the click. NAME and TIME are fixed because the tests
// here do not vary them.
design::ListItem check(int engine, const QString &statement, int condition, int type,
                       const QString &contents)
{
    return {{{"NAME", "c"}, {"TIME", "9"}, {"ENGINE", QString::number(engine)},
             {"TIPCONDITION", QString::number(condition)}, {"TIPTYPE", QString::number(type)},
             {"TIPCONTENTS", contents}},
            statement};
}

} // namespace

// Most tests put one button into a PanelDouble, call RunClick() and compare three traces: the
// boxes in prompt, the commands in panel and the rows of T. Only clickAndHotKeyInPanel loads the
// button from a stored design into a real sheet view; the last two tests need no panel at all.
class TestCommandButton : public QObject {
    Q_OBJECT

    std::unique_ptr<DesignDatabase> db;
    std::unique_ptr<MainWindowStandIn> mainWindow;
    std::unique_ptr<ScriptedPrompt> prompt;
    std::unique_ptr<PanelDouble> panel;

    // A button with a name and a single unconditional item, so "9:Done:" in the record shows that
    // a click got as far as its list. Tests set the other fields before create(). The statement
    // and the list may also change between clicks: the next RunClick() uses the new text.
    CWBButton *button()
    {
        auto *b = new CWBButton;
        b->m_strName = QStringLiteral("B1");
        b->m_strMessages = design::BehaviourList({message("Done", 0, MT_REFRESH, "")});
        return b;
    }
    bool create(CWBButton *b)
    {
        return b->CreateCtrl(QRect(0, 0, 80, 24), panel.get());
    }
    QStringList names()
    {
        QStringList out;
        CADORecordset rs(&db->db());
        // The marker text keeps a failed query apart from an empty table, which several tests
        // expect and which would otherwise look the same.
        if (!rs.OpenQuery(QStringLiteral("select Name from T order by ID")))
            return {QStringLiteral("query failed")};
        while (!rs.IsEOF()) {
            QString name;
            rs.GetFieldString(QStringLiteral("Name"), name);
            out << name;
            rs.MoveNext();
        }
        return out;
    }

private slots:
    // Runs before every test function and again for each of its data rows, so no row sees the
    // boxes, commands or records of another. When a check in here fails, Qt Test skips the
    // function.
    void init()
    {
        db = std::make_unique<DesignDatabase>();
        QVERIFY(db->isValid());
        QVERIFY(db->execute(QStringLiteral(
            "create table T(ID integer primary key autoincrement, Name varchar(50), Qty integer)")));
        mainWindow = std::make_unique<MainWindowStandIn>();
        prompt = std::make_unique<ScriptedPrompt>();
        panel = std::make_unique<PanelDouble>();
        // The apostrophe is deliberate: put into a statement as it stands, it would end the SQL
        // literal early. A stored O'Brien therefore shows that the value was quoted on its way in.
        panel->values[QStringLiteral("Name")] = QStringLiteral("O'Brien");
        // The shell's one-page queries go out through the request path, as the program sets up.
        SetQueryRequestHandler([](const QString &sql, int pageSize, QueryReply *out) {
            CSendData request;
            request.Command = REQ_QUERY;
            request.Sql = sql;
            request.PageSize = pageSize;
            CGetData reply;
            // False means that no reply came, and out is left alone. A reply that did come is
            // passed on with its Status as it is, for the caller to judge.
            if (!SendRequest(reply, request))
                return false;
            out->Status = reply.Status;
            out->DataXml = reply.DataXml;
            out->RecordCount = reply.RecordCount;
            return true;
        });
    }
    // The handler goes first, so no query can start through it during the teardown. The rest goes
    // in the reverse order of init(): the panel with its button before the prompt, the main window
    // and the database.
    void cleanup()
    {
        SetQueryRequestHandler(nullptr);
        panel.reset();
        prompt.reset();
        mainWindow.reset();
        db.reset();
    }

    // Without a statement there is nothing to report, so the list is sent and no tip is shown.
    void noCommandOnlySendsList()
    {
        CWBButton *b = button();
        QVERIFY(create(b));
        b->RunClick();
        QCOMPARE(panel->sent(), QStringList{QStringLiteral("9:Done:")});
        QVERIFY(prompt->boxes.isEmpty());
        // Neither command nor list: nothing at all.
        panel->commands.clear();
        b->m_strMessages.clear();
        b->RunClick();
        QVERIFY(panel->commands.isEmpty());
    }

    void synchronousStatement_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("tip");
        QTest::addColumn<QStringList>("sent");
        QTest::addColumn<QStringList>("rows");
        // ?Name is filled in twice here, in the statement and in the message text, and both must
        // end up as the plain O'Brien, without any quoting left in it.
        QTest::newRow("success") << "insert into T(Name) values(?Name)" << "执行成功"
                                 << QStringList{"9:Ok:O'Brien"} << QStringList{"O'Brien"};
        // The list walked after a failure: Always (0) is sent, Failed (2) is sent, Ok (1) does not
        // apply and ends the walk. Never (2) would apply, but is not reached.
        QTest::newRow("failure") << "insert into Missing(Name) values(?Name)" << "执行失败"
                                 << QStringList{"9:Always:", "9:Failed:"} << QStringList{};
    }
    void synchronousStatement()
    {
        QFETCH(QString, sql);
        QFETCH(QString, tip);
        QFETCH(QStringList, sent);
        QFETCH(QStringList, rows);
        CWBButton *b = button();
        b->m_strSql = sql;
        b->m_strSuccessTip = QStringLiteral("执行成功");
        b->m_strFailureTip = QStringLiteral("执行失败");
        // The two tips differ, so the expected tip also tells which list this row needs.
        const bool success = tip == QStringLiteral("执行成功");
        // The success list sends its first item only after success; after a failure the first
        // item is not sent and nothing else is.
        b->m_strMessages = success
            ? design::BehaviourList({message("Ok", 1, MT_REFRESH, "?Name")})
            : design::BehaviourList({message("Always", 0, MT_REFRESH, ""),
                                     message("Failed", 2, MT_REFRESH, ""),
                                     message("Ok", 1, MT_REFRESH, ""),
                                     message("Never", 2, MT_REFRESH, "")});
        QVERIFY(create(b));
        b->RunClick();
        QCOMPARE(prompt->texts().last(), tip);
        QCOMPARE(prompt->boxes.last().caption, QStringLiteral("提示"));
        QCOMPARE(panel->sent(), sent);
        QCOMPARE(names(), rows);
    }

    // A click without a statement does not count as a failure: item A, with condition 2, is held
    // back. B has condition 0 and would be sent if the walk went on past A.
    void firstUnsentItemEndsList()
    {
        CWBButton *b = button();
        b->m_strMessages = design::BehaviourList({message("A", 2, MT_REFRESH, ""),
                                                  message("B", 0, MT_REFRESH, "")});
        QVERIFY(create(b));
        b->RunClick();
        QVERIFY(panel->commands.isEmpty());
        // A result of 0 from the panel ends the list as well.
        b->m_strMessages = design::BehaviourList({message("A", 0, MT_SAVE, ""),
                                                  message("B", 0, MT_REFRESH, "")});
        // A is recorded before the panel answers 0, hence "3:A:" in the expected list; B after it
        // is missing because of that answer.
        panel->refuse << MT_SAVE;
        b->RunClick();
        QCOMPARE(panel->sent(), QStringList{QStringLiteral("3:A:")});
        // A list that is no document does nothing.
        panel->commands.clear();
        b->m_strMessages = QStringLiteral("<Contents><ITEM");
        b->RunClick();
        QVERIFY(panel->commands.isEmpty());
    }

    void asynchronousStatement_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<bool>("async");
        QTest::newRow("是") << "是" << true;
        QTest::newRow("any text") << "1" << true;
        QTest::newRow("否") << "否" << false;
        QTest::newRow("empty") << "" << false;
    }
    void asynchronousStatement()
    {
        QFETCH(QString, setting);
        QFETCH(bool, async);
        CWBButton *b = button();
        b->m_strSql = QStringLiteral("insert into T(Name) values('x')");
        b->m_strSuccessTip = QStringLiteral("执行成功");
        b->m_strAsync = setting;
        QVERIFY(create(b));
        b->RunClick();
        // The asynchronous rows finish only while the event loop runs, which QTRY_COMPARE keeps
        // going until the list has been sent. The list comes after the statement, so the table can
        // be read straight afterwards.
        QTRY_COMPARE(panel->sent(), QStringList{QStringLiteral("9:Done:")});
        QCOMPARE(names(), QStringList{QStringLiteral("x")});
        // No tip for an asynchronous command.
        QCOMPARE(prompt->boxes.isEmpty(), async);
    }

    // A failing asynchronous command is told as a failure: its statements leave nothing, the
    // reason shows once, and its message list takes the failure road.
    void asynchronousFailure()
    {
        CWBButton *b = button();
        // The first statement is sound on its own, so an empty table afterwards shows that the two
        // stand or fall together.
        b->m_strSql = QStringLiteral("insert into T(Name) values('first'); insert into Missing(Name) values('x')");
        b->m_strAsync = QStringLiteral("是");
        b->m_strMessages = design::BehaviourList({message("Failed", 2, MT_REFRESH, ""),
                                                  message("Ok", 1, MT_REFRESH, "")});
        QVERIFY(create(b));
        b->RunClick();
        QTRY_COMPARE(panel->sent(), QStringList{QStringLiteral("9:Failed:")});
        QCOMPARE(names(), QStringList{});
        QCOMPARE(prompt->texts().size(), 1);
        // Only the fixed heading and the name of the table are checked, as the rest of the reason
        // is worded by the database driver.
        QVERIFY2(prompt->texts().first().startsWith(QStringLiteral("请求数据失败:\r\n")),
                 qPrintable(prompt->texts().first()));
        QVERIFY2(prompt->texts().first().contains(QLatin1String("Missing")), qPrintable(prompt->texts().first()));
    }

    // T holds one row before the click, so a click that runs leaves two and a stopped one leaves
    // one. Only a yes to the question lets it run; the warning stops it although it is answered
    // with OK.
    void preChecks_data()
    {
        QTest::addColumn<int>("tipType");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("runs");
        QTest::newRow("question yes") << 0 << int(platform::IDYES) << true;
        QTest::newRow("question no") << 0 << int(platform::IDNO) << false;
        QTest::newRow("warning") << 1 << int(platform::IDOK) << false;
    }
    void preChecks()
    {
        QFETCH(int, tipType);
        QFETCH(int, answer);
        QFETCH(bool, runs);
        CWBButton *b = button();
        b->m_strSql = QStringLiteral("insert into T(Name) values(?Name)");
        // A SQL check: prompts when the table already holds rows.
        b->m_strPreChecks = design::BehaviourList(
            {check(0, "1 + 1", 1, 2, "不会显示"), check(1, "select count(*) from T", 1, tipType, "已有记录")});
        // This row makes count(*) 1, which sets off the second check. The first one, 1 + 1, must
        // pass without a box: 已有记录 has to be the first text shown.
        QVERIFY(db->execute(QStringLiteral("insert into T(Name) values('first')")));
        QVERIFY(create(b));
        // Queued before the click, because the box is opened and answered inside RunClick().
        prompt->answers.enqueue(answer);
        b->RunClick();
        QCOMPARE(prompt->texts().first(), QStringLiteral("已有记录"));
        QCOMPARE(prompt->boxes.first().caption, tipType == 0 ? QStringLiteral("提示") : QStringLiteral("警告"));
        QCOMPARE(names().size(), runs ? 2 : 1);
        // The button's only item has condition 0, so an empty record means that a stopped click
        // skips even the unconditional part of its list.
        QCOMPARE(panel->commands.isEmpty(), !runs);
    }

    // The panel has no value called Nobody. The click must end before the statement and before the
    // list, with the warning as its only trace.
    void unfilledParameterStops()
    {
        CWBButton *b = button();
        b->m_strSql = QStringLiteral("insert into T(Name) values(?Nobody)");
        QVERIFY(create(b));
        b->RunClick();
        QCOMPARE(prompt->texts(), QStringList{QStringLiteral("参数替换不全,命令执行退出")});
        QCOMPARE(prompt->boxes.first().caption, QStringLiteral("警告"));
        QVERIFY(panel->commands.isEmpty());
        QVERIFY(names().isEmpty());
    }

    // The window holds A above B. A statement that names them in this order is filled; one that
    // names B first ends with the warning about unfilled parameters and stores no row.
    void parameterWindow_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("in order") << "insert into T(Name,Qty) values(?A,?B)" << QStringList{"it's"};
        // B's element lies before A's: B stays unfilled.
        QTest::newRow("out of order") << "insert into T(Qty,Name) values(?B,?A)" << QStringList{};
    }
    void parameterWindow()
    {
        QFETCH(QString, sql);
        QFETCH(QStringList, rows);
        auto root = design::Window(QStringLiteral("P"), 300, 200, 3);
        root->Children.push_back(design::Control(3, QStringLiteral("A"), QRect(10, 10, 80, 20)));
        root->Children.push_back(design::Control(3, QStringLiteral("B"), QRect(10, 40, 80, 20)));
        // The number is the one after the dash in "P-50" below, which is how the button finds the
        // design of its parameter window.
        QVERIFY(db->storeDesign(50, *root));
        CSheetFormView host; // installs the parameter-window opener of panels
        CWBButton *b = button();
        b->m_strSql = sql;
        b->m_strParamWindow = QStringLiteral("P-50");
        QVERIFY(create(b));
        // Plays the user while the window is open: fills both edits, confirms, and hands back the
        // window's own result. SendMessage returns only after MT_OK has been handled, so result()
        // is already set when it is read.
        prompt->dialogs.enqueue([](QObject *d) {
            auto *w = static_cast<CMyLog *>(d);
            const QStringList values{QStringLiteral("it's"), QStringLiteral("5")};
            int i = 0;
            // Relies on the design above: its two controls are both edits, which makes the cast
            // valid, and there is one value for each. Another control in that window would need a
            // value here, and a cast of its own if it is not an edit.
            for (const CtrlEntry &entry : w->Panel().AllControls)
                static_cast<CEditCh *>(entry.control.data())->setText(values[i++]);
            MessageArgs args;
            SendMessage(w, WM_DATACHANGE, MT_OK, LPARAM(&args));
            return w->result();
        });
        b->RunClick();
        QCOMPARE(names(), rows);
        if (rows.isEmpty())
            QCOMPARE(prompt->texts(), QStringList{QStringLiteral("参数替换不全,命令执行退出")});
        // A window closed without OK ends the click.
        panel->commands.clear();
        prompt->dialogs.enqueue([](QObject *) { return 0; });
        b->RunClick();
        QVERIFY(panel->commands.isEmpty());
        // A command without parameters opens no window.
        b->m_strSql = QStringLiteral("delete from T");
        b->RunClick();
        QVERIFY(prompt->dialogs.isEmpty());
        QVERIFY(names().isEmpty());
    }

    // The double answers values only under WM_SENDTOWND, while the question reaches the button as
    // WM_DATACHANGE. The answer therefore shows that the button passes it on to its panel and
    // brings Value back in the same arguments.
    void getValueIsAnsweredByPanel()
    {
        CWBButton *b = button();
        QVERIFY(create(b));
        MessageArgs args;
        args.Target = QStringLiteral("Name");
        QCOMPARE(int(SendMessage(b, WM_DATACHANGE, MT_GET_VALUE, LPARAM(&args))), 1);
        QCOMPARE(args.Value, QStringLiteral("O'Brien"));
    }

    // Each press appends one x to E1, so the length of its text counts the clicks that ran,
    // whichever way they were made.
    void clickAndHotKeyInPanel()
    {
        auto root = design::Window(QStringLiteral("W"), 400, 300);
        root->Children.push_back(design::Control(3, QStringLiteral("E1"), QRect(10, 10, 80, 20)));
        auto b = design::Control(12, QStringLiteral("B1"), QRect(10, 40, 80, 24));
        b->Str2 = QStringLiteral("确定");
        // The hot key is stored as a plain character code; Str2 above is the caption and Str8
        // below the message list.
        b->Int8 = 'S';
        b->Str8 = design::BehaviourList({message("E1", 0, MT_APPEND_TEXT, "x")});
        root->Children.push_back(std::move(b));
        QVERIFY(db->storeDesign(60, *root));
        CSheetFormView view;
        view.resize(400, 300);
        view.show();
        // Keyboard focus is given only in an active window, and the hot key part below depends on
        // it.
        QVERIFY(QTest::qWaitForWindowActive(&view));
        SheetRecord record;
        record.moduleId = 60;
        SendMessage(&view, WM_REFRESHVIEW, 0, LPARAM(&record));
        CEditCh *edit = nullptr;
        CWBButton *button = nullptr;
        // The design holds one edit and one button, so the first of each type is the right one.
        for (const CtrlEntry &entry : view.Panel().AllControls) {
            if (!edit)
                edit = qobject_cast<CEditCh *>(entry.control.data());
            if (!button)
                button = qobject_cast<CWBButton *>(entry.control.data());
        }
        QVERIFY(edit && button);
        QCOMPARE(button->text(), QStringLiteral("确定"));
        QVERIFY(!button->IsFlat());

        // MT_CLICK through the panel's router: the click runs after the send has returned.
        MessageArgs args;
        args.Target = QStringLiteral("B1");
        QCOMPARE(int(SendMessage(&view, WM_SENDTOWND, MT_CLICK, LPARAM(&args))), 1);
        // Still empty right after the send, which proves that the click is deferred. The next
        // check lets the event loop run it.
        QCOMPARE(edit->text(), QString());
        QTRY_COMPARE(edit->text(), QStringLiteral("x"));

        // Its hot key presses it.
        edit->setFocus();
        QTRY_VERIFY(edit->hasFocus());
        // The key goes to the edit, not to the button. The text must become "xx" without an s in
        // it: the hot key is taken before the edit can insert the letter.
        QTest::keyClick(edit, Qt::Key_S);
        QTRY_COMPARE(edit->text(), QStringLiteral("xx"));
        // A mouse click presses it too.
        QTest::mouseClick(button, Qt::LeftButton);
        QTRY_COMPARE(edit->text(), QStringLiteral("xxx"));
    }

    // A user who clicks fast must not lose a click: the second press arrives as a double-click
    // event and has to count like an ordinary one.
    void doubleClickIsTwoClicks()
    {
        CWBButton *b = button();
        QVERIFY(create(b));
        panel->show();
        // The system's sequence of a double click: down, up, double click, up.
        const QPointF at(2, 2);
        // held is the state of the buttons after the event, as Qt defines it: left for a press or
        // double click, none for a release.
        const auto send = [&](QEvent::Type type, Qt::MouseButtons held) {
            QMouseEvent e(type, at, b->mapToGlobal(at), Qt::LeftButton, held, Qt::NoModifier);
            QCoreApplication::sendEvent(b, &e);
        };
        send(QEvent::MouseButtonPress, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, Qt::NoButton);
        send(QEvent::MouseButtonDblClick, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, Qt::NoButton);
        // Compared without waiting: a mouse click runs its list while the release is being
        // delivered, unlike MT_CLICK above.
        QCOMPARE(panel->sent(), (QStringList{"9:Done:", "9:Done:"}));
    }

    void captionFitsItsText()
    {
        QWidget parent;
        parent.resize(200, 100);
        CStaText caption(&parent);
        caption.setGeometry(20, 30, 60, 20);
        const QFontMetrics metrics(caption.font());
        QString text = QStringLiteral("文字");
        // The text is measured, not fixed, since glyph widths depend on the font of the machine.
        // It grows until it is wider than the caption's 60 pixels and is then cut back to at most
        // 120.
        while (metrics.horizontalAdvance(text) <= 60)
            text += QStringLiteral("文字");
        // Between one and two widths: two lines.
        while (metrics.horizontalAdvance(text) > 120)
            text.chop(1);
        // Guards the cutting loop: with very wide glyphs it could end at a text that fits on one
        // line, and the two-line check below would then mean nothing.
        QVERIFY(metrics.horizontalAdvance(text) > 60);
        caption.setText(text);
        parent.show();
        QVERIFY(QTest::qWaitForWindowExposed(&parent));
        QTRY_COMPARE(caption.height(), 2 * metrics.height());
        // The caption started at y 30 with a height of 20, so it has moved: it sits on the
        // parent's lower edge and grows upwards, keeping its width. The short text must shrink it
        // again with the same lower edge.
        QCOMPARE(caption.geometry().bottom(), parent.rect().bottom());
        QCOMPARE(caption.width(), 60);
        caption.setText(QStringLiteral("短"));
        QTRY_COMPARE(caption.height(), metrics.height());
        QCOMPARE(caption.geometry().bottom(), parent.rect().bottom());
    }

    void ownerButton()
    {
        QImage icon(4, 4, QImage::Format_ARGB32);
        icon.fill(qRgba(200, 100, 50, 255));
        icon.setPixel(0, 0, qRgba(0, 0, 0, 255));
        const QImage grey = COwnerButton::GreyIcon(icon);
        // 59.8 + 58.7 + 5.7 = 124.2, cut to 124 and used for all three channels with alpha
        // unchanged. The black corner pixel gives 0 and stays black.
        const int level = int(0.299 * 200 + 0.587 * 100 + 0.114 * 50);
        QCOMPARE(grey.pixel(1, 1), qRgba(level, level, level, 255));
        QCOMPARE(grey.pixel(0, 0), qRgba(0, 0, 0, 255));

        QWidget parent;
        COwnerButton b(&parent);
        QCOMPARE(b.SetIcon(icon, COwnerButton::kGreyIdleIcon), 0);
        QCOMPARE(b.ShownIcon(), grey); // idle: grey until hovered or pressed
        b.setDown(true);
        QCOMPARE(b.ShownIcon(), icon);
        b.setDown(false);
        // Setting the icon again without the flag also drops the grey idle picture made before;
        // otherwise the idle button would still show grey.
        QCOMPARE(b.SetIcon(icon), 0);
        QCOMPARE(b.ShownIcon(), icon); // only the active icon: every state
        // A null image is refused with 1, where the calls above return 0.
        QCOMPARE(b.SetIcon(QImage()), 1);

        // A standard (not flat) button never hovers: its caption keeps the caption colour.
        b.SetFlat(false);
        // The colour has red in its lowest byte, so 0x0000FF is pure red and is read back as
        // QColor(255, 0, 0).
        b.SetCaptionLogFont(CSerialFont().GetLogFont(), 0x0000FF);
        QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
        QCoreApplication::sendEvent(&b, &enter);
        QVERIFY(!b.IsHovered());
        QCOMPARE(b.ShownCaptionColour(), QColor(255, 0, 0));
        // The same enter event is sent again, so the flat setting is the only difference between
        // the two outcomes.
        b.SetFlat(true);
        QCoreApplication::sendEvent(&b, &enter);
        QVERIFY(b.IsHovered());
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(&b, &leave);
        QVERIFY(!b.IsHovered());
    }
};

QTEST_MAIN(TestCommandButton)
#include "tst_commandbutton.moc"
