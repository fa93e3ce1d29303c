// The Word output of a window in the stand-alone setting, on SQLite: the templates are in the
// program folder; the written document is read back cell by cell. Empty values print empty, a
// nested grid downwards in a table fills its own rows under its master, expression names match
// in any case, and a statement that fails writes no document and tells the user why.
#include "app/ClientParts.h"
#include "foundation/MessageType.h"
#include "foundation/ProcessFacts.h"
#include "foundation/WindowMessages.h"
#include "panel/CSheetFormView.h"
#include "platform/Messages.h"
#include "shell/CClientApp.h"
#include "shell/CMainFrame.h"
#include "shell/CSplitterTabWnd.h"
#include "tests/app/ClientRoad.h"
#include "tests/app/WordRoad.h"
#include "tests/common/DesignBuilder.h"
#include "tests/common/DocxTables.h"
#include "tests/common/ScriptedPrompt.h"
#include "tests/common/TempHome.h"

#include <QDir>
#include <QTest>

namespace {

const QString kRoadDb = QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=sys.dvi");

} // namespace

class TestWordRoad : public QObject {
    Q_OBJECT
    TempHome home;
    CClientApp app;
    CMainFrame *frame = nullptr;
    std::unique_ptr<ScriptedPrompt> prompt;
    QString written;

    CSheetFormView *sheet() const { return qobject_cast<CSheetFormView *>(frame->TabbedClient()->SheetView()); }

    // Sends the window's Word output of a parameter document, as a button does.
    bool start(const QString &parameter)
    {
        written.clear();
        MessageArgs args;
        args.Target = QStringLiteral("单据");
        args.Value = parameter;
        return SendMessage(sheet(), WM_SENDTOWND, MT_EXPORT_WORD, LPARAM(&args)) != 0;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(clientroad::PrepareProgramFolder(home, QStringLiteral("sys.dvi"), kRoadDb));
        QStringList statements = wordroad::SeedStatements();
        statements << "insert into model(ID,ParentID,NodeName,NodeType,ShowType) values(2,0,'单据',2,0)";
        const QString seeded = clientroad::SeedDatabase(clientroad::JetConnection(home.file(QStringLiteral("sys.dvi"))),
                                                        {.statements = statements,
                                                         .granted = {2},
                                                         .designs = {{2, design::Window(QStringLiteral("单据"), 400, 200)}}});
        QVERIFY2(seeded.isEmpty(), qPrintable(seeded));
        QVERIFY(wordroad::WriteTemplates(home.path()));
        g_process.ProgramDir = home.path();
        frame = clientroad::StartAsAdministrator(app, prompt);
        QVERIFY2(frame, qPrintable(prompt->texts().join(u'|')));
        QCOMPARE(g_nNetSign, 0);
        frame->OnCommand(2);
        QTRY_VERIFY2_WITH_TIMEOUT(sheet() && sheet()->Panel().WindowName == QStringLiteral("单据"),
                                  qPrintable(prompt->texts().join(u'|') + u'/'
                                             + (sheet() ? sheet()->Panel().WindowName : QStringLiteral("no sheet"))),
                                  30000);
        sheet()->Panel().WordFileOpener = [this](const QString &path) {
            written = path;
            return true;
        };
    }

    void init() { prompt->boxes.clear(); }

    void documentTables_data() { wordroad::AddTableCases(); }
    void documentTables()
    {
        QFETCH(QString, parameter);
        QFETCH(QString, table);
        QVERIFY2(start(parameter), qPrintable(prompt->texts().join(u'|')));
        QTRY_VERIFY2_WITH_TIMEOUT(!written.isEmpty() || !prompt->boxes.isEmpty(), "no document", 30000);
        QVERIFY2(prompt->boxes.isEmpty(), qPrintable(prompt->texts().join(u'|')));
        QCOMPARE(DocxTableText(written), table);
    }

    void failedStatementSaysWhy_data() { wordroad::AddFailureCases(); }
    void failedStatementSaysWhy()
    {
        QFETCH(QString, parameter);
        const QStringList before = QDir(home.file(QStringLiteral("Temporary"))).entryList(QDir::Files);
        QVERIFY(start(parameter));
        wordroad::CheckFailureTold(*prompt, written, home.file(QStringLiteral("Temporary")), before);
    }

    // A 导出Word without its parameter (empty, or no document) says so in one box and writes
    // nothing.
    void missingParameterIsSaid_data()
    {
        QTest::addColumn<QString>("parameter");
        QTest::newRow("empty") << QString();
        QTest::newRow("no document") << QStringLiteral("模板.dot");
    }
    void missingParameterIsSaid()
    {
        QFETCH(QString, parameter);
        QVERIFY(!start(parameter));
        QCOMPARE(prompt->texts().size(), 1);
        QVERIFY2(prompt->texts().first().contains(QStringLiteral("导出Word的参数为空")), qPrintable(prompt->texts().first()));
        QVERIFY(written.isEmpty());
    }

    void cleanupTestCase()
    {
        prompt->answers.enqueue(platform::IDYES);
        frame->close();
        app.ExitInstance();
    }
};

QTEST_MAIN(TestWordRoad)
#include "tst_wordroad.moc"
