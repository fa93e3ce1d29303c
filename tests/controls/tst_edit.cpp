// The edit control: its validation table, the number key filter, shown values, the Enter-order
// chain of a real panel, the lookup on Enter and the reading of an ID card through the reader
// library (a stand-in library built by the tests).
#include "controls/CEditCh.h"
#include "controls/LookupRequest.h"
#include "panel/CSheetFormView.h"
#include "tests/common/DesignBuilder.h"
#include "tests/common/ScriptedPrompt.h"
#include "tests/common/TempHome.h"
#include "tests/panel/PanelFixture.h"
#include "foundation/ProcessFacts.h"

#include <QLibrary>
#include <QTest>

namespace {

// The window an edit sits in: records the commands it receives and can lend a lookup window.
class RecordingWindow : public QWidget {
public:
    // Holds copies of the strings, because the MessageArgs they come from is usually a local of
    // the sender and gone by the time a test looks.
    struct Command {
        bool routed; // WM_SENDTOWND rather than WM_DATACHANGE
        int code;
        QString target;
        QString param;
        QString value;
    };
    QList<Command> commands;
    // Not owned. While it is null, a window asked with MT_ASSIST_INPUT hands back a null Sender.
    QObject *lookup = nullptr;

    // Ordinary Qt events go on to QWidget. Window messages other than the two command messages are
    // swallowed unrecorded with their result untouched; the two command messages are recorded and
    // answered with 1.
    bool event(QEvent *e) override
    {
        platform::WindowMessage *m = platform::asWindowMessage(e);
        if (!m)
            return QWidget::event(e);
        // A command may come with lParam 0, so each use of args below checks for null and such a
        // command is recorded with empty strings.
        auto *args = reinterpret_cast<MessageArgs *>(m->lParam);
        const bool routed = m->message() == WM_SENDTOWND;
        if (!routed && m->message() != WM_DATACHANGE)
            return true;
        commands.append({routed, int(m->wParam), args ? args->Target : QString(),
                         args ? args->Param : QString(), args ? args->Value : QString()});
        // Only a direct request gets the lookup window, not a routed one. The reply goes through
        // the sender's own MessageArgs, after the command has been recorded.
        if (args && !routed && int(m->wParam) == MT_ASSIST_INPUT)
            args->Sender = lookup;
        m->result = 1;
        return true;
    }
    // Keeps the order of arrival and mixes direct and routed commands; a test that cares about the
    // difference checks routed itself.
    QList<Command> withCode(int code) const
    {
        QList<Command> out;
        for (const Command &c : commands)
            if (c.code == code)
                out.append(c);
        return out;
    }
};

// The QObject base lets it be lent through RecordingWindow::lookup, while LookupHost supplies the
// two calls it records. It answers nothing, so a lookup started here never delivers a choice.
class LookupDouble : public QObject, public LookupHost {
public:
    QWidget *owner = nullptr;
    QList<LookupRequest> started;
    void SetOwnerControl(QWidget *control) override { owner = control; }
    void StartLookup(const LookupRequest &request) override { started.append(request); }
};

// Value travels both ways: it goes in as the command's input and comes back as whatever the edit
// wrote there, or unchanged if the edit wrote nothing. The numeric result of SendMessage is
// dropped, so tests that need it call SendMessage directly.
QString ask(CEditCh &edit, int code, const QString &value = QString())
{
    MessageArgs args;
    args.Value = value;
    SendMessage(&edit, WM_DATACHANGE, WPARAM(code), LPARAM(&args));
    return args.Value;
}

// A message list that sends MT_SET_TEXT with the edit's own value to a control named Echo.
QString echoList()
{
    // No control named Echo has to exist: RecordingWindow records the command whatever its target,
    // and the tests count the runs of the list there.
    return design::BehaviourList(
        {{{{"ACCEPT", "Echo"}, {"SENDCON", "0"}, {"MESSAGETYPE", "15"}, {"MESSAGEPAR", "x"}}, ""}});
}

} // namespace

class TestEdit : public QObject {
    Q_OBJECT

