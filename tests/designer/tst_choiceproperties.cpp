// The select box and radio button property dialogs on the designer's canvas (real system
// database): what they read and write, EXPRESSIONPAR left out by the select box and emptied by
// the radio button, the refusals in their order, and 退出 writing nothing.
#include "controls/CListBoxCh.h"
#include "controls/CRadioBtn.h"
#include "res/Strings.h"
#include "tests/designer/PropertyDialogRun.h"

namespace {

const QString kStoredMessages = design::BehaviourList(
    {{{{"ACCEPT", "E1"}, {"SENDCON", "2"}, {"MESSAGETYPE", "22"}, {"MESSAGEPAR", "1"},
       {"EXPRESSIONPAR", "old"}},
      "?R1==1"}});

std::unique_ptr<CDlgFile1> filledOf(int kind)
{
    auto r = design::Filled(kind, QStringLiteral("C"));
    if (kind == CK_RADIO)
        r->Str3 = kStoredMessages;
    return r;
}

} // namespace

class TestChoiceProperties : public QObject {
    Q_OBJECT

    std::unique_ptr<props::Fixture> f;

private slots:
    void init() { f = std::make_unique<props::Fixture>(); }
    void cleanup() { f.reset(); }

    // The select box opens with its stored values and writes every field; the fixed items and
    // the "@1" default are stored exactly, 提交 is role 0, and the message rows carry no
    // EXPRESSIONPAR.
    void selectBoxApply()
    {
        QVERIFY(f->openWith(design::FilledDropDown(QStringLiteral("S"))));
        QStringList opened;
        f->properties([&](QDialog *d) {
            opened << d->findChild<QComboBox *>("style")->currentText()
                   << d->findChild<QComboBox *>("role")->currentText()
                   << d->findChild<QLineEdit *>("defaultItem")->text()
                   << d->findChild<QPlainTextEdit *>("source")->toPlainText()
                   << QString::number(d->findChild<QCheckBox *>("sendOnAssign")->isChecked());
            QVERIFY(props::SetFields(d, {{"name", "S2"},
                                         {"source", "A;B;C"},
                                         {"defaultItem", "@1"},
                                         {"style", "DropDown"},
                                         {"role", "提交"},
                                         {"allowNull", "1"},
                                         {"sendOnAssign", "0"},
                                         {"hidden", "0"},
                                         {"saveFirst", "0"}}));
            props::Messages(d)->AppendRow({"E1", "0", "22", "?S2", "1==1"});
            props::PressOk(d);
        });
        QCOMPARE(opened, (QStringList{"DropList", "仅显示", "@1", "a;b;c", "1"}));
        QCOMPARE(f->view->Modified, 1);
        const auto r = f->record();
        QCOMPARE(r->Str1, QStringLiteral("S2"));
        QCOMPARE(r->Str2, QStringLiteral("A;B;C"));
        QCOMPARE(r->Str4, QStringLiteral("@1"));
        QCOMPARE(QList<int>({r->Int6, r->Int7}), QList<int>({0, 0}));
        QCOMPARE(QList<int>({r->Ext1, r->Ext2, r->Ext3, r->Ext4}), QList<int>({1, 0, 0, 0}));
        QCOMPARE(props::Receivers(r->Str3), QStringList{"E1"});
        QVERIFY(!r->Str3.contains(QStringLiteral("EXPRESSIONPAR")));
    }

    // The radio button writes name, caption and default state; its stored message row comes
    // back with an empty EXPRESSIONPAR and its condition, a new row with one too.
    void radioApply()
    {
        QVERIFY(f->openWith(filledOf(CK_RADIO)));
        QString openedDefault;
        f->properties([&](QDialog *d) {
            openedDefault = d->findChild<QComboBox *>("defaultState")->currentText();
            QVERIFY(props::SetFields(d, {{"name", "R2"}, {"caption", "男"}, {"defaultState", "不选"}}));
            props::Messages(d)->AppendRow({"E2", "0", "22", "2", ""});
            props::PressOk(d);
        });
        QCOMPARE(openedDefault, QStringLiteral("选中"));
        const auto r = f->record();
        QCOMPARE(r->Str1, QStringLiteral("R2"));
        QCOMPARE(r->Str2, QStringLiteral("男"));
        QCOMPARE(r->Int5, 0);
        QCOMPARE(props::Receivers(r->Str3), (QStringList{"E1", "E2"}));
        QCOMPARE(props::ExpressionPars(r->Str3), (QStringList{"", ""}));
        QVERIFY(!props::ExpressionPars(r->Str3).first().isNull());
        QVERIFY(r->Str3.contains(QStringLiteral("?R1==1")));
    }

    // Refusals: the first empty required text is the only one named, in a box with the
    // application's title; nothing is written and the dialog stays open.
    void refusals_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<props::Edits>("edits");
        QTest::addColumn<QString>("message");
        QTest::newRow("radio, name and caption empty")
            << int(CK_RADIO) << props::Edits{{"name", ""}, {"caption", ""}}
            << QStringLiteral("控件名称不能为空");
        QTest::newRow("radio, caption empty")
            << int(CK_RADIO) << props::Edits{{"caption", ""}} << QStringLiteral("显示名称不能为空");
        QTest::newRow("select box, name empty")
            << int(CK_LISTBOX) << props::Edits{{"name", ""}, {"source", "x"}}
            << QStringLiteral("控件名称不能为空");
    }
    void refusals()
    {
        QFETCH(int, kind);
        QFETCH(props::Edits, edits);
        QFETCH(QString, message);
        QVERIFY(f->openWith(filledOf(kind)));
        const QVariantList before = props::AllSlots(*f->record());
        const int result = f->properties([&](QDialog *d) {
            QVERIFY(props::SetFields(d, edits));
            props::PressOk(d);
        });
        QCOMPARE(result, int(QDialog::Rejected));
        QCOMPARE(f->prompt.texts(), QStringList{message});
        QCOMPARE(f->prompt.boxes.first().caption, res::AFX_IDS_APP_TITLE);
        QCOMPARE(props::AllSlots(*f->record()), before);
        QCOMPARE(f->view->Modified, 0);
    }

    // 退出 after changing every field leaves the record and the modified flag as they were.
    void exitWritesNothing_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<props::Edits>("edits");
        QTest::newRow("select box")
            << int(CK_LISTBOX)
            << props::Edits{{"name", "X"}, {"source", "select 1"}, {"style", "DropDown"},
                            {"defaultItem", "q"}, {"role", "提交"}, {"allowNull", "1"},
                            {"sendOnAssign", "0"}, {"hidden", "0"}, {"saveFirst", "0"}};
        QTest::newRow("radio")
            << int(CK_RADIO)
            << props::Edits{{"name", "X"}, {"caption", "Y"}, {"defaultState", "不选"}};
    }
    void exitWritesNothing()
    {
        QFETCH(int, kind);
        QFETCH(props::Edits, edits);
        QVERIFY(f->openWith(filledOf(kind)));
        const QVariantList before = props::AllSlots(*f->record());
        f->properties([&](QDialog *d) {
            QVERIFY(props::SetFields(d, edits));
            props::Messages(d)->AppendRow({"E9", "0", "22", "", ""});
            props::PressCancel(d);
        });
        QCOMPARE(props::AllSlots(*f->record()), before);
        QCOMPARE(f->view->Modified, 0);
    }
};

QTEST_MAIN(TestChoiceProperties)
#include "tst_choiceproperties.moc"
