/*
 * Checks which commands of a stored message list reach the panel, and with what parameter.
 * RunMessageQueue is given a control whose parent is a FakePanel; the panel answers the value
 * requests and records the commands, and the main window collects the reports about conditions
 * that could not be filled. Most tests compare these records after the run. Others hook onCommand
 * to change a value, delete the control or stop the queue in the middle of a list, so they also
 * cover what one command does to the entries after it.
 */
#include "FakePanel.h"
#include "foundation/MessageQueue.h"
#include "foundation/Session.h"

#include <QTest>

namespace {

// One ITEM of a message list.
QString item(const QString &condition, const QString &attributes)
{
    // Both places are filled in one call, so a percent sign in the attributes is not read as a
    // place marker. The attributes go in unescaped and bring their own quotes.
    return QStringLiteral("<ITEM %1>%2</ITEM>").arg(attributes, condition.toHtmlEscaped());
}

QString list(const QStringList &items)
{
    return "<MESSAGE>" + items.join(QString()) + "</MESSAGE>";
}

} // namespace

class TestMessageQueue : public QObject {
    Q_OBJECT
private:
    FakeMainWindow *m_main = nullptr;

private slots:
    void init()
    {
        // A fresh window for each data row keeps the count of debug texts per row.
        m_main = new FakeMainWindow;
        g_hMainWnd = m_main;
    }
    void cleanup()
    {
        delete m_main;
        g_bDebugMessages = 0;
    }

