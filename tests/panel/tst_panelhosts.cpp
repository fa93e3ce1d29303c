// The two panel hosts: how the pop-up ends (IDOK, IDCANCEL, 0), Enter in the pop-up, closing a tab
// page, and a panel closed from inside one of its controls' handlers.
#include "panel/CMyLog.h"
#include "panel/CSheetFormView.h"
#include "tests/common/DesignBuilder.h"
#include "tests/common/ScriptedPrompt.h"
#include "tests/panel/PanelFixture.h"

#include <QTest>

#include <functional>

namespace {

// The code travels in WPARAM and a pointer to the local args in LPARAM, so it must be sent, not
// posted: SendMessage returns after the handler has run, while args still exists. The answer is 1
// when the host takes the command and 0 when it declines.
int sendCommand(QObject *host, int code)
{
    MessageArgs args;
    return int(SendMessage(host, WM_DATACHANGE, WPARAM(code), LPARAM(&args)));
}

} // namespace

class TestPanelHosts : public QObject {
    Q_OBJECT

    std::unique_ptr<DesignDatabase> db;
    std::unique_ptr<MainWindowStandIn> mainWindow;
    std::unique_ptr<ScriptedPrompt> prompt;

    // Stores a window named after its id, such as W30, with one label in it. The tests recognise a
    // loaded design by that name and by its single control.
    bool store(int id, int windowType, int enterOk = 0)
    {
        auto root = design::Window(QStringLiteral("W%1").arg(id), 300, 200, windowType);
        root->Ext5 = enterOk;
        root->Children.push_back(design::Label(QStringLiteral("L")));
        return db->storeDesign(id, *root);
    }
    // The step is queued before DoModal, since the call does not come back until the pop-up has
    // ended. The step holds whileShown by reference, which is valid because it runs inside this
    // call.
    int runPopup(int id, std::function<void(CMyLog *)> whileShown)
    {
        CMyLog dialog;
        dialog.Panel().ModelId = id;
        prompt->dialogs.enqueue([&](QObject *d) {
            // The cast is unchecked and relies on the dialog handed to the step being the CMyLog
            // above.
            auto *w = static_cast<CMyLog *>(d);
            whileShown(w);
            // Delivers what whileShown posted, so that a posted close has taken effect before
            // result() is read.
            QCoreApplication::sendPostedEvents();
            return w->result();
        });
        return dialog.DoModal();
    }

private slots:
    void init()
    {
        db = std::make_unique<DesignDatabase>();
        QVERIFY(db->isValid());
        mainWindow = std::make_unique<MainWindowStandIn>();
        prompt = std::make_unique<ScriptedPrompt>();
        // Design 30 has type 2 without EnterOk, 31 the same type with it, and 32 has type 4 for
        // the case where OK is declined.
        QVERIFY(store(30, 2));
        QVERIFY(store(31, 2, 1));
        QVERIFY(store(32, 4));
    }
    // Runs after each test and each data row. A test may already have reset mainWindow; resetting
    // an empty pointer does nothing.
    void cleanup()
    {
        prompt.reset();
        db.reset();
        mainWindow.reset();
    }

