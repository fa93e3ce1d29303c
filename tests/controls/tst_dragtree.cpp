// The drag-and-drop tree of the rights dialogs, driven by the mouse with an injected clock: the
// drag delay, drops onto items, into the top-level strip and onto an item's own child, and
// copies that keep text, data and check marks.
#include "controls/CTreeCtr.h"

#include <QLabel>
#include <QTest>

#include <memory>

namespace {

// A (checked, data 1) with children A1 and A2 (A1 with A11); B.
std::unique_ptr<CTreeCtr> makeTree(qint64 *clock)
{
    auto tree = std::make_unique<CTreeCtr>();
    tree->TickCount = [clock] { return *clock; };
    tree->resize(300, 300);
    const auto add = [&](QTreeWidgetItem *parent, const char *text, int data) {
        auto *item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tree.get());
        item->setText(0, QString::fromUtf8(text));
        item->setData(0, Qt::UserRole, data);
        item->setCheckState(0, data % 2 ? Qt::Checked : Qt::Unchecked);
        return item;
    };
    QTreeWidgetItem *a = add(nullptr, "A", 1);
    QTreeWidgetItem *a1 = add(a, "A1", 2);
    add(a1, "A11", 3);
    add(a, "A2", 4);
    add(nullptr, "B", 5);
    tree->expandAll();
    tree->show();
    return tree;
}

QTreeWidgetItem *find(CTreeCtr *tree, const char *text)
{
    const auto found = tree->findItems(QString::fromUtf8(text), Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.first();
}

// The tree as text: each item "text(data,check)" with its children in brackets.
QString shape(QTreeWidgetItem *item)
{
    QString text = QStringLiteral("%1(%2,%3)").arg(item->text(0)).arg(item->data(0, Qt::UserRole).toInt())
                       .arg(item->checkState(0) == Qt::Checked ? 1 : 0);
    if (item->childCount()) {
        QStringList children;
        for (int i = 0; i < item->childCount(); ++i)
            children << shape(item->child(i));
        text += u'[' + children.join(u' ') + u']';
    }
    return text;
}

QString shape(CTreeCtr *tree)
{
    QStringList tops;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        tops << shape(tree->topLevelItem(i));
    return tops.join(u' ');
}

// Presses on an item at time 0, moves at time moveAt to the target point and releases there.
void dragTo(CTreeCtr *tree, qint64 *clock, const char *from, const QPoint &to, qint64 moveAt)
{
    const QPoint start = tree->visualItemRect(find(tree, from)).center();
    *clock = 1000;
    QTest::mousePress(tree->viewport(), Qt::LeftButton, Qt::NoModifier, start);
    *clock = 1000 + moveAt;
    QTest::mouseMove(tree->viewport(), to);
    QTest::mouseRelease(tree->viewport(), Qt::LeftButton, Qt::NoModifier, to);
}

QPoint onItem(CTreeCtr *tree, const char *text)
{
    return tree->visualItemRect(find(tree, text)).center() + QPoint(10, 0);
}

} // namespace

class TestDragTree : public QObject {
    Q_OBJECT

private slots:
    void drops_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("onto"); // empty: the top-level strip
        QTest::addColumn<int>("moveAt");
        QTest::addColumn<QString>("after");
        const QString start = "A(1,1)[A1(2,0)[A11(3,1)] A2(4,0)] B(5,1)";
        QTest::newRow("within 60 ms: no drag") << "A2" << "B" << 30 << start;
        QTest::newRow("onto another item") << "A2" << "B" << 100
                                           << "A(1,1)[A1(2,0)[A11(3,1)]] B(5,1)[A2(4,0)]";
        QTest::newRow("branch onto another item") << "A1" << "B" << 100
                                                  << "A(1,1)[A2(4,0)] B(5,1)[A1(2,0)[A11(3,1)]]";
        QTest::newRow("into the top-level strip") << "A11" << "" << 100
                                                  << "A(1,1)[A1(2,0) A2(4,0)] B(5,1) A11(3,1)";
        QTest::newRow("parent onto its child adds a copy")
            << "A" << "A2" << 100
            << "A(1,1)[A1(2,0)[A11(3,1)] A2(4,0)[A(1,1)[A1(2,0)[A11(3,1)] A2(4,0)]]] B(5,1)";
        QTest::newRow("onto itself") << "B" << "B" << 100 << start;
    }
    void drops()
    {
        QFETCH(QString, from);
        QFETCH(QString, onto);
        QFETCH(int, moveAt);
        QFETCH(QString, after);
        qint64 clock = 0;
        auto tree = makeTree(&clock);
        const QByteArray source = from.toUtf8();
        const QByteArray target = onto.toUtf8();
        const QPoint to = onto.isEmpty()
            ? QPoint(CTreeCtr::kTopLevelStrip - 5, tree->visualItemRect(find(tree.get(), "B")).center().y())
            : onItem(tree.get(), target.constData());
        dragTo(tree.get(), &clock, source.constData(), to, moveAt);
        QVERIFY(!tree->IsDragging());
        QCOMPARE(shape(tree.get()), after);
        if (after != "A(1,1)[A1(2,0)[A11(3,1)] A2(4,0)] B(5,1)")
            QCOMPARE(tree->CurrentItem()->text(0), from);
    }

    // The picture of the dragged item, grabbed at the start, follows each move with its hot spot
    // under the mouse, over items and over the top-level strip alike, and is gone after the drop.
    void dragImageFollowsTheMouse_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QList<QPoint>>("path");
        QTest::newRow("down the tree") << "A2" << QList<QPoint>{{60, 10}, {80, 40}, {120, 90}};
        QTest::newRow("into the strip and back") << "B" << QList<QPoint>{{5, 20}, {3, 70}, {150, 5}};
    }
    void dragImageFollowsTheMouse()
    {
        QFETCH(QString, item);
        QFETCH(QList<QPoint>, path);
        qint64 clock = 1000;
        auto tree = makeTree(&clock);
        QVERIFY(QTest::qWaitForWindowExposed(tree.get()));
        QTreeWidgetItem *dragged = find(tree.get(), item.toUtf8().constData());
        const QRect itemRect = tree->visualItemRect(dragged);
        QTest::mousePress(tree->viewport(), Qt::LeftButton, Qt::NoModifier, itemRect.center());
        QVERIFY(!tree->DragImageWindow());
        clock += 100;
        for (const QPoint &point : path) {
            QTest::mouseMove(tree->viewport(), point);
            QLabel *image = tree->DragImageWindow();
            QVERIFY(tree->IsDragging() && image);
            QVERIFY(image->isVisible());
            QCOMPARE(image->geometry().topLeft(), point - CTreeCtr::kDragHotSpot);
            QCOMPARE(image->pixmap().size(), itemRect.size()); // the item's own picture
            QCOMPARE(image->size(), itemRect.size());
        }
        auto *label = tree->viewport()->findChild<QLabel *>(QStringLiteral("DragImage"));
        QTest::mouseRelease(tree->viewport(), Qt::LeftButton, Qt::NoModifier, path.last());
        QVERIFY(!tree->DragImageWindow());
        QVERIFY(label && !label->isVisible());
    }
};

QTEST_MAIN(TestDragTree)
#include "tst_dragtree.moc"
