// The check box, checked list, date-time and map property dialogs on the designer's canvas (real
// system database): what they read and write, the check box's refusals in their order, message
// rows with an empty EXPRESSIONPAR, the map's parameter window kept for a typed text, and 退出
// (取消) writing nothing.
#include "foundation/QueryRequest.h"
#include "shell/RequestRoad.h"
#include "tests/designer/PropertyDialogRun.h"

class TestCheckProperties : public QObject {
    Q_OBJECT

    std::unique_ptr<props::Fixture> f;

    // Data collection windows below the designed window (node 40) and one below another node.
    bool storeChildWindows()
    {
        return f->db.execute("delete from model where ID in (7,8,71)")
            && f->db.execute("insert into model(ID,ParentID,NodeName,NodeType,ShowType) "
                             "values(71,40,'参数',3,1)")
            && f->db.execute("insert into model(ID,ParentID,NodeName,NodeType,ShowType) "
                             "values(7,40,'参数',3,1)")
            && f->db.execute("insert into model(ID,ParentID,NodeName,NodeType,ShowType) "
                             "values(8,99,'别处',3,1)");
    }

private slots:
    // The parameter-window list is filled through the program's query road.
    void initTestCase() { InstallRequestRoad(); }
    void cleanupTestCase() { SetQueryRequestHandler(nullptr); }
    void init() { f = std::make_unique<props::Fixture>(); }
    void cleanup() { f.reset(); }

    // The check box keeps "是"/"否" exactly, writes every field, and its two message rows each
    // carry an empty EXPRESSIONPAR.
    void checkBoxApply()
    {
        QVERIFY(f->openWith(design::FilledCheckBox(QStringLiteral("K"))));
        QStringList opened;
        f->properties([&](QDialog *d) {
            opened << d->findChild<QLineEdit *>("1013")->text()
                   << d->findChild<QLineEdit *>("1011")->text()
                   << d->findChild<QComboBox *>("1026")->currentText()
                   << d->findChild<QComboBox *>("1027")->currentText();
            QVERIFY(props::SetFields(d, {{"1010", "K2"},
                                         {"1013", "已婚"},
                                         {"1011", "是"},
                                         {"1012", "否"},
                                         {"1026", "不选"},
                                         {"1027", "提交"},
                                         {"1016", "0"},
                                         {"1017", "0"}}));
            props::Messages(d)->AppendRow({"E1", "0", "22", "?K2", ""});
            props::Messages(d)->AppendRow({"E2", "1", "22", "1", "?K2=='是'"});
            props::PressOk(d);
        });
        QCOMPARE(opened, (QStringList{"选择", "Y", "选中", "仅显示"}));
        QCOMPARE(f->view->Modified, 1);
        const auto r = f->record();
        QCOMPARE(QStringList({r->Str1, r->Str2, r->Str3, r->Str4}),
                 (QStringList{"K2", "已婚", "是", "否"}));
        QCOMPARE(QList<int>({r->Int6, r->Int7, r->Ext1, r->Ext2}), QList<int>({0, 0, 0, 0}));
        QCOMPARE(props::Receivers(r->Str5), (QStringList{"E1", "E2"}));
        const QStringList pars = props::ExpressionPars(r->Str5);
        QCOMPARE(pars, (QStringList{"", ""}));
        QVERIFY(!pars[0].isNull() && !pars[1].isNull());
    }