    void popupResults_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<int>("code");
        QTest::addColumn<bool>("posted");
        QTest::addColumn<int>("result");
        QTest::newRow("MT_OK") << 30 << int(MT_OK) << false << int(platform::IDOK);
        QTest::newRow("MT_CANCEL") << 30 << int(MT_CANCEL) << false << int(platform::IDCANCEL);
        QTest::newRow("MT_CLOSE sent") << 30 << int(MT_CLOSE) << false << 0;
        QTest::newRow("MT_CLOSE posted") << 30 << int(MT_CLOSE) << true << 0;
    }
    void popupResults()
    {
        QFETCH(int, id);
        QFETCH(int, code);
        QFETCH(bool, posted);
        QFETCH(int, result);
        // The posted form passes 0 as LPARAM, because a local MessageArgs would be gone by the
        // time the message is delivered. A failing QCOMPARE returns from the lambda only, not from
        // the test.
        const int r = runPopup(id, [&](CMyLog *w) {
            if (posted)
                PostMessage(w, WM_DATACHANGE, WPARAM(code), 0);
            else
                QCOMPARE(sendCommand(w, code), 1);
        });
        QCOMPARE(r, result);
    }

    void escapeCancels()
    {
        QCOMPARE(runPopup(30, [](CMyLog *w) { QTest::keyClick(w, Qt::Key_Escape); }),
                 int(platform::IDCANCEL));
    }

    void okOfAnotherTypeStaysOpen()
    {
        // Starts at -1 so that a step that never ran cannot pass for the expected answer 0.
        int okResult = -1;
        const int r = runPopup(32, [&](CMyLog *w) {
            okResult = sendCommand(w, MT_OK);
            QVERIFY(!w->result());
            sendCommand(w, MT_CANCEL);
        });
        // For type 4 the answer to MT_OK is 0 and the result stays unset, so it takes the
        // MT_CANCEL to end the pop-up.
        QCOMPARE(okResult, 0);
        QCOMPARE(r, int(platform::IDCANCEL));
    }

    void enterConfirmsOnlyWithEnterOk()
    {
        QCOMPARE(runPopup(31, [](CMyLog *w) { QTest::keyClick(w, Qt::Key_Return); }),
                 int(platform::IDOK));
        // Without EnterOk, Enter never closes the window.
        int afterEnter = -1;
        runPopup(30, [&](CMyLog *w) {
            QTest::keyClick(w, Qt::Key_Return);
            // Any close that Enter might have posted must be delivered before the result is read.
            QCoreApplication::sendPostedEvents();
            afterEnter = w->result();
            sendCommand(w, MT_CLOSE);
        });
        QCOMPARE(afterEnter, 0);
    }

    // Only the pop-up accepts MT_SET_READONLY; the tab view answers 0 and must leave its panel's
    // flag untouched.
    void rightsFlags()
    {
        CMyLog popup;
        QCOMPARE(sendCommand(&popup, MT_SET_READONLY), 1);
        QCOMPARE(popup.Panel().ForcedReadOnly, 1);
        CSheetFormView view;
        QCOMPARE(sendCommand(&view, MT_SET_READONLY), 0);
        QCOMPARE(view.Panel().ForcedReadOnly, 0);
    }

    void tabCloses()
    {
        CSheetFormView view;
        // A tab page has no result to give back, so the three codes have the same effect: each
        // asks the main window for one removal, which makes 3.
        for (int code : {int(MT_OK), int(MT_CANCEL), int(MT_CLOSE)})
            QCOMPARE(sendCommand(&view, code), 1);
        QCOMPARE(mainWindow->removeSheets, 3);
    }

    void closedFromInsideAControl()
    {
        // The label's message list closes its panel when its value changes; the main window then
        // shows another module in the same view, which destroys the label while its handler runs.
        auto root = design::Window(QStringLiteral("A"));
        auto label = design::Label(QStringLiteral("L"));
        label->Str5 = design::BehaviourList(
            {{{{"ACCEPT", "A"}, {"SENDCON", "0"}, {"MESSAGETYPE", "45"}, {"MESSAGEPAR", ""}},
              QString()}});
        // The label's fields are set before this line, as the move leaves the pointer empty.
        root->Children.push_back(std::move(label));
        QVERIFY(db->storeDesign(40, *root));
        CSheetFormView view;
        class SwitchingMainWindow : public MainWindowStandIn {
        public:
            CSheetFormView *view = nullptr;
            bool event(QEvent *e) override
            {
                platform::WindowMessage *m = platform::asWindowMessage(e);
                // Sent from within the removal request, so the view loads module 30 while the
                // label's handler is still on the call stack. The base class then gets the event
                // too and counts it.
                if (m && m->message() == WM_REMOVESHEET) {
                    SheetRecord other;
                    other.moduleId = 30;
                    SendMessage(view, WM_REFRESHVIEW, 0, LPARAM(&other));
                }
                return MainWindowStandIn::event(e);
            }
        };
        mainWindow.reset();
        auto switching = std::make_unique<SwitchingMainWindow>();
        switching->view = &view;
        SheetRecord record;
        record.moduleId = 40;
        SendMessage(&view, WM_REFRESHVIEW, 0, LPARAM(&record));
        // A QPointer turns null when its widget is destroyed, which lets the test see the moment
        // of deletion.
        QPointer<QWidget> closing = view.Panel().AllControls.first().control;
        view.Panel().SetControlValue(QStringLiteral("L"), QStringLiteral("go"));
        QCOMPARE(switching->removeSheets, 1);
        QCOMPARE(view.Panel().WindowName, QStringLiteral("W30"));
        // The panel already shows W30, yet the old label must still exist, because its handler has
        // only just returned. Its deletion has to wait for the DeferredDelete event, which the
        // next line delivers explicitly.
        QVERIFY(closing);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!closing);
        QCOMPARE(view.Panel().AllControls.size(), 1);
    }
};

QTEST_MAIN(TestPanelHosts)
#include "tst_panelhosts.moc"
