// The system parameters dialog on a stand-alone system database: OK stores the system name in
// table System (a quote included) and the settings in system.ini, Email among them; a refused
// update and Cancel leave system.ini as it was.
#include "admin/CSystemParSet.h"
#include "admin/core/SystemDatabase.h"
#include "data/CADORecordset.h"
#include "data/CDataGateway.h"
#include "data/RequestPath.h"
#include "foundation/ProcessFacts.h"
#include "foundation/Session.h"
#include "foundation/Settings.h"
#include "tests/common/DesignRightSession.h"
#include "tests/common/ScriptedPrompt.h"
#include "tests/common/TempHome.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

// Works the dialog through the object names of its boxes and buttons, then compares the row in
// table System with the values in system.ini. The first two tests share one folder, database and
// gateway and depend on their order: the first leaves O'Neil 仓库 in both places, and the second
// checks that this name survives. The data-driven test at the end works on a folder and gateway of
// its own and must put the shared ones back.
class TestSystemParSet : public QObject {
    Q_OBJECT
    DesignRightSession administrator; // the administrator's session
    // Declared before gateway, so the gateway is destroyed first, while this object still exists.
    TempHome home;
    CDataGateway gateway;

    QString storedName()
    {
        CADORecordset rs(&gateway.DataService().Connection());
        if (!rs.OpenQuery(QStringLiteral("select MainWndCaption from System")) || rs.GetRecordCount() < 1)
            return QStringLiteral("<none>");
        return rs.GetFieldTextAt(0, 0, 0);
    }