    // Each list is run by a control of a panel whose controls are Edit1 = "ab", Pos = "5",
    // Zero = "0", Bad = "x'); bad()//", b = "1" and Why = "why?". The column "sent" lists the commands that
    // reached the panel as "type:target:value", joined by "|".
    void rows_data()
    {
        QTest::addColumn<QString>("messageList");
        QTest::addColumn<QString>("sent");
        QTest::addColumn<int>("debugTexts");
        QTest::newRow("always, parameter filled")
            << list({item("", "ACCEPT='Edit2' SENDCON='0' MESSAGETYPE='15' MESSAGEPAR='?Edit1'")})
            << "15:Edit2:ab" << 0;
        // A parameter that gets no answer is still sent, with its "?Nobody" as written. An
        // unanswered condition, in contrast, skips its row.
        QTest::newRow("always, parameter unanswered")
            << list({item("", "ACCEPT='Edit2' SENDCON='0' MESSAGETYPE='15' MESSAGEPAR='?Nobody'")})
            << "15:Edit2:?Nobody" << 0;
        // SENDCON 0 sends without a condition, 1 sends when it is true and 2 when it is false.
        // Here 2>1 is true, so the first row is skipped.
        QTest::newRow("first row's false-condition not met")
            << list({item("2>1", "ACCEPT='A' SENDCON='2' MESSAGETYPE='10'"),
                     item("", "ACCEPT='B' SENDCON='0' MESSAGETYPE='11'")})
            << "11:B:" << 0;
        QTest::newRow("true condition sends")
            << list({item("?Pos>0", "ACCEPT='A' SENDCON='1' MESSAGETYPE='12'")})
            << "12:A:" << 0;
        QTest::newRow("zero is false")
            << list({item("?Zero>0", "ACCEPT='A' SENDCON='1' MESSAGETYPE='12'"),
                     item("?Zero>0", "ACCEPT='B' SENDCON='2' MESSAGETYPE='13'")})
            << "13:B:" << 0;
        // A null result is not treated as false: the row with SENDCON 1 is sent and the one with 2
        // is not.
        QTest::newRow("empty result counts as true")
            << list({item("null", "ACCEPT='A' SENDCON='1' MESSAGETYPE='12'"),
                     item("null", "ACCEPT='B' SENDCON='2' MESSAGETYPE='13'")})
            << "12:A:" << 0;
        QTest::newRow("condition keeps a ? and is skipped, next row runs")
            << list({item("?a>0 && ?b>0", "ACCEPT='A' SENDCON='1' MESSAGETYPE='12'"),
                     item("", "ACCEPT='B' SENDCON='0' MESSAGETYPE='11'")})
            << "11:B:" << 1;
        // Only a "?" of the designer's condition stops a row: a value holding one is a value.
        QTest::newRow("value holding a question mark")
            << list({item("?Why.length==4", "ACCEPT='A' SENDCON='1' MESSAGETYPE='12'")}) << "12:A:" << 0;
        // Each "?" in a condition is taken as a parameter mark, so the script operator cannot be
        // used; the row is skipped and reported.
        QTest::newRow("conditional operator is skipped")
            << list({item("1 ? 1 : 0", "ACCEPT='A' SENDCON='1' MESSAGETYPE='12'")}) << "" << 1;
        // A failing script counts as neither true nor false, so SENDCON 2 does not send either. No
        // debug text is written.
        QTest::newRow("script error is not met, next row runs")
            << list({item("nosuch()", "ACCEPT='A' SENDCON='1' MESSAGETYPE='12'"),
                     item("nosuch()", "ACCEPT='A' SENDCON='2' MESSAGETYPE='13'"),
                     item("", "ACCEPT='B' SENDCON='0' MESSAGETYPE='11'")})
            << "11:B:" << 0;
        // The value is compared as one string, with or without quotes around the mark. Its
        // apostrophe does not end the literal: the first comparison is false, and the second,
        // against the full text, is true.
        QTest::newRow("control value cannot inject script")
            << list({item("'?Bad'=='x'", "ACCEPT='A' SENDCON='1' MESSAGETYPE='12'"),
                     item("?Bad=='x\\'); bad()//'", "ACCEPT='B' SENDCON='1' MESSAGETYPE='13'")})
            << "13:B:" << 0;
        QTest::newRow("other send conditions send nothing")
            << list({item("", "ACCEPT='A' SENDCON='3' MESSAGETYPE='12'"),
                     item("", "ACCEPT='A' SENDCON='-1' MESSAGETYPE='12'")})
            << "" << 0;
        // Missing attributes read as 0 or empty, and SENDCON 0 means always, so a command of type
        // 0 without a target goes out.
        QTest::newRow("row without attributes")
            << list({item("", "")}) << "0::" << 0;
        // For type 19 the apostrophe in the value is doubled, since the text is part of an SQL
        // filter. Type 15 in the next case gets the same value unchanged.
        QTest::newRow("filter parameter becomes an SQL literal")
            << list({item("", "ACCEPT='Grid0' SENDCON='0' MESSAGETYPE='19' "
                              "MESSAGEPAR=\"name like '?Bad%'\"")})
            << "19:Grid0:name like 'x''); bad()//%'" << 0;
        QTest::newRow("other parameters go as written")
            << list({item("", "ACCEPT='Edit2' SENDCON='0' MESSAGETYPE='15' MESSAGEPAR='?Bad'")})
            << "15:Edit2:x'); bad()//" << 0;
        QTest::newRow("window reference passed on")
            << list({item("", "ACCEPT='Win:Edit1' SENDCON='0' MESSAGETYPE='9'")})
            << "9:Win:Edit1:" << 0;
        QTest::newRow("empty list") << QString() << "" << 0;
        QTest::newRow("not xml") << "ITEM SENDCON=0" << "" << 0;
        // The item itself is complete, but the unclosed root makes the list unreadable, and
        // nothing is sent from it.
        QTest::newRow("broken xml sends nothing")
            << "<M>" + item("", "ACCEPT='A' SENDCON='0' MESSAGETYPE='10'") << "" << 0;
    }
    void rows()
    {
        QFETCH(QString, messageList);
        QFETCH(QString, sent);
        QFETCH(int, debugTexts);
        FakePanel panel;
        panel.values = {{"Edit1", "ab"}, {"Pos", "5"}, {"Zero", "0"},
                        {"Bad", "x'); bad()//"}, {"b", "1"}, {"Why", "why?"}};
        // The control must be declared after its parent: it is then destroyed first and leaves the
        // panel's child list, so the panel does not try to delete an object on the stack.
        QObject control(&panel);
        RunMessageQueue(messageList, &control);
        QStringList got;
        for (const FakePanel::Command &c : panel.commands)
            got.append(QStringLiteral("%1:%2:%3").arg(c.type).arg(c.target, c.value));
        QCOMPARE(got.join('|'), sent);
        QCOMPARE(m_main->debugTexts.size(), debugTexts);
    }

    // A command tells whether its parameter holds values filled in or is the stored text itself.
    void fromValues()
    {
        FakePanel panel;
        panel.values = {{"Edit1", "http://elsewhere/"}};
        QObject control(&panel);
        RunMessageQueue(list({item("", "ACCEPT='H' SENDCON='0' MESSAGETYPE='75' MESSAGEPAR='?Edit1'"),
                              item("", "ACCEPT='H' SENDCON='0' MESSAGETYPE='75' MESSAGEPAR='\\Pages\\a.htm'"),
                              item("", "ACCEPT='H' SENDCON='0' MESSAGETYPE='75' MESSAGEPAR='?Nobody'")}),
                        &control);
        QCOMPARE(panel.commands.size(), 3);
        QCOMPARE(panel.commands.at(0).value, QStringLiteral("http://elsewhere/"));
        QVERIFY(panel.commands.at(0).fromValues);
        QVERIFY(!panel.commands.at(1).fromValues);
        // "?Nobody" was not filled, so what is sent is still the stored text and the flag stays
        // false.
        QVERIFY(!panel.commands.at(2).fromValues);
    }

