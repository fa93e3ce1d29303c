// The button's property dialog on a live canvas over a real system database: 属性设置 opens it on
// the picked button, "应用" writes every field into the button (and so into its design record) and
// marks the design changed, "退出" leaves both as they were; hot keys by their table, the
// parameter window re-selected by its exact text, empty lists stored as empty texts and the icon
// file decoded in memory, a file that is no icon refused.
#include "controls/CEditListCtrl.h"
#include "controls/CWBButton.h"
#include "data/ObjectArchive.h"
#include "designer/BehaviourListPanel.h"
#include "designer/CButtonProperty.h"
#include "foundation/XmlItems.h"
#include "shell/PictureUtils.h"
#include "shell/RequestRoad.h"
#include "tests/designer/CanvasFixture.h"
#include "tests/designer/PropertyCommandRun.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QPointer>
#include <QTest>

using canvas::Fixture;
using propertydialog::Field;
using propertydialog::Press;
using propertydialog::RunPropertyCommand;

namespace {

constexpr int kWindowId = 10;

// The design: one button, filled in every slot, with a stored icon.
std::unique_ptr<CDlgFile1> buttonDesign(const QByteArray &icon)
{
    auto root = design::Window(QStringLiteral("W"), 500, 400);
    auto button = design::FilledButton(QStringLiteral("B1"), QRect(20, 20, 90, 30), icon);
    button->Str4 = QStringLiteral("库存-5");
    button->Str5 = design::BehaviourList({{{{"NAME", "旧检查"}, {"TIME", "1"}, {"TIPTYPE", "0"},
                                            {"TIPCONDITION", "1"}, {"TIPCONTENTS", "继续?"},
                                            {"ENGINE", "0"}},
                                           "?E1>0"}});
    button->Str8 = design::BehaviourList({{{{"ACCEPT", "G1"}, {"SENDCON", "1"}, {"MESSAGETYPE", "6"}},
                                           "参数"}});
    button->Int8 = 65;
    root->Children.push_back(std::move(button));
    return root;
}

QImage squareIcon(QRgb colour)
{
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

const CDlgFile1 *childNamed(const CDlgFile1 &root, const QString &name)
{
    for (const auto &child : root.Children)
        if (child->Str1 == name)
            return child.get();
    return nullptr;
}

} // namespace

class TestButtonProperty : public QObject {
    Q_OBJECT

    std::unique_ptr<Fixture> f;
    QTemporaryDir files;
    QByteArray storedIcon = IconToBytes(squareIcon(qRgb(255, 0, 0)));

    // Held from the opening on: the canvas lists follow a name the dialog changes.
    QPointer<CWBButton> m_button;
    CWBButton *button() const { return m_button; }

    // The button's record as a save would write it now.
    std::unique_ptr<CDlgFile1> root() const { return f->view->BuildRootRecord(); }

    // Runs the property command on the picked button; the script acts in the open dialog.
    bool runCommand(const std::function<void(CButtonProperty *)> &script)
    {
        return RunPropertyCommand<CButtonProperty>(*f, button(), script);
    }

    QString writeFile(const QString &name, const QByteArray &bytes)
    {
        QFile file(files.filePath(name));
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return QString();
        return file.fileName();
    }

private slots:
    // The window list asks the one-page query, which the program routes through the request path.
    void initTestCase() { InstallRequestRoad(); }

    void init()
    {
        f = std::make_unique<Fixture>();
        QVERIFY(f->db.isValid());
        // Data-collection windows below the designed one; the first one's text begins with the
        // second one's, so only an exact match re-selects the second.
        QVERIFY(f->db.execute("insert into model(ID,ParentID,NodeName,NodeType,ShowType) "
                              "values(1,10,'库存-5',3,1)"));
        QVERIFY(f->db.execute("insert into model(ID,ParentID,NodeName,NodeType,ShowType) "
                              "values(5,10,'库存',3,1)"));
        QVERIFY(f->db.execute("insert into model(ID,ParentID,NodeName,NodeType,ShowType) "
                              "values(6,99,'别处',3,1)"));
        QVERIFY(f->open(kWindowId, *buttonDesign(storedIcon)));
        m_button = qobject_cast<CWBButton *>(f->named(QStringLiteral("B1")));
        QVERIFY(button());
        QCOMPARE(f->view->Modified, 0);
    }
    void cleanup() { f.reset(); }