    // The id has to be the object name of a QLineEdit in the dialog. The combo box 1002 is no such
    // box and is set by its index instead.
    static void type(CSystemParSet &dialog, const char *id, const QString &text)
    {
        dialog.findChild<QLineEdit *>(QString::fromLatin1(id))->setText(text);
    }

private slots:
    void initTestCase()
    {
        // Has to come before the connection is opened: the file is created by its full path, but
        // the connection string names it only as sys.dvi.
        g_process.ProgramDir = home.path();
        g_nNetSign = 0;
        QVERIFY(CreateAccessDatabase(home.file(QStringLiteral("sys.dvi"))));
        QVERIFY(gateway.UseConnection()->Open(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=sys.dvi")));
        // The dialog gets no gateway from the test, so its requests reach this database only
        // through this registration.
        SetRequestGateway(&gateway);
        // A new database already holds the name 新管理系统. A different name in the file lets the next
        // test tell which of the two the dialog shows.
        WriteSetting(kBaseSet, QStringLiteral("MainWndCaption"), QStringLiteral("旧系统"));
        WriteSetting(kBaseSet, QStringLiteral("AutoBackUp"), QStringLiteral("是"));
    }

    void okStoresNameAndSettings()
    {
        ScriptedPrompt prompt;
        CSystemParSet dialog;
        dialog.OnInitDialog();
        // 旧系统 can only come from system.ini, so a name in the file goes before the one in the
        // table.
        QCOMPARE(dialog.findChild<QLineEdit *>(QStringLiteral("1010"))->text(), QStringLiteral("旧系统"));
        QCOMPARE(dialog.findChild<QComboBox *>(QStringLiteral("1002"))->currentText(), QStringLiteral("是"));
        // The quote would end an SQL string literal early if the update did not escape it. The
        // comparison with storedName() below needs the whole name back.
        type(dialog, "1010", QStringLiteral("O'Neil 仓库"));
        type(dialog, "1017", QStringLiteral("desk@example.com"));
        type(dialog, "1013", QString());
        // Index 0 is 否, as the AutoBackUp check below shows, so this changes the 是 written in
        // initTestCase.
        dialog.findChild<QComboBox *>(QStringLiteral("1002"))->setCurrentIndex(0);
        // click() runs the connected handlers before it returns, so the result, the table and the
        // file can be checked at once.
        dialog.findChild<QPushButton *>(QStringLiteral("1"))->click();
        QVERIFY(prompt.boxes.isEmpty());
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(storedName(), QStringLiteral("O'Neil 仓库"));
        QCOMPARE(ReadSetting(kBaseSet, QStringLiteral("MainWndCaption")), QStringLiteral("O'Neil 仓库"));
        QCOMPARE(ReadSetting(kBaseSet, QStringLiteral("Email")), QStringLiteral("desk@example.com"));
        QCOMPARE(ReadSetting(kBaseSet, QStringLiteral("AutoBackUp")), QStringLiteral("否"));
        // QString() compares equal to an empty string, so this holds for a key stored empty and
        // for one that is absent.
        QCOMPARE(ReadSetting(kBaseSet, QStringLiteral("UserLeft")), QString());
    }

    void refusedUpdateAndCancelWriteNothing()
    {
        // With the table renamed the connection stays open and only the update of System fails.
        // The name is put back below because the Cancel half reads the table again.
        QVERIFY(gateway.UseConnection()->Execute(QStringLiteral("alter table System rename to SystemAway")));
        ScriptedPrompt prompt;
        {
            CSystemParSet dialog;
            dialog.OnInitDialog();
            type(dialog, "1010", QStringLiteral("新名字"));
            type(dialog, "1012", QStringLiteral("版权"));
            dialog.findChild<QPushButton *>(QStringLiteral("1"))->click();
            // Only the last box is compared, so a box shown earlier for the failed statement
            // itself would not matter.
            QCOMPARE(prompt.boxes.last().text, QStringLiteral("更新服务器数据失败"));
            QCOMPARE(prompt.boxes.last().caption, QStringLiteral("警告"));
            // Rejected is also the result a QDialog starts with, so this shows that OK did not
            // accept the dialog, not that the dialog was closed.
            QCOMPARE(dialog.result(), int(QDialog::Rejected));
        }
        QCOMPARE(ReadSetting(kBaseSet, QStringLiteral("MainWndCaption")), QStringLiteral("O'Neil 仓库"));
        QCOMPARE(ReadSetting(kBaseSet, QStringLiteral("CopyRight")), QString());
        QVERIFY(gateway.UseConnection()->Execute(QStringLiteral("alter table SystemAway rename to System")));

        CSystemParSet dialog;
        dialog.OnInitDialog();
        type(dialog, "1010", QStringLiteral("取消的名字"));
        dialog.findChild<QPushButton *>(QStringLiteral("2"))->click();
        QCOMPARE(ReadSetting(kBaseSet, QStringLiteral("MainWndCaption")), QStringLiteral("O'Neil 仓库"));
        QCOMPARE(storedName(), QStringLiteral("O'Neil 仓库"));
    }

    // On a fresh folder (no settings file) and on the folder the build lays out, changing only
    // the precision keeps every other value: the system name comes from the database when the
    // file has none, so OK never blanks it in the file or in table System.
    void changingOneBoxKeepsTheOthers_data()
    {
        QTest::addColumn<QString>("settingsFile"); // copied into the folder; empty: none
        QTest::addColumn<QString>("name");         // the system name shown and kept
        QTest::newRow("no settings file") << QString() << QStringLiteral("新管理系统");
        QTest::newRow("shipped settings file")
            << qEnvironmentVariable("LUMO_SOURCE_DIR") + QStringLiteral("/res/system.ini")
            << QStringLiteral("新管理系统");
    }
    // Takes a snapshot of the boxes, changes 1022 alone, presses OK and compares a second dialog,
    // filled anew from storage, with the snapshot plus that one change.
    void changingOneBoxKeepsTheOthers()
    {
        QFETCH(QString, settingsFile);
        QFETCH(QString, name);
        TempHome fresh;
        CDataGateway freshGateway;
        g_process.ProgramDir = fresh.path();
        QVERIFY(CreateAccessDatabase(fresh.file(QStringLiteral("sys.dvi"))));
        QVERIFY(freshGateway.DataService().Connection().Open(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=sys.dvi")));
        SetRequestGateway(&freshGateway);
        if (!settingsFile.isEmpty())
            QVERIFY(QFile::copy(settingsFile, fresh.file(QStringLiteral("system.ini"))));
        // Keyed by object name, so two snapshots compare equal whatever order the children are
        // found in. The combo box is added by hand because its choice is not read as a line edit
        // of the dialog.
        auto boxes = [](CSystemParSet &dialog) {
            QMap<QString, QString> values;
            for (QLineEdit *box : dialog.findChildren<QLineEdit *>())
                values.insert(box->objectName(), box->text());
            values.insert(QStringLiteral("1002"), dialog.findChild<QComboBox *>(QStringLiteral("1002"))->currentText());
            return values;
        };
        ScriptedPrompt prompt;
        QMap<QString, QString> before;
        {
            CSystemParSet dialog;
            dialog.OnInitDialog();
            // Taken before the edit, so a value that OK loses or alters shows up as a difference
            // later.
            before = boxes(dialog);
            QCOMPARE(before.value(QStringLiteral("1010")), name);
            type(dialog, "1022", QStringLiteral("3"));
            dialog.findChild<QPushButton *>(QStringLiteral("1"))->click();
            QCOMPARE(dialog.result(), int(QDialog::Accepted));
        }
        CSystemParSet dialog;
        dialog.OnInitDialog();
        QMap<QString, QString> expected = before;
        expected.insert(QStringLiteral("1022"), QStringLiteral("3"));
        QCOMPARE(boxes(dialog), expected);
        QCOMPARE(ReadSetting(kBaseSet, QStringLiteral("MainWndCaption")), name);
        // storedName() reads the shared database, so the fresh one needs a recordset of its own.
        CADORecordset rs(&freshGateway.DataService().Connection());
        QVERIFY(rs.OpenQuery(QStringLiteral("select MainWndCaption from System")));
        QCOMPARE(rs.GetFieldTextAt(0, 0, 0), name);
        QVERIFY(prompt.boxes.isEmpty());
        // fresh and freshGateway end with this function. Without these two lines the request path
        // and the program folder would still refer to them afterwards.
        SetRequestGateway(&gateway);
        g_process.ProgramDir = home.path();
    }

    // The gateway is a member of this object, so it is unregistered before the object is
    // destroyed.
    void cleanupTestCase() { SetRequestGateway(nullptr); }
};

QTEST_MAIN(TestSystemParSet)
#include "tst_systemparset.moc"
