// The message editors on a designed window loaded from a real system database: the receivers and
// the types each receiver kind is offered, the parameter rules and help of the types, the checks
// of OK, stored rows that reopen as they were stored, "参数编辑" into the Word-output editor, and
// a behaviour list panel that adds and edits rows through the editors.
#include "controls/CEditListCtrl.h"
#include "designer/BehaviourEditors.h"
#include "designer/BehaviourListPanel.h"
#include "report/COutWordPar.h"
#include "tests/designer/CanvasFixture.h"

#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTreeWidget>

#include <functional>
#include <memory>

using namespace canvas;

Q_DECLARE_METATYPE(BehaviourKind)

namespace {

enum Editor { General, Action };

QComboBox *combo(QDialog *dialog, const char *id)
{
    return dialog->findChild<QComboBox *>(QLatin1String(id));
}

QPlainTextEdit *edit(QDialog *dialog, const char *id)
{
    return dialog->findChild<QPlainTextEdit *>(QLatin1String(id));
}

QStringList items(const QComboBox *box)
{
    QStringList texts;
    for (int i = 0; i < box->count(); ++i)
        texts << box->itemText(i);
    return texts;
}

// Chooses an item as the user does.
void choose(QComboBox *box, const QString &text)
{
    const int index = box->findText(text, Qt::MatchExactly);
    QVERIFY2(index >= 0, qPrintable(text));
    box->setCurrentIndex(index);
}

void clickOk(QDialog *dialog)
{
    dialog->findChild<QPushButton *>(QStringLiteral("1"))->click();
}

const QStringList kFour{"显示控件", "隐藏控件", "控件有效", "控件失效"};

} // namespace

class TestMessageEdit : public QObject {
    Q_OBJECT

    std::unique_ptr<Fixture> f;

    // Opens the editor on the cells; script acts on the dialog while it runs.
    bool run(Editor editor, QStringList *cells, const std::function<void(QDialog *)> &script)
    {
        f->prompt.dialogs.enqueue([script](QObject *object) {
            auto *dialog = qobject_cast<QDialog *>(object);
            script(dialog);
            return dialog->result();
        });
        return editor == General ? EditMessageRow(nullptr, f->view.get(), cells)
                                 : EditActionMessageRow(nullptr, f->view.get(), cells);
    }

private slots:
    void initTestCase()
    {
        f = std::make_unique<Fixture>();
        auto root = design::Window(QStringLiteral("W"), 700, 500);
        // Edit10 before Edit1: a prefix search for Edit1 would land on Edit10.
        root->Children.push_back(design::Control(CK_EDIT, QStringLiteral("Edit10"), QRect(10, 10, 80, 22)));
        root->Children.push_back(design::Control(CK_EDIT, QStringLiteral("Edit1"), QRect(10, 40, 80, 22)));
        root->Children.push_back(design::Control(CK_PICTURE, QStringLiteral("Picture1"), QRect(10, 70, 60, 60)));
        root->Children.push_back(At(design::Grid(QStringLiteral("Grid1")), QRect(100, 10, 300, 200)));
        QVERIFY(f->open(7, *root));
    }
    void cleanupTestCase() { f.reset(); }
    void init() { f->prompt.boxes.clear(); }

