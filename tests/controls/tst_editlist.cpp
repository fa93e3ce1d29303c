// The editable list of the dialogs: in-place editors, keyboard moves from cell to cell, Esc, the
// double click its parent sees twice, and lists that close while another list edits.
#include "controls/CEditListCtrl.h"

#include <QAbstractItemView>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

// A 3 x 3 list with texts "r,c", label editing on; column 2 a drop-down column.
std::unique_ptr<CEditListCtrl> makeList()
{
    auto list = std::make_unique<CEditListCtrl>();
    list->resize(400, 200);
    list->setColumnCount(3);
    list->setRowCount(3);
    list->m_nColumnCount = 3;
    list->m_bEditLabels = true;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            list->setItem(r, c, new QTableWidgetItem(QStringLiteral("%1,%2").arg(r).arg(c)));
    list->SetColumnComboItems(2, {QStringLiteral("甲"), QStringLiteral("乙")});
    list->show();
    return list;
}

} // namespace

class TestEditList : public QObject {
    Q_OBJECT

private slots:
    // A key in the text editor of cell (row, column) after typing "x": what the cell holds and
    // which editor is open afterwards (-1 for none).
    void keysEndTheEdit_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("cellText");
        QTest::addColumn<int>("nextRow");
        QTest::addColumn<int>("nextColumn");
        QTest::newRow("Right opens the neighbour") << 0 << 0 << int(Qt::Key_Right) << "x" << 0 << 1;
        QTest::newRow("Down opens the row below") << 0 << 1 << int(Qt::Key_Down) << "x" << 1 << 1;
        QTest::newRow("Left opens the neighbour") << 1 << 1 << int(Qt::Key_Left) << "x" << 1 << 0;
        QTest::newRow("Up at the top only ends") << 0 << 0 << int(Qt::Key_Up) << "x" << -1 << -1;
        QTest::newRow("Left at column 0 only ends") << 2 << 0 << int(Qt::Key_Left) << "x" << -1 << -1;
        QTest::newRow("Enter stores") << 1 << 0 << int(Qt::Key_Return) << "x" << -1 << -1;
        QTest::newRow("PageDown only ends") << 1 << 0 << int(Qt::Key_PageDown) << "x" << -1 << -1;
        QTest::newRow("Esc restores") << 1 << 1 << int(Qt::Key_Escape) << "1,1" << -1 << -1;
    }
    void keysEndTheEdit()
    {
        QFETCH(int, row);
        QFETCH(int, column);
        QFETCH(int, key);
        QFETCH(QString, cellText);
        QFETCH(int, nextRow);
        QFETCH(int, nextColumn);
        auto list = makeList();
        list->OpenCellEditor(row, column);
        CCellEditBox *edit = list->TextEditor();
        QVERIFY(edit && edit->isVisible());
        QCOMPARE(edit->text(), QStringLiteral("%1,%2").arg(row).arg(column));
        QTest::keyClick(edit, Qt::Key_X); // replaces the selected text
        QTest::keyClick(edit, Qt::Key(key));
        QCOMPARE(list->GetCellText(row, column), cellText);
        if (nextRow < 0) {
            QVERIFY(!edit->isVisible());
            return;
        }
        QVERIFY(edit->isVisible());
        QCOMPARE(edit->m_nRow, nextRow);
        QCOMPARE(edit->m_nCol, nextColumn);
        QCOMPARE(edit->text(), QStringLiteral("%1,%2").arg(nextRow).arg(nextColumn));
    }

    void dropDownAndRestrictedColumns()
    {
        auto list = makeList();
        // A read-only column that is also a drop-down column still opens the drop-down.
        list->m_ReadOnlyColumns = {1, 2};
        list->setItem(0, 2, new QTableWidgetItem(QStringLiteral("乙")));
        list->OpenCellEditor(0, 1);
        QVERIFY(!list->TextEditor() || !list->TextEditor()->isVisible());
        list->OpenCellEditor(0, 2);
        CCellComboBox *combo = list->DropDownEditor();
        QVERIFY(combo && combo->isVisible());
        QCOMPARE(combo->currentText(), QStringLiteral("乙"));
        combo->setCurrentIndex(0);
        QTest::keyClick(combo, Qt::Key_Return);
        QCOMPARE(list->GetCellText(0, 2), QStringLiteral("甲"));

        // Characters outside the allowed ones are dropped.
        list->m_ReadOnlyColumns.clear();
        list->m_AllowedChars[0] = QStringLiteral("0123456789");
        list->OpenCellEditor(1, 0);
        QTest::keyClicks(list->TextEditor(), QStringLiteral("1a2"));
        QTest::keyClick(list->TextEditor(), Qt::Key_Return);
        QCOMPARE(list->GetCellText(1, 0), QStringLiteral("12"));

        // Without the label-editing style nothing opens.
        list->m_bEditLabels = false;
        list->OpenCellEditor(2, 0);
        QVERIFY(!list->TextEditor()->isVisible());
    }

    // A choice made in the drop-down list with the mouse (or Enter in the list) is what the cell
    // keeps once the list closes.
    void dropDownChoiceIsKept_data()
    {
        QTest::addColumn<bool>("mouse");
        QTest::newRow("mouse") << true;
        QTest::newRow("Enter in the list") << false;
    }
    void dropDownChoiceIsKept()
    {
        QFETCH(bool, mouse);
        auto list = makeList();
        QVERIFY(QTest::qWaitForWindowExposed(list.get()));
        list->OpenCellEditor(1, 2);
        CCellComboBox *combo = list->DropDownEditor();
        QVERIFY(combo && combo->isVisible());
        combo->showPopup();
        QAbstractItemView *popup = combo->view();
        QTRY_VERIFY(popup->isVisible());
        const QModelIndex second = popup->model()->index(1, 0);
        if (mouse) {
            const QPoint at = popup->visualRect(second).center();
            QTest::mouseMove(popup->viewport(), at);
            QTest::mouseClick(popup->viewport(), Qt::LeftButton, {}, at);
        } else {
            popup->setCurrentIndex(second);
            QTest::keyClick(popup, Qt::Key_Return);
        }
        QTRY_VERIFY(!combo->isVisible());
        QCOMPARE(list->GetCellText(1, 2), QStringLiteral("乙"));
    }

    void doubleClickReachesTheParentTwice_data()
    {
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("edits");
        QTest::newRow("plain") << int(Qt::NoModifier) << true;
        QTest::newRow("Shift") << int(Qt::ShiftModifier) << false;
        QTest::newRow("Ctrl") << int(Qt::ControlModifier) << false;
    }
    void doubleClickReachesTheParentTwice()
    {
        QFETCH(int, modifiers);
        QFETCH(bool, edits);
        auto list = makeList();
        QSignalSpy parentSees(list.get(), &QTableWidget::cellDoubleClicked);
        const QPoint cell = list->visualRect(list->model()->index(1, 0)).center();
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::KeyboardModifiers(modifiers), cell);
        QCOMPARE(list->currentRow(), 1);
        QCOMPARE(parentSees.count(), edits ? 2 : 1);
        QCOMPARE(list->TextEditor() && list->TextEditor()->isVisible(), edits);
    }

    // Each list owns its editors: closing one list while another edits leaves the other's
    // editor working (run under the address sanitizer in CI).
    void closingOneListLeavesTheOthersEditor()
    {
        auto first = makeList();
        auto second = makeList();
        first->OpenCellEditor(0, 0);
        second->OpenCellEditor(1, 1);
        CCellEditBox *edit = second->TextEditor();
        QVERIFY(edit && edit->isVisible());
        first.reset();
        QVERIFY(edit->isVisible());
        QTest::keyClicks(edit, QStringLiteral("y"));
        QTest::keyClick(edit, Qt::Key_Return);
        QCOMPARE(second->GetCellText(1, 1), QStringLiteral("y"));
        // A list destroyed while its own editor is open reports nothing.
        second->OpenCellEditor(2, 2);
        second.reset();
    }
};

QTEST_MAIN(TestEditList)
#include "tst_editlist.moc"
