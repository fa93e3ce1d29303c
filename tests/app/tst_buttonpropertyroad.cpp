// The button's property dialog on the client's own road: the program starts and logs in as the
// administrator, "窗口设计" from a node button's menu opens the designer on the node's stored
// window, a click picks the button, "属性设置" opens its dialog, a new caption is typed and
// applied; an edit box gets a default value through its dialog the same way; "保存当前设置"
// stores the window, and the node's model row holds the new caption and default value.
#include "controls/CWBButton.h"
#include "data/CADORecordset.h"
#include "data/CDbConnection.h"
#include "data/CDlgFile1.h"
#include "data/ObjectArchive.h"
#include "designer/BehaviourListPanel.h"
#include "designer/CButtonProperty.h"
#include "designer/CDlgFrame.h"
#include "designer/CEditProperty.h"
#include "designer/CDlgView.h"
#include "designer/DesignerCommands.h"
#include "foundation/ControlKinds.h"
#include "navigation/CLumoView.h"
#include "navigation/CStaticBtn.h"
#include "shell/CClientApp.h"
#include "shell/CMainFrame.h"
#include "tests/app/ClientRoad.h"
#include "tests/common/DesignBuilder.h"
#include "tests/common/ScriptedPrompt.h"
#include "tests/common/TempHome.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

namespace {

// Seeds a small database, starts the client on it and drives the designer through real clicks,
// menu actions and dialogs, then reads the stored design back. The setup slot fills the frame and
// the prompt that the test slot works with. Each dialog is answered by a handler queued on the
// prompt before the action that opens it is triggered. The final comparisons go through
// storedText, so they judge the database row and not the designer's widgets.
const QString kRoadDb = QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=sys.dvi");

// Str2 of the control named name in the design stored in node id's model row: a button's
// caption, an edit box's default value.
QString storedText(int id, const QString &name)
{
    // A connection of its own, so the answer comes from the stored row. Each failing step returns
    // its own bracketed text, which a failed QCOMPARE then prints.
    CDbConnection db;
    if (!db.Open(kRoadDb))
        return QStringLiteral("<no database>");
    CADORecordset rs(&db);
    if (!rs.OpenQuery(QStringLiteral("select ShowObject from model where ID=%1").arg(id))
        || rs.GetRecordCount() != 1)
        return QStringLiteral("<no row>");
    const auto root = ObjectAs<CDlgFile1>(rs.GetFieldObject(QStringLiteral("ShowObject")));
    if (!root)
        return QStringLiteral("<no design>");
    // Only direct children of the window are searched, and the first match wins; a control nested
    // in another one would give "<no control>".
    for (const auto &child : root->Children)
        if (child->Str1 == name)
            return child->Str2;
    return QStringLiteral("<no control>");
}

} // namespace

// The database is seeded once for the whole class, so a further test slot would find the design as
// the earlier one saved it.
class TestButtonPropertyRoad : public QObject {
    Q_OBJECT
    TempHome home;
    // Members are destroyed in reverse order: prompt goes before app, and home outlives both.
    CClientApp app;
    CMainFrame *frame = nullptr;
    std::unique_ptr<ScriptedPrompt> prompt;

private slots:
    void initTestCase()
    {
        QVERIFY(clientroad::PrepareProgramFolder(home, QStringLiteral("sys.dvi"), kRoadDb));
        auto root = design::Window(QStringLiteral("入库单"), 420, 300);
        root->Int7 = 1;
        root->Children.push_back(design::Control(CK_EDIT, QStringLiteral("数量"), QRect(20, 20, 120, 22)));
        auto button = design::Control(CK_BUTTON, QStringLiteral("B1"), QRect(20, 80, 100, 30));
        // Differs from the caption typed later, so the last comparison cannot pass on the seeded
        // value.
        button->Str2 = QStringLiteral("旧按钮");
        button->Int8 = -1;
        root->Children.push_back(std::move(button));
        // The rows form a chain: 2 lies under 1, and 3 under 2. The design belongs to node 2; its
        // child 3 is the entry the button dialog's list is expected to offer.
        const QString seeded = clientroad::SeedDatabase(kRoadDb, {
            .statements = {
                "insert into model(ID,ParentID,NodeName,NodeType,ShowType) values(1,0,'仓库',0,0)",
                "insert into model(ID,ParentID,NodeName,NodeType,ShowType) values(2,1,'入库单',2,1)",
                "insert into model(ID,ParentID,NodeName,NodeType,ShowType) values(3,2,'入库参数',3,1)",
            },
            .granted = {1, 2, 3},
            .designs = {{2, std::move(root)}},
        });
        // An empty string means success; otherwise the text becomes the failure message.
        QVERIFY2(seeded.isEmpty(), qPrintable(seeded));
        frame = clientroad::StartAsAdministrator(app, prompt);
        QVERIFY(frame);
    }