    // Every field set and "应用": the record slots hold the new values, the window shows the
    // caption, tooltip and icon, the design is marked changed.
    void okWritesEverySlot()
    {
        const QByteArray newIcon = IconToBytes(squareIcon(qRgb(0, 0, 255)));
        const QString iconFile = writeFile(QStringLiteral("new.ico"), newIcon);
        QVERIFY(!iconFile.isEmpty());
        f->prompt.fileNames.enqueue(iconFile);
        QStringList windows;
        QVERIFY(runCommand([&](CButtonProperty *d) {
            QCOMPARE(d->windowTitle(), QStringLiteral("Button属性设置"));
            auto *paramWindow = Field<QComboBox>(d, "1024");
            for (int i = 0; i < paramWindow->count(); ++i)
                windows << paramWindow->itemText(i);
            Field<QLineEdit>(d, "1011")->setText(QStringLiteral("保存按钮"));
            Field<QLineEdit>(d, "1010")->setText(QStringLiteral("保存"));
            Field<QPlainTextEdit>(d, "1021")->setPlainText(QStringLiteral("update t set a='?E1'"));
            Field<QLineEdit>(d, "1028")->setText(QStringLiteral("已保存"));
            Field<QLineEdit>(d, "1029")->setText(QStringLiteral("保存失败"));
            Field<QPlainTextEdit>(d, "1016")->setPlainText(QStringLiteral("保存当前记录"));
            Field<QComboBox>(d, "1005")->setCurrentIndex(2);
            Field<QComboBox>(d, "1009")->setCurrentIndex(0);
            Field<QComboBox>(d, "1013")->setCurrentText(QStringLiteral("2"));
            Field<QCheckBox>(d, "1039")->setChecked(false);
            paramWindow->setCurrentIndex(1);
            Field<QComboBox>(d, "1025")->setCurrentText(QStringLiteral("否"));
            d->VerifyPanel()->AppendRow({"新检查", "select count(*) from t", "1", "2", "无记录", "1"});
            d->MessagePanel()->AppendRow({"G2", "0", "3", "?E1"});
            Press(d, "1001");
            Press(d, "1");
        }));
        QCOMPARE(windows, (QStringList{"", "库存-5-1", "库存-5"}));
        QCOMPARE(f->view->Modified, 1);
        const auto saved = root();
        const CDlgFile1 *r = childNamed(*saved, QStringLiteral("保存按钮"));
        QVERIFY(r);
        QCOMPARE(r->Str2, QStringLiteral("保存"));
        QCOMPARE(r->Str3, QStringLiteral("update t set a='?E1'"));
        QCOMPARE(r->Str4, QStringLiteral("库存-5-1"));
        QCOMPARE(r->Str6, QStringLiteral("已保存"));
        QCOMPARE(r->Str7, QStringLiteral("保存失败"));
        QCOMPARE(r->Str9, QStringLiteral("保存当前记录"));
        QCOMPARE(r->Str10, QStringLiteral("否"));
        QCOMPARE(r->Int6, 2);
        QCOMPARE(r->Int7, 0);
        QCOMPARE(r->Int8, 50);
        QCOMPARE(r->Ext1, 0);
        QCOMPARE(r->Blob1, newIcon);

        // The stored pre-check (moment 1) and the added one both go with TIME "9", in row order.
        QList<XmlItem> checks;
        QVERIFY(ReadXmlItems(r->Str5, &checks));
        QCOMPARE(checks.size(), 2);
        QCOMPARE(checks[0].attribute("NAME"), QStringLiteral("旧检查"));
        QCOMPARE(checks[1].text, QStringLiteral("select count(*) from t"));
        for (const XmlItem &check : checks)
            QCOMPARE(check.attribute("TIME"), QStringLiteral("9"));
        QCOMPARE(checks[1].attribute("TIPCONTENTS"), QStringLiteral("无记录"));
        QList<XmlItem> messages;
        QVERIFY(ReadXmlItems(r->Str8, &messages));
        QCOMPARE(messages.size(), 2);
        QCOMPARE(messages[1].attribute("ACCEPT"), QStringLiteral("G2"));
        QCOMPARE(messages[1].attribute("MESSAGETYPE"), QStringLiteral("3"));
        QCOMPARE(messages[1].text, QStringLiteral("?E1"));

        CWBButton *b = button();
        QCOMPARE(b->text(), QStringLiteral("保存"));
        QCOMPARE(b->TooltipText(), QStringLiteral("保存当前记录"));
        QCOMPARE(b->GetAlign(), 2);
        QCOMPARE(b->NormalIcon().pixel(8, 8), qRgb(0, 0, 255));
    }