    // The check box names the first empty text only, in a box without a title, and writes
    // nothing.
    void checkBoxRefusals_data()
    {
        QTest::addColumn<QStringList>("emptied");
        QTest::addColumn<QString>("message");
        QTest::newRow("all four") << QStringList{"1010", "1013", "1011", "1012"}
                                  << QStringLiteral("控件名称不能为空");
        QTest::newRow("caption and values") << QStringList{"1013", "1011", "1012"}
                                            << QStringLiteral("显示名称不能为空");
        QTest::newRow("both values") << QStringList{"1011", "1012"}
                                     << QStringLiteral("选定字符串不能为空");
        QTest::newRow("unchecked value, all else filled")
            << QStringList{"1012"} << QStringLiteral("不选字符串不能为空");
    }
    void checkBoxRefusals()
    {
        QFETCH(QStringList, emptied);
        QFETCH(QString, message);
        QVERIFY(f->openWith(design::FilledCheckBox(QStringLiteral("K"))));
        const QVariantList before = props::AllSlots(*f->record());
        const int result = f->properties([&](QDialog *d) {
            QVERIFY(props::SetField(d, "1026", "不选"));
            for (const QString &name : emptied)
                QVERIFY(props::SetField(d, name, QString()));
            props::PressOk(d);
        });
        QCOMPARE(result, int(QDialog::Rejected));
        QCOMPARE(f->prompt.texts(), QStringList{message});
        QCOMPARE(f->prompt.boxes.first().caption, QString());
        QCOMPARE(props::AllSlots(*f->record()), before);
        QCOMPARE(f->view->Modified, 0);
    }

    // The date-time picker: "时间" is format 2; the flags, the role and the message rows (empty
    // EXPRESSIONPAR, a stored one emptied) are written.
    void dateTimeApply()
    {
        auto record = design::FilledDateTime(QStringLiteral("D"));
        record->Int6 = 0;
        record->Str2 = design::BehaviourList(
            {{{{"ACCEPT", "E1"}, {"SENDCON", "0"}, {"MESSAGETYPE", "22"}, {"MESSAGEPAR", "?D"},
               {"EXPRESSIONPAR", "x"}},
              ""}});
        QVERIFY(f->openWith(std::move(record)));
        QString openedFormat;
        f->properties([&](QDialog *d) {
            openedFormat = d->findChild<QComboBox *>("1026")->currentText();
            QVERIFY(props::SetFields(d, {{"1010", "D2"},
                                         {"1026", "时间"},
                                         {"1012", "提交"},
                                         {"1016", "0"},
                                         {"1039", "0"},
                                         {"1040", "0"}}));
            props::PressOk(d);
        });
        QCOMPARE(openedFormat, QStringLiteral("日期"));
        const auto r = f->record();
        QCOMPARE(r->Str1, QStringLiteral("D2"));
        QCOMPARE(QList<int>({r->Int6, r->Int7, r->Ext1, r->Ext2, r->Ext3}), QList<int>({2, 0, 0, 0, 0}));
        QCOMPARE(props::Receivers(r->Str2), QStringList{"E1"});
        QCOMPARE(props::ExpressionPars(r->Str2), QStringList{""});
    }

    // The checked list writes name, item source, role and flags.
    void checkedListApply()
    {
        QVERIFY(f->openWith(design::FilledCheckList(QStringLiteral("CL"))));
        QString openedSource;
        f->properties([&](QDialog *d) {
            openedSource = d->findChild<QPlainTextEdit *>("1011")->toPlainText();
            QVERIFY(props::SetFields(d, {{"1010", "CL2"},
                                         {"1011", "select name from users"},
                                         {"1023", "提交"},
                                         {"1039", "0"},
                                         {"1040", "0"}}));
            props::PressOk(d);
        });
        QCOMPARE(openedSource, QStringLiteral("a;b"));
        const auto r = f->record();
        QCOMPARE(QStringList({r->Str1, r->Str2}), (QStringList{"CL2", "select name from users"}));
        QCOMPARE(QList<int>({r->Int6, r->Ext1, r->Ext2}), QList<int>({0, 0, 0}));
    }

