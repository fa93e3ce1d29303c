// The group box, rich edit, OLE container and picture property dialogs on the designer's canvas
// (real system database): each opens with the stored values, writes its fields with 应用 (an
// empty name included) and writes nothing with 退出.
#include "tests/designer/PropertyDialogRun.h"

using SlotValues = QList<QPair<QString, int>>;

// Both tests drive one dialog run: the fixture opens a design holding one prefilled control, shows
// that control's property dialog and passes the open dialog to a callback. The callback edits
// fields by object name and presses a button, and the record and the canvas's modified flag are
// checked once the dialog is gone.
class TestContainerProperties : public QObject {
    Q_OBJECT

    std::unique_ptr<props::Fixture> f;

private slots:
    // Qt Test calls this before each data row, so a row starts on a fresh fixture and sees nothing
    // of the edits made by the row before.
    void init() { f = std::make_unique<props::Fixture>(); }
    void cleanup() { f.reset(); }

    // The stored values show on opening; the edits land in the slots named, the name emptied.
    void applyWritesSlots_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QStringList>("opened"); // field = shown text, checked as 0/1
        QTest::addColumn<props::Edits>("edits");
        QTest::addColumn<SlotValues>("written");
        // valType goes to 无值 and then back to 多选值, so the edits must be applied in order: the last
        // one decides and Int5 ends as 2.
        QTest::newRow("group box, 多选值")
            << int(CK_GROUP) << QStringList{"caption=框", "valType=多选值", "hidden=1", "saveFirst=1"}
            << props::Edits{{"caption", "分组"}, {"valType", "无值"}, {"valType", "多选值"},
                            {"hidden", "0"}, {"saveFirst", "0"}}
            << SlotValues{{"Int5", 2}, {"Ext1", 0}, {"Ext2", 0}};
        // With an empty opened list the check of shown values has nothing to compare. hidden and
        // saveFirst are not edited here, so Ext1 keeps its stored 1.
        QTest::newRow("group box, 单选值")
            << int(CK_GROUP) << QStringList{}
            << props::Edits{{"valType", "单选值"}} << SlotValues{{"Int5", 1}, {"Ext1", 1}};
        // allowNull goes from 0 to 1 and lands in Ext1, a slot that holds hidden for a picture, so
        // what a slot means depends on the control's kind.
        QTest::newRow("rich edit")
            << int(CK_RICHEDIT) << QStringList{"role=仅显示", "allowNull=0", "hidden=1"}
            << props::Edits{{"role", "提交"}, {"allowNull", "1"}, {"hidden", "0"}}
            << SlotValues{{"Int6", 0}, {"Ext1", 1}, {"Ext2", 0}};
        QTest::newRow("OLE container")
            << int(CK_OLE) << QStringList{"role=仅显示", "hidden=1"}
            << props::Edits{{"role", "提交"}, {"hidden", "0"}} << SlotValues{{"Int5", 0}, {"Ext1", 0}};
        // Ext2 tells the two display modes apart: 0 for fitWindow, 1 for keepAspect in the next
        // row. The dialog opens with fitWindow on, so choosing keepAspect first makes fitWindow a
        // real change, and Ext1 stays 1 because hidden is not touched.
        QTest::newRow("picture, 按窗口比例显示")
            << int(CK_PICTURE) << QStringList{"role=仅显示", "hidden=1", "fitWindow=1"}
            << props::Edits{{"keepAspect", ""}, {"fitWindow", ""}, {"role", "提交"}}
            << SlotValues{{"Ext2", 0}, {"Int5", 0}, {"Ext1", 1}};
        QTest::newRow("picture, 按图像比例显示")
            << int(CK_PICTURE) << QStringList{}
            << props::Edits{{"keepAspect", ""}, {"hidden", "0"}} << SlotValues{{"Ext2", 1}, {"Ext1", 0}};
    }
    void applyWritesSlots()
    {
        QFETCH(int, kind);
        QFETCH(QStringList, opened);
        QFETCH(props::Edits, edits);
        QFETCH(SlotValues, written);
        QVERIFY(f->openWith(design::Filled(kind, QStringLiteral("C"))));
        QStringList shown;
        // The callback runs while the dialog is open; shown is captured by reference so that it
        // can be compared after the dialog has closed.
        const int result = f->properties([&](QDialog *d) {
            for (const QString &entry : opened) {
                const QString name = entry.section(u'=', 0, 0);
                // If the dialog has no such field this is null, the casts below give null too,
                // nothing is added to shown, and the comparison with opened fails.
                QWidget *field = d->findChild<QWidget *>(name);
                if (auto *edit = qobject_cast<QLineEdit *>(field))
                    shown << name + u'=' + edit->text();
                else if (auto *list = qobject_cast<QComboBox *>(field))
                    shown << name + u'=' + list->currentText();
                else if (auto *button = qobject_cast<QAbstractButton *>(field))
                    shown << name + u'=' + QString::number(button->isChecked() ? 1 : 0);
            }
            QCOMPARE(d->findChild<QLineEdit *>("name")->text(), QStringLiteral("C"));
            QVERIFY(props::SetFields(d, edits));
            QVERIFY(props::SetField(d, "name", QString()));
            props::PressOk(d);
        });
        QCOMPARE(shown, opened);
        QCOMPARE(result, int(QDialog::Accepted));
        QCOMPARE(f->prompt.boxes.size(), 0);
        QCOMPARE(f->view->Modified, 1);
        const auto r = f->record();
        QCOMPARE(r->Str1, QString());
        // A row lists just the slots it cares about; the others are not compared here.
        for (const auto &[slot, value] : written)
            QCOMPARE(props::Slot(*r, slot).toInt(), value);
        // The first group box row is the one that edits the caption, and its non-empty opened list
        // tells it from the second.
        if (kind == CK_GROUP && opened.size() > 0)
            QCOMPARE(r->Str2, QStringLiteral("分组"));
    }

    // 退出 after changing every field leaves the record and the modified flag as they were.
    void exitWritesNothing_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<props::Edits>("edits");
        QTest::newRow("group box")
            << int(CK_GROUP)
            << props::Edits{{"name", ""}, {"caption", "c"}, {"valType", "无值"}, {"hidden", "0"},
                            {"saveFirst", "0"}};
        QTest::newRow("rich edit")
            << int(CK_RICHEDIT)
            << props::Edits{{"name", ""}, {"allowNull", "1"}, {"role", "提交"}, {"hidden", "0"}};
        QTest::newRow("OLE container")
            << int(CK_OLE) << props::Edits{{"name", ""}, {"role", "提交"}, {"hidden", "0"}};
        QTest::newRow("picture")
            << int(CK_PICTURE)
            << props::Edits{{"name", ""}, {"role", "提交"}, {"hidden", "0"}, {"keepAspect", ""}};
    }
    void exitWritesNothing()
    {
        QFETCH(int, kind);
        QFETCH(props::Edits, edits);
        QVERIFY(f->openWith(design::Filled(kind, QStringLiteral("C"))));
        // A copy of the whole record taken before the dialog runs, so a write to a slot no edit
        // was aimed at would show up as well.
        const QVariantList before = props::AllSlots(*f->record());
        f->properties([&](QDialog *d) {
            QVERIFY(props::SetFields(d, edits));
            props::PressCancel(d);
        });
        QCOMPARE(props::AllSlots(*f->record()), before);
        QCOMPARE(f->view->Modified, 0);
    }
};

QTEST_MAIN(TestContainerProperties)
#include "tst_containerproperties.moc"