    // "退出" after changing every field: the record is as it was and the design not changed.
    void cancelLeavesTheRecord()
    {
        const QByteArray before = ObjectToBytes(*root());
        f->prompt.fileNames.enqueue(writeFile(QStringLiteral("c.ico"), IconToBytes(squareIcon(0xff00ff00))));
        QVERIFY(runCommand([](CButtonProperty *d) {
            Field<QLineEdit>(d, "1011")->setText(QStringLiteral("X"));
            Field<QLineEdit>(d, "1010")->setText(QStringLiteral("X"));
            Field<QComboBox>(d, "1013")->setCurrentText(QStringLiteral("Esc"));
            Field<QComboBox>(d, "1024")->setCurrentIndex(0);
            d->VerifyPanel()->List()->setCurrentCell(0, 0);
            Press(d, "1008");
            d->MessagePanel()->AppendRow({"G3", "0", "1", ""});
            Press(d, "1001");
            Press(d, "2");
        }));
        QCOMPARE(f->view->Modified, 0);
        QCOMPARE(ObjectToBytes(*root()), before);
        QCOMPARE(button()->text(), QStringLiteral("确定"));
    }

    // The hot key shown for a stored code, and the code stored when that text is applied.
    void hotKeys_data()
    {
        QTest::addColumn<int>("stored");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("written");
        QTest::newRow("digit") << 50 << "2" << 50;
        QTest::newRow("letter") << 90 << "Z" << 90;
        QTest::newRow("main keyboard point") << 190 << "." << 110;
        QTest::newRow("keypad point") << 110 << "." << 110;
        QTest::newRow("not in the table") << 200 << "无" << -1;
        QTest::newRow("none") << -1 << "无" << -1;
        QTest::newRow("Esc after the empty item") << 27 << "Esc" << 27;
        QTest::newRow("Enter") << 13 << "Enter" << 13;
        QTest::newRow("equals") << 187 << "=" << 187;
    }
    void hotKeys()
    {
        QFETCH(int, stored);
        QFETCH(QString, shown);
        QFETCH(int, written);
        button()->m_nHotKey = stored;
        QString seen;
        QVERIFY(runCommand([&](CButtonProperty *d) {
            seen = Field<QComboBox>(d, "1013")->currentText();
            Press(d, "1");
        }));
        QCOMPARE(seen, shown);
        QCOMPARE(childNamed(*root(), QStringLiteral("B1"))->Int8, written);
        // Reopened, the written code shows the same text.
        QVERIFY(runCommand([&](CButtonProperty *d) {
            seen = Field<QComboBox>(d, "1013")->currentText();
            Press(d, "2");
        }));
        QCOMPARE(seen, shown);
    }

    void hotKeyItemsInOrder()
    {
        const QStringList texts = HotKeyTexts();
        QCOMPARE(texts.size(), 1 + 26 + 10 + 18);
        QCOMPARE(texts.mid(36, 3), (QStringList{"9", ".", "="}));
        QCOMPARE(texts.mid(texts.size() - 3), (QStringList{"End", "", "Esc"}));
        QCOMPARE(HotKeyCode(QString()), -1);
    }