    // Checked list and date-time refuse an empty name (box without a title), writing nothing.
    void emptyNameRefused_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("checked list") << int(CK_CHECKLISTBOX);
        QTest::newRow("date-time") << int(CK_DATETIME);
    }
    void emptyNameRefused()
    {
        QFETCH(int, kind);
        QVERIFY(f->openWith(design::Filled(kind, QStringLiteral("C"))));
        const QVariantList before = props::AllSlots(*f->record());
        const int result = f->properties([](QDialog *d) {
            QVERIFY(props::SetFields(d, {{"1010", ""}, {"1039", "0"}}));
            props::PressOk(d);
        });
        QCOMPARE(result, int(QDialog::Rejected));
        QCOMPARE(f->prompt.texts(), QStringList{QStringLiteral("控件名称不能为空")});
        QCOMPARE(f->prompt.boxes.first().caption, QString());
        QCOMPARE(props::AllSlots(*f->record()), before);
    }

    // The map lists the data collection windows below the designed window, sorted after the
    // empty item, and opens on the stored one; a typed text that is no item keeps the stored
    // parameter window, the empty item clears it, another item replaces it. Every input is
    // accepted, an empty name included.
    void mapParameterWindow_data()
    {
        QTest::addColumn<QString>("choice");
        QTest::addColumn<QString>("written");
        QTest::newRow("typed text") << QStringLiteral("手写窗口") << QStringLiteral("参数-7");
        QTest::newRow("empty item") << QString() << QString();
        QTest::newRow("other item") << QStringLiteral("参数-71") << QStringLiteral("参数-71");
    }
    void mapParameterWindow()
    {
        QFETCH(QString, choice);
        QFETCH(QString, written);
        QVERIFY(f->openWith(design::FilledMap(QStringLiteral("M"))));
        QVERIFY(storeChildWindows());
        QStringList items;
        QString opened;
        f->properties([&](QDialog *d) {
            auto *list = d->findChild<QComboBox *>("1002");
            for (int i = 0; i < list->count(); ++i)
                items << list->itemText(i);
            opened = list->currentText();
            QVERIFY(props::SetFields(d, {{"1002", choice},
                                         {"1010", ""},
                                         {"1011", "select x,y from track"},
                                         {"1019", "select t,c,p from marks where id='?1'"},
                                         {"1039", "0"}}));
            props::PressOk(d);
        });
        QCOMPARE(items, (QStringList{"", "参数-7", "参数-71"}));
        QCOMPARE(opened, QStringLiteral("参数-7"));
        QCOMPARE(f->prompt.boxes.size(), 0);
        QCOMPARE(f->view->Modified, 1);
        const auto r = f->record();
        QCOMPARE(r->Str2, written);
        QCOMPARE(QStringList({r->Str1, r->Str3, r->Str4}),
                 (QStringList{"", "select x,y from track", "select t,c,p from marks where id='?1'"}));
        QCOMPARE(r->Ext1, 0);
    }

    // 退出 / 取消 after changing every field leaves the record and the modified flag as they were.
    void cancelWritesNothing_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<props::Edits>("edits");
        QTest::newRow("check box")
            << int(CK_CHECK)
            << props::Edits{{"1010", "x"}, {"1013", "x"}, {"1011", "x"}, {"1012", "x"},
                            {"1026", "不选"}, {"1027", "提交"}, {"1016", "0"}, {"1017", "0"}};
        QTest::newRow("checked list")
            << int(CK_CHECKLISTBOX)
            << props::Edits{{"1010", "x"}, {"1011", "x"}, {"1023", "提交"}, {"1039", "0"}, {"1040", "0"}};
        QTest::newRow("date-time")
            << int(CK_DATETIME)
            << props::Edits{{"1010", "x"}, {"1026", "日期"}, {"1012", "提交"}, {"1016", "0"},
                            {"1039", "0"}, {"1040", "0"}};
        QTest::newRow("map")
            << int(CK_DITU)
            << props::Edits{{"1010", "x"}, {"1002", ""}, {"1011", "x"}, {"1019", "x"}, {"1039", "0"}};
    }
    void cancelWritesNothing()
    {
        QFETCH(int, kind);
        QFETCH(props::Edits, edits);
        QVERIFY(f->openWith(design::Filled(kind, QStringLiteral("C"))));
        QVERIFY(storeChildWindows());
        const QVariantList before = props::AllSlots(*f->record());
        f->properties([&](QDialog *d) {
            QVERIFY(props::SetFields(d, edits));
            if (BehaviourListPanel *panel = props::Messages(d))
                panel->AppendRow({"E9", "0", "22", "", ""});
            props::PressCancel(d);
        });
        QCOMPARE(props::AllSlots(*f->record()), before);
        QCOMPARE(f->view->Modified, 0);
    }
};

QTEST_MAIN(TestCheckProperties)
#include "tst_checkproperties.moc"
