// Routing of commands by name in a panel, hot keys, and reading and giving control values by
// name.
#include "panel/CMyLog.h"
#include "tests/panel/PanelFixture.h"

#include <QTest>

namespace {

// Records the commands the window's own dispatcher receives.
class WindowWatch : public QObject {
public:
    // Uses the probes' record type, so receivers() can treat both alike; the sender is left null.
    QList<ProbeControl::Received> received;
    bool eventFilter(QObject *, QEvent *e) override
    {
        // Events that are not window messages give a null pointer here and pass by unrecorded.
        platform::WindowMessage *m = platform::asWindowMessage(e);
        if (m && m->message() == WM_DATACHANGE) {
            // A command may come without arguments; it is then recorded with empty texts.
            auto *args = reinterpret_cast<MessageArgs *>(m->lParam);
            received.append({int(m->wParam), args ? args->Target : QString(),
                             args ? args->Param : QString(), args ? args->Value : QString(),
                             nullptr});
        }
        // Returning false lets the message go on to the panel. Returning true would swallow it,
        // and the window's own result, which ownNameAlone() checks, would be lost.
        return false;
    }
};

} // namespace

// Fills a panel with six probes whose names cover the awkward cases: a duplicate, a leading colon,
// a leading dash and the window's own name. Each test sends a command and reads from the probes
// and the watch who got it, and with which Target and Param.
class TestRouting : public QObject {
    Q_OBJECT

    std::unique_ptr<CMyLog> panel;
    WindowWatch watch;
    // Ctrl (first, answers 7), Ctrl (second, 8), ":X" (9), Panel (namesake of the window, 5),
    // Tab (3), "-X" (4).
    QList<ProbeControl *> probes;

    // Adds a probe that holds the given value and answers commands with the given result. The
    // panel becomes its parent and deletes it, so the pointers in probes are valid until
    // cleanup(). The same entry goes into both control lists, in the order of the calls, and
    // searches by name depend on that order.
    void add(const QString &name, const QString &value, LRESULT result)
    {
        auto *probe = new ProbeControl(value, result);
        probe->setParent(panel.get());
        probes.append(probe);
        const CtrlEntry entry{name, probe, QString()};
        panel->Panel().AllControls.append(entry);
        panel->Panel().ControlList.append(entry);
    }
    // Lists who received a code, the probes as letters by their position and the window last. A
    // receiver appears once per message, so a double delivery would show. The order is that of the
    // controls, not of time: "D", "window" does not say which was reached first.
    QStringList receivers(int code) const
    {
        QStringList out;
        const QStringList names{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"),
                                QStringLiteral("D"), QStringLiteral("E"), QStringLiteral("F")};
        for (int i = 0; i < probes.size(); ++i)
            for (const auto &r : probes[i]->received)
                if (r.code == code)
                    out << names[i];
        for (const auto &r : watch.received)
            if (r.code == code)
                out << QStringLiteral("window");
        return out;
    }

private slots:
    void init()
    {
        panel = std::make_unique<CMyLog>();
        panel->Panel().WindowName = QStringLiteral("Panel");
        // The filter must be on the panel itself, since commands routed to the window's own name
        // arrive there and not at a probe.
        panel->installEventFilter(&watch);
        watch.received.clear();
        probes.clear();
        add(QStringLiteral("Ctrl"), QStringLiteral("a"), 7);
        add(QStringLiteral("Ctrl"), QStringLiteral("b"), 8);
        add(QStringLiteral(":X"), QString(), 9);
        add(QStringLiteral("Panel"), QString(), 5);
        add(QStringLiteral("Tab"), QStringLiteral("t"), 3);
        add(QStringLiteral("-X"), QString(), 4);
    }
    void cleanup() { panel.reset(); }