    std::unique_ptr<ScriptedPrompt> prompt;

private slots:
    // Runs before every test function and every data row, so each starts with an empty list of
    // message boxes. The precision is process-wide state, and shownValues() relies on the 2 when
    // it expects "2.5" to become "2.50".
    void init()
    {
        g_process.SoftPrecision = 2;
        prompt = std::make_unique<ScriptedPrompt>();
    }
    // Without this, init() would construct the next prompt while the previous one was still alive,
    // since the assignment destroys the old object last.
    void cleanup() { prompt.reset(); }

    void validation_data()
    {
        QTest::addColumn<int>("allowEmpty");
        QTest::addColumn<int>("range");
        QTest::addColumn<int>("dataType");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("message");
        QTest::newRow("free") << 1 << 0 << 1 << "" << "1" << "";
        QTest::newRow("required empty") << 0 << 0 << 0 << "" << "0" << "金额不能为空";
        QTest::newRow("required filled") << 0 << 0 << 0 << "a" << "1" << "";
        // A range demands a value: empty text is refused here although allowEmpty is 1. The row
        // "free" passes with the same text because its range is 0.
        QTest::newRow("range empty") << 1 << 1 << 1 << "" << "0" << "金额不能为空";
        QTest::newRow(">0 with 0") << 1 << 1 << 1 << "0" << "0" << "金额不能小于等于0";
        QTest::newRow(">0 with 3") << 1 << 1 << 1 << "3" << "1" << "";
        QTest::newRow(">=0 with -1") << 1 << 2 << 1 << "-1" << "0" << "金额不能小于0";
        QTest::newRow(">=0 with 0") << 1 << 2 << 1 << "0" << "1" << "";
        // The text is judged as a number, so "0.00" counts as zero.
        QTest::newRow("<>0 with 0") << 1 << 3 << 1 << "0.00" << "0" << "金额不能为0";
        QTest::newRow("<0 with 2") << 1 << 4 << 1 << "2" << "0" << "金额不能大于0";
        QTest::newRow("<=0 with 0") << 1 << 5 << 1 << "0" << "0" << "金额不能大于等于0";
        QTest::newRow("<=0 with -2") << 1 << 5 << 1 << "-2" << "1" << "";
        // With dataType 0 the range is not looked at: "0" passes under range 1, which refuses it
        // for dataType 1 above.
        QTest::newRow("text kind ignores range") << 1 << 1 << 0 << "0" << "1" << "";
    }
    void validation()
    {
        QFETCH(int, allowEmpty);
        QFETCH(int, range);
        QFETCH(int, dataType);
        QFETCH(QString, text);
        QFETCH(QString, answer);
        QFETCH(QString, message);
        // Declared before the edit so that it is destroyed after it. The edit is created as a
        // child of this window, and a parent destroyed first would try to delete an object that
        // lives on the stack.
        QWidget window;
        CEditCh edit;
        edit.m_strName = QStringLiteral("金额");
        edit.m_nAllowEmpty = allowEmpty;
        edit.m_nRange = range;
        edit.m_nDataType = dataType;
        QVERIFY(edit.CreateCtrl(QRect(0, 0, 80, 20), &window));
        edit.setText(text);
        QCOMPARE(ask(edit, MT_VALIDATE), answer);
        // An empty message column also demands that no box appeared. Otherwise exactly one box is
        // expected, which makes the later call of first() valid.
        if (message.isEmpty()) {
            QVERIFY(prompt->boxes.isEmpty());
        } else {
            QCOMPARE(prompt->texts(), QStringList{message});
            QCOMPARE(prompt->boxes.first().caption, QStringLiteral("警告"));
        }
    }

    // The filter works key by key and does not check the number as a whole: from "a1b.2-x9" it
    // drops a, b and x and leaves "1.2-9", which is no valid number.
    void numberKeyFilter()
    {
        QWidget window;
        CEditCh number;
        number.m_nDataType = 1;
        QVERIFY(number.CreateCtrl(QRect(0, 0, 80, 20), &window));
        QTest::keyClicks(&number, QStringLiteral("a1b.2-x9"));
        QCOMPARE(number.text(), QStringLiteral("1.2-9"));
        // Backspace is not a number character either, yet it must get through or typed digits
        // could not be corrected.
        QTest::keyClick(&number, Qt::Key_Backspace);
        QCOMPARE(number.text(), QStringLiteral("1.2-"));
        CEditCh text;
        QVERIFY(text.CreateCtrl(QRect(0, 0, 80, 20), &window));
        QTest::keyClicks(&text, QStringLiteral("a1b"));
        QCOMPARE(text.text(), QStringLiteral("a1b"));
        // Three typed keys leave 1, so this is a flag and not a count of changes.
        QCOMPARE(text.m_nModified, 1);
    }

