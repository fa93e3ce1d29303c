// The design record of every control kind: a fresh control stores its defaults, and a record
// with every stored slot changed survives record -> control -> record unchanged.
#include "data/CDlgFile1.h"
#include "data/ObjectArchive.h"
#include "designer/records/DesignRecord.h"
#include "foundation/ControlKinds.h"
#include "tests/common/DesignBuilder.h"

#include <QTest>
#include <QWidget>

#include <memory>

class TestDesignRecords : public QObject {
    Q_OBJECT

    static QVariant slotValue(const DesignKind &k, const CDlgFile1 &r, const QString &slot)
    {
        for (const DesignSlot &s : k.slotList)
            if (slot == QLatin1String(s.slot))
                return s.value(r);
        return QVariant();
    }

private slots:
    void everyKindHasATable()
    {
        const QList<int> expected{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 15, 20, 21, 22, 24, 25, 26, 27, 28};
        for (int kind : expected) {
            const DesignKind *k = DesignKindFor(kind);
            QVERIFY2(k, qPrintable(QString::number(kind)));
            std::unique_ptr<QWidget> control(k->make());
            QCOMPARE(GetControlKind(control.get()), kind);
        }
        for (int kind : {0, 14, 16, 17, 18, 19, 23, 255})
            QVERIFY(!DesignKindFor(kind));
    }

    // A fresh control saves exactly the defaults its table lists, and those are the defaults
    // a designer expects of a control that was never edited.
    void freshDefaults_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("slot");
        QTest::addColumn<QVariant>("expected");
        const auto row = [](int kind, const char *slot, const QVariant &value) {
            QTest::addRow("%d %s", kind, slot) << kind << QString::fromLatin1(slot) << value;
        };
        row(1, "Str2", QStringLiteral("静态框"));
        row(1, "Int8", 1);
        row(1, "Ext5", 0);
        row(2, "Str2", QStringLiteral("Group框"));
        row(3, "Int5", -1);
        row(3, "Ext2", 1);
        row(5, "Str2", QStringLiteral("多项选择框"));
        row(5, "Str3", QStringLiteral("1"));
        row(7, "Int6", 1);
        row(8, "Int5", 100);
        row(8, "Ext4", 1);
        row(8, "Str20", QStringLiteral("您真的要删除当前记录吗?"));
        row(8, "Str22", QStringLiteral("删除失败"));
        row(8, "Str24", QStringLiteral("新增失败"));
        row(8, "Str26", QStringLiteral("更新失败"));
        row(9, "Ext2", 1);
        row(11, "Str2", QStringLiteral("单选框"));
        row(12, "Str2", QStringLiteral("按钮"));
        row(12, "Str10", QStringLiteral("否"));
        row(12, "Int8", -1);
        row(15, "Int5", 1);
        row(15, "Int7", 1);
        row(15, "Int9", 1);
        row(25, "Str9", QStringLiteral("32*32"));
        row(25, "Int6", 70);
        row(25, "Int9", 10);
        row(26, "Ext1", 1);
    }
    void freshDefaults()
    {
        QFETCH(int, kind);
        QFETCH(QString, slot);
        QFETCH(QVariant, expected);
        const DesignKind *k = DesignKindFor(kind);
        QVERIFY(k);
        std::unique_ptr<QWidget> control(k->make());
        CDlgFile1 r;
        QVERIFY(SaveDesignSlots(control.get(), r));
        QCOMPARE(slotValue(*k, r, slot), expected);
        // Every slot of the kind holds the default its table lists.
        for (const DesignSlot &s : k->slotList)
            QVERIFY2(s.value(r) == s.defaultValue, s.slot);
    }

    void roundTrip_data()
    {
        QTest::addColumn<int>("kind");
        for (int kind : DesignKinds())
            QTest::addRow("kind %d", kind) << kind;
    }
    // A record with every stored slot changed goes into a live control and comes back byte for
    // byte; its font, where the kind has one, comes back too.
    void roundTrip()
    {
        QFETCH(int, kind);
        const std::unique_ptr<CDlgFile1> filled = design::Filled(kind, QStringLiteral("C%1").arg(kind));
        QVERIFY2(filled, "DesignBuilder has no builder for the kind");
        const DesignKind *k = DesignKindFor(kind);
        for (const DesignSlot &s : k->slotList) {
            if (QLatin1String(s.slot) != QLatin1String("Str1"))
                QVERIFY2(s.value(*filled) != s.defaultValue, s.slot);
        }

        std::unique_ptr<QWidget> control(k->make());
        QVERIFY(LoadDesignSlots(*filled, control.get()));
        CDlgFile1 back;
        back.Kind = filled->Kind;
        back.Left = filled->Left;
        back.Top = filled->Top;
        back.Width = filled->Width;
        back.Height = filled->Height;
        QVERIFY(SaveDesignSlots(control.get(), back));
        QCOMPARE(ObjectToBytes(back), ObjectToBytes(*filled));
    }

    void wrongClassIsRefused()
    {
        const auto label = design::FilledLabel(QStringLiteral("L"));
        QWidget plain;
        QVERIFY(!LoadDesignSlots(*label, &plain));
        CDlgFile1 r;
        QVERIFY(!SaveDesignSlots(&plain, r));
        QCOMPARE(ObjectToBytes(r), ObjectToBytes(CDlgFile1()));
    }
};

QTEST_MAIN(TestDesignRecords)
#include "tst_designrecords.moc"