    // The receivers are the window's controls in list order; a receiver is offered the types of
    // its kind in catalogue order, and choosing another receiver offers its types, none chosen.
    void offeredTypes_data()
    {
        QTest::addColumn<int>("editor");
        QTest::addColumn<QString>("receiver");
        QTest::addColumn<QStringList>("types");
        QTest::newRow("edit") << int(General) << "Edit1"
                              << (kFour + QStringList{"追加字符", "更新字符", "退格", "给控件值", "辅助录入", "获得焦点"});
        QTest::newRow("picture, general") << int(General) << "Picture1" << kFour;
        QTest::newRow("picture, action")
            << int(Action) << "Picture1"
            << (kFour + QStringList{"插入图片", "删除图片", "放大图片", "缩小图片", "另存图片"});
        QTest::newRow("window, action")
            << int(Action) << "W"
            << QStringList{"增加", "删除", "保存", "确定", "取消", "打印", "打印预览", "打开窗口", "刷新数据",
                           "按名称计算", "按参数计算", "模糊筛选", "发送短信", "导出Word", "导入加密文件",
                           "数据初始化", "打开帮助"};
    }
    void offeredTypes()
    {
        QFETCH(int, editor);
        QFETCH(QString, receiver);
        QFETCH(QStringList, types);
        QStringList cells{receiver, "0", "-1", "", ""};
        QStringList receivers, offered, afterChange;
        int typeIndex = 0, afterIndex = 0;
        run(Editor(editor), &cells, [&](QDialog *dialog) {
            receivers = items(combo(dialog, "1002"));
            offered = items(combo(dialog, "1004"));
            typeIndex = combo(dialog, "1004")->currentIndex();
            choose(combo(dialog, "1002"), QStringLiteral("Edit10"));
            afterChange = items(combo(dialog, "1004"));
            afterIndex = combo(dialog, "1004")->currentIndex();
        });
        QCOMPARE(receivers, (QStringList{"W", "Edit10", "Edit1", "Picture1", "Grid1"}));
        QCOMPARE(offered, types);
        QCOMPARE(typeIndex, -1);
        QCOMPARE(afterChange.first(), QStringLiteral("显示控件"));
        QCOMPARE(afterChange.last(), QStringLiteral("获得焦点"));
        QCOMPARE(afterIndex, -1);
    }

    // A type's rule: the help text, the parameter edit emptied and enabled or disabled, and OK
    // refusing an empty parameter only for required types. The picture types of the action
    // editor leave help and edit as the type before left them.
    void parameterRules_data()
    {
        QTest::addColumn<int>("editor");
        QTest::addColumn<QString>("receiver");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QString>("help");
        QTest::addColumn<bool>("refused");
        QTest::newRow("高级筛选 required, general")
            << int(General) << "Grid1" << "" << "高级筛选" << true << "此消息需要一个窗口节点ID作为参数" << true;
        QTest::newRow("高级筛选 none, action")
            << int(Action) << "Grid1" << "" << "高级筛选" << false << "此消息不需要参数" << false;
        QTest::newRow("退格, general")
            << int(General) << "Edit1" << "" << "退格" << false << "退格相当于键盘的BackSpace键" << false;
        QTest::newRow("退格, action")
            << int(Action) << "Edit1" << "" << "退格" << false << "退格相当于键盘的BackSpace键." << false;
        QTest::newRow("追加字符 optional")
            << int(General) << "Edit1" << "" << "追加字符" << true
            << "此消息需要字符作为参数,如:v,代表给控件值后面加一个v。" << false;
        QTest::newRow("插入图片 keeps the state")
            << int(Action) << "Picture1" << "显示控件" << "插入图片" << false << "此消息不需要参数" << false;
    }
    void parameterRules()
    {
        QFETCH(int, editor);
        QFETCH(QString, receiver);
        QFETCH(QString, before);
        QFETCH(QString, type);
        QFETCH(bool, enabled);
        QFETCH(QString, help);
        QFETCH(bool, refused);
        QStringList cells{receiver, "0", "-1", "", ""};
        bool isEnabled = !enabled;
        QString helpText;
        const bool ok = run(Editor(editor), &cells, [&](QDialog *dialog) {
            if (!before.isEmpty())
                choose(combo(dialog, "1004"), before);
            choose(combo(dialog, "1004"), type);
            isEnabled = edit(dialog, "1010")->isEnabled();
            helpText = dialog->findChild<QLabel *>(QStringLiteral("1044"))->text();
            QVERIFY(edit(dialog, "1010")->toPlainText().isEmpty());
            clickOk(dialog);
        });
        QCOMPARE(isEnabled, enabled);
        QCOMPARE(helpText, help);
        QCOMPARE(ok, !refused);
        QCOMPARE(f->prompt.texts(), refused ? QStringList{"请输入参数"} : QStringList());
    }

