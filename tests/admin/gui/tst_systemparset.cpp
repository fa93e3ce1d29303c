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
#include "tests/common/ScriptedPrompt.h"
#include "tests/common/TempHome.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

class TestSystemParSet : public QObject {
    Q_OBJECT
    TempHome home;
    CDataGateway gateway;

    QString storedName()
    {
        CADORecordset rs(&gateway.DataService().Connection());
        if (!rs.OpenQuery(QStringLiteral("select MainWndCaption from System")) || rs.GetRecordCount() < 1)
            return QStringLiteral("<none>");
        return rs.GetFieldTextAt(0, 0, 0);
    }

    static void type(CSystemParSet &dialog, const char *id, const QString &text)
    {
        dialog.findChild<QLineEdit *>(QString::fromLatin1(id))->setText(text);
    }

private slots:
    void initTestCase()
    {
        g_process.ProgramDir = home.path();
        g_nNetSign = 0;
        QVERIFY(CreateAccessDatabase(home.file(QStringLiteral("sys.dvi"))));
        QVERIFY(gateway.UseConnection()->Open(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=sys.dvi")));
        SetRequestGateway(&gateway);
        WriteSetting(kBaseSet, QStringLiteral("MainWndCaption"), QStringLiteral("旧系统"));
        WriteSetting(kBaseSet, QStringLiteral("AutoBackUp"), QStringLiteral("是"));
    }

    void okStoresNameAndSettings()
    {
        ScriptedPrompt prompt;
        CSystemParSet dialog;
        dialog.OnInitDialog();
        QCOMPARE(dialog.findChild<QLineEdit *>(QStringLiteral("1010"))->text(), QStringLiteral("旧系统"));
        QCOMPARE(dialog.findChild<QComboBox *>(QStringLiteral("1002"))->currentText(), QStringLiteral("是"));
        type(dialog, "1010", QStringLiteral("O'Neil 仓库"));
        type(dialog, "1017", QStringLiteral("desk@example.com"));
        type(dialog, "1013", QString());
        dialog.findChild<QComboBox *>(QStringLiteral("1002"))->setCurrentIndex(0);
        dialog.findChild<QPushButton *>(QStringLiteral("1"))->click();
        QVERIFY(prompt.boxes.isEmpty());
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(storedName(), QStringLiteral("O'Neil 仓库"));
        QCOMPARE(ReadSetting(kBaseSet, QStringLiteral("MainWndCaption")), QStringLiteral("O'Neil 仓库"));
        QCOMPARE(ReadSetting(kBaseSet, QStringLiteral("Email")), QStringLiteral("desk@example.com"));
        QCOMPARE(ReadSetting(kBaseSet, QStringLiteral("AutoBackUp")), QStringLiteral("否"));
        QCOMPARE(ReadSetting(kBaseSet, QStringLiteral("UserLeft")), QString());
    }

    void refusedUpdateAndCancelWriteNothing()
    {
        QVERIFY(gateway.UseConnection()->Execute(QStringLiteral("alter table System rename to SystemAway")));
        ScriptedPrompt prompt;
        {
            CSystemParSet dialog;
            dialog.OnInitDialog();
            type(dialog, "1010", QStringLiteral("新名字"));
            type(dialog, "1012", QStringLiteral("版权"));
            dialog.findChild<QPushButton *>(QStringLiteral("1"))->click();
            QCOMPARE(prompt.boxes.last().text, QStringLiteral("更新服务器数据失败"));
            QCOMPARE(prompt.boxes.last().caption, QStringLiteral("警告"));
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

    void cleanupTestCase() { SetRequestGateway(nullptr); }
};

QTEST_MAIN(TestSystemParSet)
#include "tst_systemparset.moc"
