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

    // A grid's delete answers the sum of the grid's rows by its statement with the window's value
    // as the page took it: not as a number by its look, a built-in or code.
    void gridDeleteSumsByTheValue_data() { paramroad::AddPricedRows_data(); }
    void gridDeleteSumsByTheValue()
    {
        QFETCH(QString, value);
        QFETCH(int, id);
        QFETCH(QString, sums);
        QCOMPARE(road->DeletePricedRow(value, id), sums);
        QVERIFY2(prompt->boxes.isEmpty(), qPrintable(prompt->texts().join(u'|')));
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

    // A row operation's message puts the row's value into the receiving grid's fuzzy query as
    // the value it is: a memo holding a quote finds its own order.
    void rowOperationFindsTheRowValue()
    {
        QCOMPARE(road->FindFromRow(3), QStringList{QStringLiteral("A-006")});
    }

    // A click on a row-operation icon runs the icon drawn under the pointer, from its first drawn
    // column to its last; a click in a gap between icons runs nothing.
    void rowOperationClickRunsTheIconUnderIt()
    {
        const QString failure = road->RowOperationClicks();
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }

    // A click on a row operation's tip goes to the icon under it, which runs.
    void clickOnARowOperationTipRunsIt()
    {
        const QString failure = road->ClickOnTheRowOperationTip();
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }

    // The same in the window opened from the navigation view as a modal pop-up.
    void clickOnARowOperationTipInAPopUpRunsIt()
    {
        const QString failure = road->ClickOnTheRowOperationTipInAPopUp();
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }

    // A button message gets each value once: a typed value naming another control stays as typed.
    void buttonMessageKeepsTheValue()
    {
        QCOMPARE(road->Say(QStringLiteral("a ?Kw"), QStringLiteral("k")), QStringLiteral("a ?Kw/k"));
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

    // A text typed into a lookup's search is searched for as typed: a built-in's name finds the
    // person of that name, not the user's name or level.
    void lookupSearchesForTheTypedText_data() { paramroad::AddBuiltInRows_data(); }
    void lookupSearchesForTheTypedText()
    {
        QFETCH(QString, typed);
        QFETCH(QString, code);
        QCOMPARE(road->LookUp(QStringLiteral("Who"), typed), QStringList{code});
        QVERIFY2(prompt->boxes.isEmpty(), qPrintable(prompt->texts().join(u'|')));
    }

    // An option list's parameter holding a built-in's name stays that text.
    void optionListKeepsTheValue_data() { paramroad::AddBuiltInRows_data(); }
    void optionListKeepsTheValue()
    {
        QFETCH(QString, typed);
        QFETCH(QString, code);
        QCOMPARE(road->PickOptions(typed), QStringList{code});
        QVERIFY2(prompt->boxes.isEmpty(), qPrintable(prompt->texts().join(u'|')));
    }

    // A value no engine can store as typed (a lone UTF-16 surrogate) is refused before it is
    // sent, with the reason in the box of the road it was typed on.
    void loneSurrogateIsRefusedWithTheReason()
    {
        const QString failure = road->LoneSurrogateRefused();
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }

    // A lookup whose statement names the search where no value can stand says why in a box (the
    // lookup started by the window's "辅助录入" command).
    void lookupRefusalIsSaid()
    {
        prompt->boxes.clear();
        QCOMPARE(road->LookUp(QStringLiteral("Bad"), QStringLiteral("x"), false), QStringList());
        QVERIFY2(prompt->texts().join(u'|').contains(QStringLiteral("参数?Bad位于带引号的名称中")),
                 qPrintable(prompt->texts().join(u'|')));
        prompt->boxes.clear();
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