    // OK checks in a fixed order and stays open on the first failure: receiver (a vanished one,
    // or one only a prefix would find, opens unselected), type, send condition, parameter, and
    // for the general editor the condition of a conditional message.
    void okChecks_data()
    {
        QTest::addColumn<int>("editor");
        QTest::addColumn<QStringList>("cells");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("vanished receiver") << int(General) << QStringList{"Gone", "0", "22", "5", ""} << "请选择接收者";
        QTest::newRow("prefix of receivers") << int(General) << QStringList{"Edit", "0", "22", "5", ""} << "请选择接收者";
        QTest::newRow("no type") << int(General) << QStringList{"Edit1", "0", "-1", "5", ""} << "请选择消息类型";
        QTest::newRow("no send condition") << int(Action) << QStringList{"Edit1", "-1", "22", ""} << "请选择发送条件";
        QTest::newRow("required parameter") << int(General) << QStringList{"Edit1", "0", "22", "", ""} << "请输入参数";
        QTest::newRow("结果为真发送 without condition") << int(General) << QStringList{"Edit1", "1", "15", "x", ""} << "请输入JavaScript命令";
        QTest::newRow("结果为假发送 without condition") << int(General) << QStringList{"Edit1", "2", "16", "", ""} << "请输入JavaScript命令";
        QTest::newRow("无条件发送 without condition") << int(General) << QStringList{"Edit1", "0", "22", "5", ""} << "";
        QTest::newRow("执行成功发送") << int(Action) << QStringList{"Edit1", "1", "22", "5"} << "";
    }
    void okChecks()
    {
        QFETCH(int, editor);
        QFETCH(QStringList, cells);
        QFETCH(QString, refusal);
        const QStringList stored = cells;
        QString receiver;
        bool stayedOpen = false;
        const bool ok = run(Editor(editor), &cells, [&](QDialog *dialog) {
            receiver = combo(dialog, "1002")->currentText();
            clickOk(dialog);
            stayedOpen = dialog->result() != QDialog::Accepted;
        });
        QCOMPARE(ok, refusal.isEmpty());
        QCOMPARE(stayedOpen, !refusal.isEmpty());
        QCOMPARE(f->prompt.texts(), refusal.isEmpty() ? QStringList() : QStringList{refusal});
        if (!ok)
            QCOMPARE(f->prompt.boxes.first().caption, QString());
        else
            QCOMPARE(cells, stored);
        // Only a receiver named exactly is selected.
        QCOMPARE(receiver, refusal == QStringLiteral("请选择接收者") ? QString() : stored.first());
    }

    // A stored row reopens as stored; choosing another type empties the parameter, and OK gives
    // the row back with the new type and what was typed.
    void newTypeEmptiesParameter()
    {
        QStringList cells{"Edit1", "1", "22", "?Grid1:人员姓名", "?Edit10>0"};
        QString type, parameter, condition, afterChoice;
        const bool ok = run(General, &cells, [&](QDialog *dialog) {
            type = combo(dialog, "1004")->currentText();
            parameter = edit(dialog, "1010")->toPlainText();
            condition = edit(dialog, "1011")->toPlainText();
            choose(combo(dialog, "1004"), QStringLiteral("更新字符"));
            afterChoice = edit(dialog, "1010")->toPlainText();
            edit(dialog, "1010")->setPlainText(QStringLiteral("NiHao"));
            clickOk(dialog);
        });
        QVERIFY(ok);
        QCOMPARE(type, QStringLiteral("给控件值"));
        QCOMPARE(parameter, QStringLiteral("?Grid1:人员姓名"));
        QCOMPARE(condition, QStringLiteral("?Edit10>0"));
        QCOMPARE(afterChoice, QString());
        QCOMPARE(cells, (QStringList{"Edit1", "1", "15", "NiHao", "?Edit10>0"}));
    }