    // The stored window is selected by its exact text although an earlier item begins with it;
    // an empty Async shows "否" (and is "否" from then on, also after "退出"). Applied unchanged,
    // the stored pre-check moment becomes 9. Then all rows deleted and a window text typed that
    // is no item: the lists store empty texts and the window empty text.
    void windowsAndLists()
    {
        button()->m_strAsync.clear();
        QString window, async;
        QVERIFY(runCommand([&](CButtonProperty *d) {
            window = Field<QComboBox>(d, "1024")->currentText();
            async = Field<QComboBox>(d, "1025")->currentText();
            Press(d, "2");
        }));
        QCOMPARE(window, QStringLiteral("库存-5"));
        QCOMPARE(async, QStringLiteral("否"));
        QCOMPARE(button()->m_strAsync, QStringLiteral("否"));
        QCOMPARE(f->view->Modified, 0);

        QVERIFY(runCommand([](CButtonProperty *d) { Press(d, "1"); }));
        auto saved = root();
        const CDlgFile1 *r = childNamed(*saved, QStringLiteral("B1"));
        QCOMPARE(r->Str4, QStringLiteral("库存-5"));
        QList<XmlItem> checks;
        QVERIFY(ReadXmlItems(r->Str5, &checks));
        QCOMPARE(checks.size(), 1);
        QCOMPARE(checks[0].attribute("TIME"), QStringLiteral("9"));
        QCOMPARE(checks[0].text, QStringLiteral("?E1>0"));

        QVERIFY(runCommand([](CButtonProperty *d) {
            for (BehaviourListPanel *panel : {d->VerifyPanel(), d->MessagePanel()}) {
                panel->List()->setCurrentCell(0, 0);
                panel->OnDelete();
            }
            Field<QComboBox>(d, "1024")->setEditText(QStringLiteral("库存"));
            Press(d, "1");
        }));
        saved = root();
        r = childNamed(*saved, QStringLiteral("B1"));
        QCOMPARE(r->Str4, QString());
        QCOMPARE(r->Str5, QString());
        QCOMPARE(r->Str8, QString());
    }

    // Icon files: a chosen icon replaces Blob1; a second choice that is cancelled leaves no new
    // icon; a file that is no icon is refused with a message. The button keeps its own icon and
    // Blob1 unless a good icon was chosen last.
    void iconChoices_data()
    {
        QTest::addColumn<QStringList>("choices"); // file names; empty: the chooser cancelled
        QTest::addColumn<bool>("replaced");
        QTest::addColumn<int>("boxes");
        QTest::newRow("icon") << QStringList{"good.ico"} << true << 0;
        QTest::newRow("icon, then cancelled") << QStringList{"good.ico", ""} << false << 0;
        QTest::newRow("no icon") << QStringList{"text.ico"} << false << 1;
        QTest::newRow("icon, then no icon") << QStringList{"good.ico", "text.ico"} << false << 1;
        QTest::newRow("empty file") << QStringList{"empty.ico"} << false << 0;
    }
    void iconChoices()
    {
        QFETCH(QStringList, choices);
        QFETCH(bool, replaced);
        QFETCH(int, boxes);
        const QByteArray good = IconToBytes(squareIcon(qRgb(0, 128, 0)));
        writeFile(QStringLiteral("good.ico"), good);
        writeFile(QStringLiteral("text.ico"), "select 1 -- not an icon");
        writeFile(QStringLiteral("empty.ico"), QByteArray());
        for (const QString &choice : choices)
            f->prompt.fileNames.enqueue(choice.isEmpty() ? QString() : files.filePath(choice));
        const int boxesBefore = int(f->prompt.boxes.size());
        QVERIFY(runCommand([&](CButtonProperty *d) {
            for (int i = 0; i < choices.size(); ++i)
                Press(d, "1001");
            Press(d, "1");
        }));
        QCOMPARE(int(f->prompt.boxes.size()) - boxesBefore, boxes);
        if (boxes)
            QCOMPARE(f->prompt.boxes.last().text,
                     QStringLiteral("所选文件不是有效的图标文件,按钮保留原来的图标"));
        QCOMPARE(childNamed(*root(), QStringLiteral("B1"))->Blob1, replaced ? good : storedIcon);
        QCOMPARE(button()->NormalIcon().pixel(8, 8), replaced ? qRgb(0, 128, 0) : qRgb(255, 0, 0));
    }
};

QTEST_MAIN(TestButtonProperty)
#include "tst_buttonproperty.moc"
