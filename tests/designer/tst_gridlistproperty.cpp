// The pick list's property dialog: the texts, role and hidden flag it writes, the column formats
// of the statement's fields (types from the query, stored formats copied, a field the statement
// lost dropped), Cancel, and the role and hidden flag stored in the design record and read back
// by the designer and the run-time builder.
#include "controls/CEditListCtrl.h"
#include "controls/CGridList.h"
#include "designer/CGridListProperty.h"
#include "designer/PropertyHelpers.h"
#include "panel/ControlBuilders.h"
#include "tests/designer/GridSheetFixture.h"

#include <QCheckBox>
#include <QPushButton>
#include <QTest>

using namespace gridsheet;

namespace {

const QString kStoredFormats = QStringLiteral(
    "<ITEM><ITEM WIDTH=\"70\" PRECISION=\"\" DATEFORMAT=\"\" TYPE=\"3\">ID</ITEM>"
    "<ITEM WIDTH=\"90\" PRECISION=\"2\" DATEFORMAT=\"\" TYPE=\"3\">QTY</ITEM></ITEM>");

} // namespace

class TestGridListProperty : public QObject {
    Q_OBJECT

private slots:
    // Opening shows the stored rows; an edited statement, once left, lists its fields with their
    // types from the query and the stored formats of fields it still has; OK writes everything.
    void okWritesTextsRoleHiddenAndFormats()
    {
        Fixture f;
        QVERIFY(f.open());
        CGridList list;
        list.Name = QStringLiteral("P");
        list.DataSql = QStringLiteral("select ID,QTY from T");
        list.ShowFormat = kStoredFormats;
        CGridListProperty dialog;
        dialog.List = &list;
        dialog.OnInitDialog();
        QCOMPARE(dialog.FormatList()->rowCount(), 2);
        QCOMPARE(combo(&dialog, "1027")->currentIndex(), 0);
        child<QPlainTextEdit>(&dialog, "1012")->setPlainText(QStringLiteral("select ID,CODE from T where ID=?K"));
        dialog.OnSqlFocusLost();
        QList<DataReplyColumn> columns;
        QVERIFY(QueryStatementColumns(QStringLiteral("select ID,CODE from T"), &columns));
        child<QLineEdit>(&dialog, "1011")->setText(QStringLiteral("CODE"));
        combo(&dialog, "1027")->setCurrentIndex(1); // 仅显示
        child<QCheckBox>(&dialog, "1016")->setChecked(true);
        dialog.OnOK();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        CDlgFile1 r;
        r.Kind = 27;
        QVERIFY(SaveDesignSlots(&list, r));
        QCOMPARE(r.Str2, QStringLiteral("select ID,CODE from T where ID=?K"));
        QCOMPARE(r.Str3, QStringLiteral("CODE"));
        QCOMPARE(r.Str4, QStringLiteral("<ITEM><ITEM WIDTH=\"70\" PRECISION=\"\" DATEFORMAT=\"\" TYPE=\"%1\">ID</ITEM>"
                                        "<ITEM WIDTH=\"\" PRECISION=\"\" DATEFORMAT=\"\" TYPE=\"%2\">CODE</ITEM></ITEM>")
                             .arg(columns.at(0).type)
                             .arg(columns.at(1).type));
        QCOMPARE(r.Int5, 1);
        QCOMPARE(r.Ext1, 1);
    }

    // Cancel leaves the list as it was; a list without formats opens with no rows.
    void cancelLeavesTheList()
    {
        Fixture f;
        QVERIFY(f.open());
        CGridList list;
        list.Name = QStringLiteral("P");
        f.prompt.dialogs.enqueue([](QObject *object) {
            auto *dialog = static_cast<CGridListProperty *>(object);
            if (dialog->FormatList()->rowCount() != 0)
                return 0;
            child<QLineEdit>(dialog, "1010")->setText(QStringLiteral("X"));
            dialog->findChild<QPushButton *>(QStringLiteral("2"))->click();
            return dialog->result();
        });
        CGridListProperty dialog;
        dialog.List = &list;
        QCOMPARE(dialog.DoModal(), 0);
        QCOMPARE(list.Name, QStringLiteral("P"));
    }

    // A hidden display-only list keeps both flags through a save and a load: the designer shows
    // it anyway, the run-time builder creates it hidden.
    void roleAndHiddenReadBack()
    {
        Fixture f;
        auto record = design::PickList(QStringLiteral("P"), QStringLiteral("select ID from T"), QStringLiteral("ID"),
                                       QString());
        record->Int5 = 1;
        record->Ext1 = 1;
        auto root = design::Window(QStringLiteral("Dlg0"), 400, 300, 2);
        root->Children.push_back(design::PickList(QStringLiteral("P"), QStringLiteral("select 1"), QString(), QString()));
        root->Children.back()->Int5 = 1;
        root->Children.back()->Ext1 = 1;
        QVERIFY(f.canvas::Fixture::open(kWindowId, *root));
        auto *onCanvas = qobject_cast<CGridList *>(f.named(QStringLiteral("P")));
        QVERIFY(onCanvas);
        QVERIFY(onCanvas->isVisible());
        QCOMPARE(onCanvas->Role, 1);
        QCOMPARE(onCanvas->Hidden, 1);

        QWidget parent;
        parent.resize(400, 300);
        parent.show();
        ControlBuildContext context;
        QWidget *built = ControlBuilderFor(27)(*record, context, QRect(5, 5, 200, 100), &parent);
        QVERIFY(built);
        QVERIFY(!built->isVisible());
        QCOMPARE(static_cast<CGridList *>(built)->Role, 1);
    }
};

QTEST_MAIN(TestGridListProperty)
#include "tst_gridlistproperty.moc"