    void captionTypedInTheDialogIsSaved()
    {
        CLumoView *view = clientroad::OpenFolderNode(frame, 1, 1);
        QVERIFY(view);
        CDlgFrame *designer = clientroad::OpenWindowDesigner(frame, *prompt, 2);
        QVERIFY(designer);
        CDlgView *canvas = designer->View();
        QVERIFY(canvas->DesignedWindow());
        CWBButton *button = nullptr;
        for (const CtrlEntry &entry : canvas->ControlList)
            if (entry.name == QStringLiteral("B1"))
                button = qobject_cast<CWBButton *>(entry.control.data());
        // Null both when no entry is called B1 and when that entry is not a CWBButton.
        QVERIFY(button);

        // A click on the button picks it.
        QTest::mouseClick(canvas->Overlay(), Qt::LeftButton, {},
                          canvas->CanvasRect(button).center());
        QCOMPARE(canvas->SelectedControl.data(), static_cast<QWidget *>(button));

        QString windows;
        bool dialogRan = false;
        // Must be queued before the trigger below, which runs it. QVERIFY cannot stand in a lambda
        // returning int, so findings leave through the captured locals.
        prompt->dialogs.enqueue([&](QObject *object) {
            auto *dialog = qobject_cast<CButtonProperty *>(object);
            if (!dialog)
                return int(QDialog::Rejected);
            dialogRan = true;
            auto *caption = dialog->findChild<QLineEdit *>(QStringLiteral("1010"));
            caption->setFocus();
            // With the old caption selected, the typed text replaces it instead of being added to
            // it.
            caption->selectAll();
            // One key event carries the whole caption as its text; Qt has no key codes for these
            // characters.
            QTest::sendKeyEvent(QTest::KeyAction::Click, caption, Qt::Key_unknown,
                                QStringLiteral("确认入库"), Qt::NoModifier);
            dialog->findChild<QComboBox *>(QStringLiteral("1024"))->setCurrentIndex(1);
            windows = dialog->findChild<QComboBox *>(QStringLiteral("1024"))->currentText();
            dialog->findChild<QPlainTextEdit *>(QStringLiteral("1021"))
                ->setPlainText(QStringLiteral("update 库存 set 数量=数量+?数量"));
            dialog->findChild<QLineEdit *>(QStringLiteral("1028"))->setText(QStringLiteral("入库成功"));
            dialog->VerifyPanel()->AppendRow(
                {QStringLiteral("数量检查"), QStringLiteral("?数量>0"), QStringLiteral("1"),
                 QStringLiteral("0"), QStringLiteral("数量必须大于0"), QStringLiteral("0")});
            dialog->MessagePanel()->AppendRow(
                {QStringLiteral("数量"), QStringLiteral("1"), QStringLiteral("22"), QStringLiteral("0")});
            dialog->show();
            caption->deselect();
            // Leaving here skips the apply click, so the caption comparison after the trigger
            // fails although dialogRan is true.
            if (!QTest::qWaitForWindowExposed(dialog)
                || !clientroad::SaveScreenshot(dialog, QStringLiteral("designer-button-properties.png"), 50))
                return int(QDialog::Rejected);
            dialog->findChild<QPushButton *>(QStringLiteral("1"))->click();
            // Read after the click, so the caller gets the result the dialog itself set.
            return dialog->result();
        });
        designer->CommandAction(ID_CONTROL_PROPERTIES)->trigger();
        QVERIFY(dialogRan);
        // The list entry is the node's name, a hyphen and its ID: row 3, "入库参数", gives "入库参数-3".
        QCOMPARE(windows, QStringLiteral("入库参数-3"));
        // The canvas button already carries the new caption before anything is saved.
        QCOMPARE(button->text(), QStringLiteral("确认入库"));
        QCOMPARE(canvas->Modified, 1);

        // The edit box's dialog on the same road: a default value applied.
        QWidget *quantity = nullptr;
        for (const CtrlEntry &entry : canvas->ControlList)
            if (entry.name == QStringLiteral("数量"))
                quantity = entry.control;
        QVERIFY(quantity);
        QTest::mouseClick(canvas->Overlay(), Qt::LeftButton, {}, canvas->CanvasRect(quantity).center());
        QCOMPARE(canvas->SelectedControl.data(), quantity);
        // No flag is needed here: if another dialog came up, the stored default value would not be
        // "1" at the end.
        prompt->dialogs.enqueue([](QObject *dialog) {
            if (!qobject_cast<CEditProperty *>(dialog))
                return int(QDialog::Rejected);
            dialog->findChild<QLineEdit *>(QStringLiteral("1011"))->setText(QStringLiteral("1"));
            dialog->findChild<QPushButton *>(QStringLiteral("1"))->click();
            return static_cast<QDialog *>(dialog)->result();
        });
        designer->CommandAction(ID_CONTROL_PROPERTIES)->trigger();

        designer->CommandAction(CDlgView::ID_SAVE_DESIGN)->trigger();
        QCOMPARE(prompt->texts().last(), QStringLiteral("保存成功!"));
        QCOMPARE(storedText(2, QStringLiteral("B1")), QStringLiteral("确认入库"));
        QCOMPARE(storedText(2, QStringLiteral("数量")), QStringLiteral("1"));
        designer->close();
        // Deletes at once whatever close() left to deleteLater, before the frame is closed in
        // cleanupTestCase.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void cleanupTestCase()
    {
        // Qt Test calls this slot even after a failed initTestCase, when frame may still be null.
        if (frame)
            frame->close();
    }
};

// The macro creates the QApplication before the test object, so the CClientApp member is
// constructed with one in place. The moc include below is needed because the Q_OBJECT class is
// defined in this source file.
QTEST_MAIN(TestButtonPropertyRoad)
#include "tst_buttonpropertyroad.moc"