    void route_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<int>("result");
        QTest::addColumn<int>("delivered");
        QTest::addColumn<QString>("targetAfter");
        QTest::addColumn<QString>("paramAfter");
        QTest::addColumn<QStringList>("reached");
        QTest::newRow("name") << "Ctrl" << 7 << 1 << "Ctrl" << "p0" << QStringList{"A"};
        // The text before the colon becomes Target and the text after it replaces the Param given
        // by the caller.
        QTest::newRow("container:name") << "Tab:Edit0" << 3 << 1 << "Tab" << "Edit0"
                                        << QStringList{"E"};
        // With the colon at index 0 there is no container name to split off, so the whole text is
        // the name and Param stays p0.
        QTest::newRow("colon at index 0") << ":X" << 9 << 1 << ":X" << "p0" << QStringList{"C"};
        QTest::newRow("unknown") << "Nobody" << 0 << 5 << "Nobody" << "p0" << QStringList{};
        // The split happens before the search, so Target and Param are changed even though nobody
        // is found.
        QTest::newRow("unknown:part") << "Nobody:Ctrl" << 0 << 5 << "Nobody" << "Ctrl"
                                      << QStringList{};
        // Both the control and the window get the command; the control's result 5 is the one
        // returned, and Delivered is 1 rather than 2.
        QTest::newRow("own name and namesake") << "Panel" << 5 << 1 << "Panel" << "p0"
                                               << QStringList{"D", "window"};
        // The part after the window's name is passed on as Param. It is not used for a second
        // search, so the control Ctrl receives nothing.
        QTest::newRow("own name:control") << "Panel:Ctrl" << 5 << 1 << "Panel" << "Ctrl"
                                          << QStringList{"D", "window"};
    }
    void route()
    {
        QFETCH(QString, target);
        QFETCH(int, result);
        QFETCH(int, delivered);
        QFETCH(QString, targetAfter);
        QFETCH(QString, paramAfter);
        QFETCH(QStringList, reached);
        MessageArgs args;
        args.Target = target;
        args.Param = QStringLiteral("p0");
        // A start value that no delivery in this table produces: if it is still 5 afterwards, the
        // routing left the field alone, as for unknown names.
        args.Delivered = 5;
        QCOMPARE(int(SendMessage(panel.get(), WM_SENDTOWND, MT_HELP, LPARAM(&args))), result);
        QCOMPARE(args.Delivered, delivered);
        QCOMPARE(args.Target, targetAfter);
        QCOMPARE(args.Param, paramAfter);
        QCOMPARE(receivers(MT_HELP), reached);
        // Checks that the receivers saw the Param after the split, not merely that the caller's
        // args were changed later.
        for (const ProbeControl *probe : std::as_const(probes))
            for (const auto &r : probe->received)
                QCOMPARE(r.param, paramAfter);
    }

    void ownNameAlone()
    {
        // Without a namesake the window's own result comes back: MT_GET_VALUE answers the value
        // of the control named in Target.
        panel->Panel().WindowName = QStringLiteral("Dlg0");
        MessageArgs args;
        args.Target = QStringLiteral("Dlg0");
        QCOMPARE(int(SendMessage(panel.get(), WM_SENDTOWND, MT_GET_VALUE, LPARAM(&args))), 1);
        QCOMPARE(args.Delivered, 1);
        QCOMPARE(receivers(MT_GET_VALUE), QStringList{"window"});
    }

    void deadControlIsSkipped()
    {
        // Deleting the probe also takes it out of the panel's children, but its entries stay in
        // the control lists. Routing must therefore notice that the control behind an entry is
        // gone. After takeFirst(), probes.first() is the second Ctrl.
        delete probes.takeFirst();
        MessageArgs args;
        args.Target = QStringLiteral("Ctrl");
        QCOMPARE(int(SendMessage(panel.get(), WM_SENDTOWND, MT_HELP, LPARAM(&args))), 0);
        QCOMPARE(args.Delivered, 0);
        // The search stopped at the first name match: the second Ctrl got nothing.
        QVERIFY(probes.first()->received.isEmpty());
    }

    void hotKeys()
    {
        PanelEngine &p = panel->Panel();
        // Two controls share one key to show that the first entry wins: Tab gets the click and
        // "-X" does not.
        p.HotKeyList.append({probes[4], 0x41});
        p.HotKeyList.append({probes[5], 0x41});
        // A key without an entry also returns 1, so the result does not tell whether a control was
        // clicked; the receivers do.
        QCOMPARE(int(p.OnHotKey(0x42)), 1);
        QVERIFY(receivers(MT_CLICK).isEmpty());
        QCOMPARE(int(p.OnHotKey(0x41)), 1);
        QCOMPARE(receivers(MT_CLICK), QStringList{"E"});
    }

    void getControlValue()
    {
        PanelEngine &p = panel->Panel();
        // Reading stops at the first control of that name, so "a" comes back and the second Ctrl
        // is not even asked.
        QCOMPARE(p.GetControlValue(QStringLiteral("Ctrl")), QStringLiteral("a"));
        QCOMPARE(probes[0]->received.last().param, QStringLiteral("Ctrl"));
        QVERIFY(probes[1]->received.isEmpty());
        // Reading splits at the colon as routing does: Tab is the control asked and NAME reaches
        // it as Param.
        QCOMPARE(p.GetControlValue(QStringLiteral("Tab:NAME")), QStringLiteral("t"));
        QCOMPARE(probes[4]->received.last().target, QStringLiteral("Tab"));
        QCOMPARE(probes[4]->received.last().param, QStringLiteral("NAME"));
        QCOMPARE(p.GetControlValue(QStringLiteral("Nobody")), QString());
    }

    void setControlValue()
    {
        PanelEngine &p = panel->Panel();
        // Setting splits at a dash instead: the part after it names the control and the part
        // before it travels as Target. Unlike reading, it reaches both controls named Ctrl.
        p.SetControlValue(QStringLiteral("word-Ctrl"), QStringLiteral("v"));
        QCOMPARE(receivers(MT_SET_VALUE), (QStringList{"A", "B"}));
        for (int i : {0, 1}) {
            const auto &r = probes[i]->received.last();
            QCOMPARE(r.target, QStringLiteral("word"));
            QCOMPARE(r.param, QStringLiteral("Ctrl"));
            QCOMPARE(r.value, QStringLiteral("v"));
            QCOMPARE(r.sender, panel.get());
        }
        // A dash at index 0 does not split, so the whole text is the control's name and is sent as
        // Target with an empty Param.
        p.SetControlValue(QStringLiteral("-X"), QStringLiteral("w"));
        QCOMPARE(probes[5]->received.last().target, QStringLiteral("-X"));
        QCOMPARE(probes[5]->received.last().param, QString());
        p.SetControlValue(QStringLiteral("Nobody"), QStringLiteral("x"));
        // Three in all: two from the first call and one from "-X". The unknown name added none.
        QCOMPARE(receivers(MT_SET_VALUE).size(), 3);
    }

    void valuesFromDocument()
    {
        MessageArgs args;
        args.Value = QStringLiteral("<Contents><ITEM KEY=\"Tab\">1</ITEM><ITEM KEY=\"Ctrl\">2</ITEM></Contents>");
        QCOMPARE(int(SendMessage(panel.get(), WM_DATACHANGE, MT_SET_VALUE, LPARAM(&args))), 1);
        QCOMPARE(probes[4]->m_value, QStringLiteral("1"));
        // The second Ctrl is the one checked, which shows that a value from a document also gets
        // past the first control of that name.
        QCOMPARE(probes[1]->m_value, QStringLiteral("2"));
        // Text that cannot be parsed is reported by the result 0, in contrast to the 1 above.
        args.Value = QStringLiteral("<broken");
        QCOMPARE(int(SendMessage(panel.get(), WM_DATACHANGE, MT_SET_VALUE, LPARAM(&args))), 0);
    }

    void unusedCodesAnswerZero_data()
    {
        QTest::addColumn<int>("code");
        // Each code becomes a row named after its number, so a failure tells which code answered.
        for (int code : {33, 52, 53, 54, 79, 82, 80})
            QTest::newRow(qPrintable(QString::number(code))) << code;
    }
    void unusedCodesAnswerZero()
    {
        QFETCH(int, code);
        // Real arguments are passed, so the zero does not come from a null pointer.
        MessageArgs args;
        QCOMPARE(int(SendMessage(panel.get(), WM_DATACHANGE, WPARAM(code), LPARAM(&args))), 0);
    }
};

QTEST_MAIN(TestRouting)
#include "tst_routing.moc"
