// The colour check list: checking an item asks for a colour and the item is drawn on it, a
// cancelled choice keeps the old colour, a click on a checked item's text changes it, unchecking
// clears it.
#include "controls/CColorListBox.h"
#include "tests/common/ScriptedPrompt.h"

#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTest>

namespace {

// The colour drawn at the right end of the item's row, away from the check box and the text.
QColor drawnColour(CColorListBox &list, QListWidgetItem *item)
{
    const QRect rect = list.visualItemRect(item);
    const QImage image = list.viewport()->grab().toImage();
    return image.pixelColor(rect.right() - 3, rect.center().y());
}

QPoint checkBoxOf(CColorListBox &list, QListWidgetItem *item)
{
    QStyleOptionViewItem option;
    option.initFrom(&list);
    option.rect = list.visualItemRect(item);
    option.features = QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
    return list.style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, &list).center();
}

} // namespace

class TestColorListBox : public QObject {
    Q_OBJECT
private slots:
    void checkingTakesTheAnsweredColour()
    {
        ScriptedPrompt prompt;
        CColorListBox list;
        list.resize(200, 120);
        QListWidgetItem *item = list.AddItem(QStringLiteral("销售额"));
        list.AddItem(QStringLiteral("成本"));
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        const QColor window = drawnColour(list, item);

        prompt.colours.enqueue(QColor(200, 40, 30));
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, checkBoxOf(list, item));
        QCOMPARE(item->checkState(), Qt::Checked);
        QCOMPARE(CColorListBox::ItemColour(item), 0x1E28C8u);
        QCOMPARE(drawnColour(list, item), QColor(200, 40, 30));

        // A cancelled choice on the text keeps the colour; an answered one changes it.
        const QPoint text = list.visualItemRect(item).center();
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, text);
        QCOMPARE(CColorListBox::ItemColour(item), 0x1E28C8u);
        prompt.colours.enqueue(QColor(10, 180, 60));
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, text);
        QCOMPARE(drawnColour(list, item), QColor(10, 180, 60));

        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, checkBoxOf(list, item));
        QCOMPARE(item->checkState(), Qt::Unchecked);
        QCOMPARE(CColorListBox::ItemColour(item), 0u);
        QCOMPARE(drawnColour(list, item), window);
    }
};

QTEST_MAIN(TestColorListBox)
#include "tst_colorlistbox.moc"
