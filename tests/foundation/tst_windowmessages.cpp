/*
 * Guards the table of window messages that the program registers by name. One test fixes the names
 * and their order, the other checks that the numbers held in the message variables belong to those
 * names. The numbers must descend by one through the table, so the order of registration is part
 * of what is checked.
 */
#include "foundation/WindowMessages.h"

#include <QTest>

class TestWindowMessages : public QObject {
    Q_OBJECT
private slots:
    void namesInRegistrationOrder()
    {
        // Spelled out here instead of built from the table, so that a moved, renamed or dropped
        // entry shows up as a difference.
        const QStringList expected = {
            "WM_REFRESHTRANSPARENTWINDOW", "WM_ANIMATE", "WM_ISPRESSED", "WM_TEMPLATEEXIT",
            "WM_DATACHANGE", "WM_SENDTOWND", "WM_INSERTNODE", "WM_DELETENODE", "WM_COPYNODE",
            "WM_PASTENODE", "WM_GETPARENTNODETYPE", "WM_SQLTEXTCHANGE", "WM_BTNPRESSED",
            "WM_TRANSACTIONTIP", "WM_SETDEBUGMESSAGE", "WM_REFRESHPRINTWINDOW", "WM_CREATESHEET",
            "WM_REMOVESHEET", "WM_REFRESHVIEW", "WM_SOCKETRET", "WM_DEVELOPSIGN", "WM_INITDATA",
            "WM_DYNSENDMESSAGE", "WM_SETRANGE", "WM_SETPOS", "WM_NODESTROY", "WM_PRINTPROGRESS"};
        QCOMPARE(kRegisteredMessageCount, 27);
        QStringList names;
        for (const char *name : kRegisteredMessageNames)
            names.append(QLatin1String(name));
        QCOMPARE(names, expected);
    }

    void numbersMatchNamesAndOrder()
    {
        // The X macro turns the table into the list of variables, which puts ids and
        // kRegisteredMessageNames in the same order for the loop below.
        const UINT ids[] = {
#define X(name) name,
            LUMO_REGISTERED_MESSAGES(X)
#undef X
        };
        for (int i = 0; i < kRegisteredMessageCount; ++i) {
            const QString name = QLatin1String(kRegisteredMessageNames[i]);
            // 0xC000 to 0xFFFF is the range Windows reserves for messages registered by string.
            QVERIFY2(ids[i] >= 0xC000 && ids[i] <= 0xFFFF, qPrintable(name));
            // Registering the name again anywhere gives the same number.
            QCOMPARE(RegisterWindowMessage(name), ids[i]);
            QCOMPARE(RegisteredMessageName(ids[i]), name);
            // Registered one after the other in table order.
            if (i > 0)
                QCOMPARE(ids[i], ids[i - 1] - 1);
        }
    }
};

QTEST_GUILESS_MAIN(TestWindowMessages)
#include "tst_windowmessages.moc"