    // The stored code selects its own name: 6 "打印", not the longer "打印预览" after it.
    void storedPrintTypes_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        QTest::newRow("6") << "6" << "打印";
        QTest::newRow("7") << "7" << "打印预览";
    }
    void storedPrintTypes()
    {
        QFETCH(QString, code);
        QFETCH(QString, name);
        QStringList cells{"W", "0", code, "17", ""};
        QString selected, parameter;
        QVERIFY(run(General, &cells, [&](QDialog *dialog) {
            selected = combo(dialog, "1004")->currentText();
            parameter = edit(dialog, "1010")->toPlainText();
            clickOk(dialog);
        }));
        QCOMPARE(selected, name);
        QCOMPARE(parameter, QStringLiteral("17"));
        QCOMPARE(cells, (QStringList{"W", "0", code, "17", ""}));
    }

    // A stored type the receiver's kind is not offered, or the editor does not know, opens with
    // no type chosen and survives OK.
    void unofferedTypeSurvivesOk_data()
    {
        QTest::addColumn<int>("editor");
        QTest::addColumn<QStringList>("cells");
        QTest::newRow("not for an edit") << int(General) << QStringList{"Edit1", "0", "9", "p", ""};
        QTest::newRow("unknown to the general editor") << int(General) << QStringList{"W", "0", "77", "<WORD/>", ""};
        QTest::newRow("unknown to the action editor") << int(Action) << QStringList{"Edit1", "0", "58", ""};
    }
    void unofferedTypeSurvivesOk()
    {
        QFETCH(int, editor);
        QFETCH(QStringList, cells);
        const QStringList stored = cells;
        int typeIndex = 0, typeCount = 0;
        QVERIFY(run(Editor(editor), &cells, [&](QDialog *dialog) {
            typeIndex = combo(dialog, "1004")->currentIndex();
            typeCount = combo(dialog, "1004")->count();
            clickOk(dialog);
        }));
        QCOMPARE(typeIndex, -1);
        QVERIFY(typeCount > 0);
        QCOMPARE(cells, stored);
        QVERIFY(f->prompt.boxes.isEmpty());
    }

    // "参数编辑" shows only for "导出Word"; it opens the Word-output editor (408) over the designed
    // window with the typed parameter, and the document that editor gives back lands in 1010 and
    // in the row; cancelling it leaves 1010 as it was.
    void wordParameterEditor()
    {
        const QString typed = QStringLiteral(R"(<WORD><GRID CTRL="Grid1" FIELD="姓名" DOT="t.dotx" SPLIT="0"/></WORD>)");
        QString wordId, windowName, handedIn, givenBack, afterCancel;
        QStringList grids;
        bool hiddenFirst = false, shownForWord = false, hiddenForPrint = false;
        const auto editWord = [&](QObject *object) {
            auto *word = qobject_cast<COutWordPar *>(object);
            wordId = word->objectName();
            windowName = word->Window.name;
            for (const DesignGrid &grid : word->Window.grids)
                grids << grid.name;
            handedIn = word->ParamText;
            auto *tree = word->findChild<QTreeWidget *>(QStringLiteral("1069"));
            tree->setCurrentItem(tree->topLevelItem(0)->child(0));
            word->findChild<QRadioButton *>(QStringLiteral("1013"))->click();
            word->findChild<QPushButton *>(QStringLiteral("1"))->click();
            givenBack = word->ParamText;
            return word->result();
        };
        QStringList cells{"W", "0", "-1", ""};
        const bool ok = run(Action, &cells, [&](QDialog *dialog) {
            auto *button = dialog->findChild<QPushButton *>(QStringLiteral("1001"));
            QCOMPARE(button->text(), QStringLiteral("参数编辑"));
            hiddenFirst = button->isHidden();
            choose(combo(dialog, "1004"), QStringLiteral("导出Word"));
            shownForWord = !button->isHidden();
            choose(combo(dialog, "1004"), QStringLiteral("打印"));
            hiddenForPrint = button->isHidden();
            choose(combo(dialog, "1004"), QStringLiteral("导出Word"));
            edit(dialog, "1010")->setPlainText(typed);
            f->prompt.dialogs.enqueue(editWord);
            button->click();
            // The second time the Word editor is cancelled.
            f->prompt.dialogs.enqueue([](QObject *object) {
                qobject_cast<QDialog *>(object)->findChild<QPushButton *>(QStringLiteral("2"))->click();
                return QDialog::Rejected;
            });
            afterCancel = edit(dialog, "1010")->toPlainText();
            button->click();
            QCOMPARE(edit(dialog, "1010")->toPlainText(), afterCancel);
            clickOk(dialog);
        });
        QVERIFY(hiddenFirst);
        QVERIFY(shownForWord);
        QVERIFY(hiddenForPrint);
        QCOMPARE(wordId, QStringLiteral("408"));
        QCOMPARE(windowName, QStringLiteral("W"));
        QCOMPARE(grids, QStringList{"Grid1"});
        QCOMPARE(handedIn, typed);
        QVERIFY(givenBack.contains(QStringLiteral("SPLIT=\"1\"")));
        QVERIFY(givenBack.contains(QStringLiteral("CTRL=\"Grid1\"")));
        QCOMPARE(afterCancel, givenBack);
        QVERIFY(ok);
        QCOMPARE(cells, (QStringList{"W", "0", "77", givenBack}));
    }

    // A list panel given the entry editors adds a row through the real editor, which opens
    // empty, and edits the selected row in it.
    void panelAddsThroughEditor_data()
    {
        QTest::addColumn<BehaviourKind>("kind");
        QTest::addColumn<QStringList>("row");
        QTest::newRow("messages") << BehaviourKind::MsgQueue
                                  << QStringList{"Edit1", "1", "22", "?Grid1:人员姓名", "?Edit10>0"};
        QTest::newRow("action messages") << BehaviourKind::ActionMsgQueue
                                         << QStringList{"Edit1", "1", "22", "?Grid1:人员姓名"};
    }
    void panelAddsThroughEditor()
    {
        QFETCH(BehaviourKind, kind);
        QFETCH(QStringList, row);
        BehaviourListPanel panel(kind, QStringLiteral("1001"), {QStringLiteral("1005"), QStringLiteral("增加")},
                                 {QStringLiteral("1006"), QStringLiteral("修改")},
                                 {QStringLiteral("1007"), QStringLiteral("删除")});
        AttachEntryEditor(&panel, f->view.get());
        int receiverIndex = 0, conditionIndex = 0, typeCount = 1;
        QString editorId;
        f->prompt.dialogs.enqueue([&](QObject *object) {
            auto *dialog = qobject_cast<QDialog *>(object);
            editorId = dialog->objectName();
            receiverIndex = combo(dialog, "1002")->currentIndex();
            conditionIndex = combo(dialog, "1003")->currentIndex();
            typeCount = combo(dialog, "1004")->count();
            choose(combo(dialog, "1002"), row[0]);
            combo(dialog, "1003")->setCurrentIndex(1);
            choose(combo(dialog, "1004"), QStringLiteral("给控件值"));
            edit(dialog, "1010")->setPlainText(row[3]);
            if (auto *condition = edit(dialog, "1011"))
                condition->setPlainText(row[4]);
            clickOk(dialog);
            return dialog->result();
        });
        panel.findChild<QPushButton *>(QStringLiteral("1005"))->click();
        QCOMPARE(editorId, kind == BehaviourKind::MsgQueue ? QStringLiteral("233") : QStringLiteral("244"));
        QCOMPARE(receiverIndex, -1);
        QCOMPARE(conditionIndex, -1);
        QCOMPARE(typeCount, 0);
        QCOMPARE(panel.RowCount(), 1);
        QCOMPARE(panel.Row(0), row);

        // Editing the row: it opens as added, and "确定" without changes keeps it.
        QString type, parameter;
        f->prompt.dialogs.enqueue([&](QObject *object) {
            auto *dialog = qobject_cast<QDialog *>(object);
            type = combo(dialog, "1004")->currentText();
            parameter = edit(dialog, "1010")->toPlainText();
            clickOk(dialog);
            return dialog->result();
        });
        panel.List()->setCurrentCell(0, 0);
        panel.findChild<QPushButton *>(QStringLiteral("1006"))->click();
        QCOMPARE(type, QStringLiteral("给控件值"));
        QCOMPARE(parameter, row[3]);
        QCOMPARE(panel.Row(0), row);
        QVERIFY(f->prompt.boxes.isEmpty());
    }
};

QTEST_MAIN(TestMessageEdit)
#include "tst_messageedit.moc"