    void shownValues_data()
    {
        QTest::addColumn<int>("dataType");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("shown");
        QTest::newRow("number decimal") << 1 << "2.5" << "2.50";
        // The precision applies only to values with a decimal part: "7" stays "7" and does not
        // become "7.00".
        QTest::newRow("number whole") << 1 << "7" << "7";
        QTest::newRow("text decimal") << 0 << "2.5" << "2.5";
        QTest::newRow("empty shows default") << 0 << "" << "默认";
    }
    void shownValues()
    {
        QFETCH(int, dataType);
        QFETCH(QString, value);
        QFETCH(QString, shown);
        QWidget window;
        CEditCh edit;
        edit.m_nDataType = dataType;
        edit.m_strDefault = QStringLiteral("默认");
        QVERIFY(edit.CreateCtrl(QRect(0, 0, 80, 20), &window));
        // The default is already in the box after CreateCtrl, so m_strDefault has to be set before
        // that call.
        QCOMPARE(edit.text(), QStringLiteral("默认"));
        ask(edit, MT_SET_VALUE, value);
        QCOMPARE(ask(edit, MT_GET_VALUE), shown);
        // A value set by command does not count as modified, unlike typed text. This matters for
        // MT_CHECK, which starts a lookup only in a modified edit.
        QCOMPARE(edit.m_nModified, 0);
    }

    void textCommandsRunMessageList()
    {
        RecordingWindow window;
        CEditCh edit;
        edit.m_strMessages = echoList();
        QVERIFY(edit.CreateCtrl(QRect(0, 0, 80, 20), &window));
        ask(edit, MT_SET_TEXT, QStringLiteral("ab"));
        ask(edit, MT_APPEND_TEXT, QStringLiteral("c"));
        QCOMPARE(edit.text(), QStringLiteral("abc"));
        MessageArgs args;
        QCOMPARE(int(SendMessage(&edit, WM_DATACHANGE, MT_BACKSPACE, LPARAM(&args))), 1);
        QCOMPARE(edit.text(), QStringLiteral("ab"));
        // One run of the list for each change: the set, the append and the backspace.
        QCOMPARE(window.withCode(MT_SET_TEXT).size(), 3);
        ask(edit, MT_SET_TEXT, QString());
        // Backspace in an empty edit answers 0 and does not run the list. The count goes from 3 to
        // 4 only through the set of the empty text just before it.
        QCOMPARE(int(SendMessage(&edit, WM_DATACHANGE, MT_BACKSPACE, LPARAM(&args))), 0);
        QCOMPARE(window.withCode(MT_SET_TEXT).size(), 4);
        // Unknown codes are not taken.
        QCOMPARE(int(SendMessage(&edit, WM_DATACHANGE, MT_CLICK, LPARAM(&args))), 0);
    }

    // The state is applied by CreateCtrl: 1 disables the edit, 2 makes it read-only and 3 hides
    // what is typed.
    void createStates()
    {
        QWidget window;
        CEditCh disabled, readOnly, password;
        disabled.m_nState = 1;
        readOnly.m_nState = 2;
        password.m_nState = 3;
        for (CEditCh *e : {&disabled, &readOnly, &password})
            QVERIFY(e->CreateCtrl(QRect(0, 0, 80, 20), &window));
        QVERIFY(!disabled.isEnabled());
        QVERIFY(readOnly.isReadOnly());
        QCOMPARE(password.echoMode(), QLineEdit::Password);
    }