    void unfilledConditionReport()
    {
        FakePanel panel;
        panel.values = {{"b", "1"}};
        QObject control(&panel);
        RunMessageQueue(list({item("?a>0 && ?b>0", "ACCEPT='A' SENDCON='1' MESSAGETYPE='12'")}),
                        &control);
        QVERIFY(panel.commands.isEmpty());
        // Filling stopped at "a": "b" was never asked for.
        QCOMPARE(panel.asked, QStringList({"a"}));
        QCOMPARE(m_main->debugTexts,
                 QStringList({QStringLiteral("参数替换不全,请检查参数设置\r\n?a>0 && ?b>0")}));
    }

    void parametersAskedAfterEarlierCommands()
    {
        // A command changes a control; the next row's parameter sees the new value.
        FakePanel panel;
        panel.values = {{"Edit1", "old"}};
        // The panel acts on type 15 by storing the value, so the second row gets "new". Filling
        // all parameters before the first command would give "old".
        panel.onCommand = [&panel](const FakePanel::Command &c) {
            if (c.type == 15)
                panel.values[c.target] = c.value;
        };
        QObject control(&panel);
        RunMessageQueue(list({item("", "ACCEPT='Edit1' SENDCON='0' MESSAGETYPE='15' MESSAGEPAR='new'"),
                              item("", "ACCEPT='Edit2' SENDCON='0' MESSAGETYPE='14' MESSAGEPAR='?Edit1'")}),
                        &control);
        QCOMPARE(panel.commands.size(), 2);
        QCOMPARE(panel.commands.at(1).value, QStringLiteral("new"));
    }

    void commandThatDestroysTheControlEndsTheList()
    {
        FakePanel panel;
        // Allocated on the heap because the command handler deletes it while RunMessageQueue is
        // still working through the list. The queue must notice this after the first command and
        // not touch the control again.
        auto *control = new QObject(&panel);
        panel.onCommand = [control](const FakePanel::Command &c) {
            if (c.type == 45)
                delete control;
        };
        RunMessageQueue(list({item("", "ACCEPT='' SENDCON='0' MESSAGETYPE='45'"),
                              item("", "ACCEPT='A' SENDCON='0' MESSAGETYPE='10'")}),
                        control);
        QCOMPARE(panel.commands.size(), 1);
    }

    // The control stays alive (its deletion is deferred) while the window takes another panel:
    // the entries after the close reach nobody, whether the control or its container is marked.
    void commandThatEndsThePanelEndsTheList_data()
    {
        QTest::addColumn<bool>("markContainer");
        QTest::newRow("control marked") << false;
        QTest::newRow("container marked") << true;
    }
    void commandThatEndsThePanelEndsTheList()
    {
        QFETCH(bool, markContainer);
        FakePanel panel;
        QObject control(&panel);
        QObject *marked = markContainer ? static_cast<QObject *>(&panel) : &control;
        // Marking the container must also stop the queue of a control inside it, even though the
        // control itself is not marked.
        panel.onCommand = [marked](const FakePanel::Command &c) {
            if (c.type == 45)
                StopMessageQueues(marked);
        };
        RunMessageQueue(list({item("", "ACCEPT='' SENDCON='0' MESSAGETYPE='45'"),
                              item("", "ACCEPT='Edit1' SENDCON='0' MESSAGETYPE='15' MESSAGEPAR='x'")}),
                        &control);
        QCOMPARE(panel.commands.size(), 1);
        // A later list of the same control sends nothing at all.
        RunMessageQueue(list({item("", "ACCEPT='A' SENDCON='0' MESSAGETYPE='10'")}), &control);
        // The count is still 1 because the mark outlasts the list that was running when it was
        // set.
        QCOMPARE(panel.commands.size(), 1);
    }

    void nullControl()
    {
        // The entry would be sent if there were a control. The test has no comparison: it passes
        // when the call returns.
        RunMessageQueue(list({item("", "SENDCON='0'")}), nullptr);
    }
};

QTEST_GUILESS_MAIN(TestMessageQueue)
#include "tst_messagequeue.moc"
