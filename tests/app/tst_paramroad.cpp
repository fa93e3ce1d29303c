// What a user types reaches a button's statement and a window opened with parameters exactly as
// typed, stand-alone on SQLite: values that hold references, built-ins, "?", ";", "=", quotes and
// hostile SQL; and a window whose design was saved shows the saved design when its tab is opened
// again.
#include "app/ClientParts.h"
#include "shell/CClientApp.h"
#include "shell/CMainFrame.h"
#include "tests/app/ParamRoad.h"
#include "tests/common/ParamValueCases.h"
#include "tests/common/ScriptedPrompt.h"
#include "tests/common/TempHome.h"

#include <QTest>

namespace {

const QString kRoadDb = QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=sys.dvi");

} // namespace

class TestParamRoad : public QObject {
    Q_OBJECT
    TempHome home;
    CClientApp app;
    CMainFrame *frame = nullptr;
    std::unique_ptr<ScriptedPrompt> prompt;
    std::unique_ptr<paramroad::Road> road;

private slots:
    void initTestCase()
    {
        QVERIFY(clientroad::PrepareProgramFolder(home, QStringLiteral("sys.dvi"), kRoadDb));
        const QString seeded = clientroad::SeedDatabase(kRoadDb, paramroad::ParamSeed());
        QVERIFY2(seeded.isEmpty(), qPrintable(seeded));
        frame = clientroad::StartAsAdministrator(app, prompt);
        QVERIFY(frame);
        road = std::make_unique<paramroad::Road>(
            frame, *prompt, clientroad::JetConnection(home.file(QStringLiteral("sys.dvi"))));
        QVERIFY(road->OpenParamWindow());
        prompt->boxes.clear();
    }

    void buttonStatementKeepsTheValue_data() { addParamValueRows(); }
    void buttonStatementKeepsTheValue()
    {
        QFETCH(QString, value);
        QCOMPARE(road->RunStatement(value), QStringList{value + u'|' + value});
        QVERIFY2(prompt->boxes.isEmpty(), qPrintable(prompt->texts().join(u'|')));
    }

    void openedWindowShowsTheFocusRow_data() { addParamValueRows(); }
    void openedWindowShowsTheFocusRow()
    {
        QFETCH(QString, value);
        QCOMPARE(road->OpenDetail(value), QStringLiteral("A-004|") + value);
        QVERIFY2(prompt->boxes.isEmpty(), qPrintable(prompt->texts().join(u'|')));
    }

    // A button's statement names the grid and its columns in any case: each click stores the
    // focus row's values. A column the grid does not have stores nothing and is said.
    void buttonNamesGridColumnsInAnyCase()
    {
        const QString failure = road->GridColumnsInAnyCase();
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }

    // The design saved meanwhile (as the window designer saves it) shows when the tab is
    // opened again.
    void reopenedTabShowsTheSavedDesign()
    {
        const QString failure = road->ReopenAfterSavingTheDesign();
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }

    void cleanupTestCase()
    {
        road.reset();
        if (app.MainFrame()) {
            prompt->answers.enqueue(platform::IDYES);
            app.MainFrame()->close();
            app.ExitInstance();
        }
    }
};

QTEST_MAIN(TestParamRoad)
#include "tst_paramroad.moc"