    void enterMovesAlongEnterOrder()
    {
        DesignDatabase db;
        QVERIFY(db.isValid());
        MainWindowStandIn mainWindow;
        auto root = design::Window(QStringLiteral("W"), 400, 300);
        // The index is the number in the control's name and the value its place in the chain, so
        // the focus should go E0, E2, E1 and back to E0. The -1 keeps E3 out of the chain.
        const int orders[] = {0, 2, 1, -1};
        for (int i = 0; i < 4; ++i) {
            auto edit = design::Control(3, QStringLiteral("E%1").arg(i), QRect(10, 10 + 30 * i, 80, 20));
            edit->Int5 = orders[i];
            root->Children.push_back(std::move(edit));
        }
        QVERIFY(db.storeDesign(40, *root));
        CSheetFormView view;
        view.resize(400, 300);
        view.show();
        // hasFocus() is true only in an active window, so the focus checks below would fail
        // without this wait.
        QVERIFY(QTest::qWaitForWindowActive(&view));
        SheetRecord record;
        // Must equal the number the design was stored under, because the refresh builds the panel
        // from that design.
        record.moduleId = 40;
        SendMessage(&view, WM_REFRESHVIEW, 0, LPARAM(&record));
        // The panel creates the edits itself, so they are found by name. A missing name, or a
        // control of another class, gives null, which the check below catches before any edit is
        // used.
        auto edit = [&](int i) {
            for (const CtrlEntry &entry : view.Panel().AllControls)
                if (entry.name == QStringLiteral("E%1").arg(i))
                    return qobject_cast<CEditCh *>(entry.control.data());
            return static_cast<CEditCh *>(nullptr);
        };
        QVERIFY(edit(0) && edit(1) && edit(2) && edit(3));
        edit(0)->setFocus();
        QTRY_VERIFY_WITH_TIMEOUT(edit(0)->hasFocus(), 30000);
        QTest::keyClick(edit(0), Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(edit(2)->hasFocus(), 30000); // order 1
        QTest::keyClick(edit(2), Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(edit(1)->hasFocus(), 30000); // order 2
        // After the highest order the chain goes back to order 0.
        QTest::keyClick(edit(1), Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(edit(0)->hasFocus(), 30000);
        // An edit outside the chain keeps the focus.
        edit(3)->setFocus();
        QTRY_VERIFY_WITH_TIMEOUT(edit(3)->hasFocus(), 30000);
        QTest::keyClick(edit(3), Qt::Key_Return);
        // There is no change to wait for when the focus should stay, so pending events are handled
        // first; a queued focus move would then show in the check.
        QCoreApplication::processEvents();
        QVERIFY(edit(3)->hasFocus());
    }

    // The edit reaches the lookup by sending MT_ASSIST_INPUT to its window, which returns the
    // double in Sender. MT_CHECK answers "1" in both cases, so only the double and the recorded
    // commands tell a lookup from a move.
    void enterInModifiedEditStartsLookup()
    {
        RecordingWindow window;
        LookupDouble lookup;
        window.lookup = &lookup;
        CEditCh edit;
        edit.m_strName = QStringLiteral("Code");
        edit.m_nEnterOrder = 1;
        edit.m_strLookupSql = QStringLiteral("select * from Goods");
        edit.m_strDisplayFields = QStringLiteral("Name");
        QVERIFY(edit.CreateCtrl(QRect(0, 0, 80, 20), &window));
        // Typed rather than set, because typing is what marks the edit as modified.
        QTest::keyClicks(&edit, QStringLiteral("ab"));
        QCOMPARE(ask(edit, MT_CHECK), QStringLiteral("1"));
        QVERIFY(window.withCode(MT_CHECK).isEmpty());
        QCOMPARE(lookup.owner, &edit);
        QCOMPARE(lookup.started.size(), 1);
        QCOMPARE(lookup.started[0].Text, QStringLiteral("ab"));
        QCOMPARE(lookup.started[0].DisplayFields, QStringLiteral("Name"));
        // Not modified any more: Enter moves along the chain.
        QCOMPARE(ask(edit, MT_CHECK), QStringLiteral("1"));
        QCOMPARE(window.withCode(MT_CHECK).size(), 1);
        QCOMPARE(window.withCode(MT_CHECK)[0].value, QStringLiteral("1"));
    }

    void idCard()
    {
        TempHome home;
        QVERIFY(QDir().mkpath(home.file(QStringLiteral("Assist/PerSonCard"))));
        QVERIFY(QDir().mkpath(home.file(QStringLiteral("Temporary"))));
        g_process.ProgramDir = home.path();
        RecordingWindow window;
        CEditCh edit;
        edit.m_nReplaceMode = 2;
        // Pairs of card field and target control. They cover a text field, the photo, a field with
        // an empty target and a name the card does not supply.
        edit.m_strReplacements = QStringLiteral("姓名=Edit2;照片=Picture1;民族=;出生年月=Birth;未知=X");
        QVERIFY(edit.CreateCtrl(QRect(0, 0, 80, 20), &window));

        // No library.
        ask(edit, MT_ASSIST_INPUT);
        QCOMPARE(prompt->texts(), QStringList{QStringLiteral("加载驱动失败")});
        QVERIFY(window.commands.isEmpty());

        const QString installed = home.file(QStringLiteral("Assist/PerSonCard/cardapi3.so"));
        QVERIFY(QFile::copy(QStringLiteral(FAKE_CARDAPI), installed));
        // The test's own handle keeps the library loaded between commands, so its counters keep
        // adding up and are the same ones the edit's calls change.
        QLibrary fake(installed);
        QVERIFY(fake.load());
        auto counters = reinterpret_cast<void (*)(int *, int *)>(fake.resolve("FakeCardCounters"));
        QVERIFY(counters);
        int opened = 0, closed = 0;

        ask(edit, MT_ASSIST_INPUT);
        // The list was not cleared, so the single text is still the one from the first attempt:
        // this reading showed no box.
        QCOMPARE(prompt->texts(), QStringList{QStringLiteral("加载驱动失败")});
        const QString photo = home.path() + QStringLiteral("/Temporary/CardImage.bmp");
        const auto transfers = window.withCode(MT_FILE_TRANSFER);
        QCOMPARE(transfers.size(), 1);
        QVERIFY(transfers[0].routed);
        QCOMPARE(transfers[0].target, QStringLiteral("Picture1"));
        QCOMPARE(transfers[0].param, QStringLiteral("身份证照片.bmp"));
        QCOMPARE(transfers[0].value, photo);
        QVERIFY(QFile::exists(photo));
        const auto sets = window.withCode(MT_SET_VALUE);
        QCOMPARE(sets.size(), 1);
        // The photo is missing here because it went out as a file transfer. The field with an
        // empty target still yields an item with an empty KEY, and the unknown field yields none.
        QCOMPARE(sets[0].value,
                 QStringLiteral("<Contents><ITEM KEY=\"Edit2\">张三</ITEM><ITEM KEY=\"\">汉</ITEM>"
                                "<ITEM KEY=\"Birth\">1980-01-02</ITEM></Contents>"));
        counters(&opened, &closed);
        QCOMPARE(opened, 1);
        QCOMPARE(closed, 1);

        // Reader failures show the reader's text and change nothing.
        window.commands.clear();
        prompt->boxes.clear();
        qputenv("LUMO_FAKE_CARD", "open");
        ask(edit, MT_ASSIST_INPUT);
        qputenv("LUMO_FAKE_CARD", "read");
        ask(edit, MT_ASSIST_INPUT);
        qunsetenv("LUMO_FAKE_CARD");
        QCOMPARE(prompt->texts(), (QStringList{QStringLiteral("读卡器未连接"), QStringLiteral("请放卡")}));
        QVERIFY(window.commands.isEmpty());
        counters(&opened, &closed);
        // Both counters stood at 1. The failed open changes neither, and the failed reading adds
        // one to each.
        QCOMPARE(opened, 2);
        QCOMPARE(closed, 2); // the failed reading closes the reader, the failed open does not
        // Gives up the test's hold on the library, so that the different one copied to the same
        // path below can be loaded in its place.
        fake.unload();

        // A library without the reading functions: its own error text.
        prompt->boxes.clear();
        // QFile::copy does not overwrite an existing file, so the old library has to go first.
        QVERIFY(QFile::remove(installed));
        QVERIFY(QFile::copy(QStringLiteral(FAKE_CARDAPI_NOREAD), installed));
        ask(edit, MT_ASSIST_INPUT);
        QCOMPARE(prompt->texts(), QStringList{QStringLiteral("动态库内部错误")});
        QVERIFY(window.commands.isEmpty());
    }
};

QTEST_MAIN(TestEdit)
#include "tst_edit.moc"
