// The one-line entry dialog as its callers use it: preset texts shown on opening (the prompt label
// always takes the caller's prompt), an empty entry refused with the dialog kept open, and the
// entered text returned exactly.
#include "designer/CModifyPar.h"
#include "tests/common/ScriptedPrompt.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

class TestModifyPar : public QObject {
    Q_OBJECT

private slots:
    void opensWithTheCallersTexts_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("prompt");
        QTest::addColumn<QString>("title");
        QTest::newRow("caption only") << "重命名" << "" << "重命名";
        QTest::newRow("prompt only") << "" << "请输入数据库名称:" << "节点名称";
    }
    void opensWithTheCallersTexts()
    {
        QFETCH(QString, caption);
        QFETCH(QString, prompt);
        QFETCH(QString, title);
        ScriptedPrompt boxes;
        QString seenTitle, seenLabel, seenEntry;
        boxes.dialogs.enqueue([&](QObject *object) {
            auto *dialog = qobject_cast<CModifyPar *>(object);
            seenTitle = dialog->windowTitle();
            seenLabel = dialog->findChild<QLabel *>()->text();
            seenEntry = dialog->findChild<QLineEdit *>(QStringLiteral("1000"))->text();
            dialog->findChild<QPushButton *>(QStringLiteral("2"))->click();
            return dialog->result();
        });
        CModifyPar dialog;
        dialog.Caption = caption;
        dialog.Prompt = prompt;
        dialog.EnteredText = QStringLiteral("旧名称");
        QCOMPARE(dialog.DoModal(), 0);
        QCOMPARE(seenTitle, title);
        QCOMPARE(seenLabel, prompt);
        QCOMPARE(seenEntry, QStringLiteral("旧名称"));
        QVERIFY(boxes.boxes.isEmpty());
    }

    // "确定" on an emptied entry says "数据不能为空" and keeps the dialog open; the text typed
    // then comes back exactly, blanks included.
    void emptyRefusedThenTextReturned()
    {
        ScriptedPrompt boxes;
        bool stayedOpen = false;
        boxes.dialogs.enqueue([&](QObject *object) {
            auto *dialog = qobject_cast<CModifyPar *>(object);
            auto *entry = dialog->findChild<QLineEdit *>(QStringLiteral("1000"));
            auto *ok = dialog->findChild<QPushButton *>(QStringLiteral("1"));
            entry->clear();
            ok->click();
            stayedOpen = dialog->result() != QDialog::Accepted;
            entry->setText(QStringLiteral(" 新 名称 "));
            ok->click();
            return dialog->result();
        });
        CModifyPar dialog;
        dialog.EnteredText = QStringLiteral("旧名称");
        QCOMPARE(dialog.DoModal(), 1);
        QVERIFY(stayedOpen);
        QCOMPARE(boxes.texts(), QStringList{QStringLiteral("数据不能为空")});
        QCOMPARE(boxes.boxes.first().style, unsigned(platform::MB_OK));
        QCOMPARE(dialog.EnteredText, QStringLiteral(" 新 名称 "));
    }
};

QTEST_MAIN(TestModifyPar)
#include "tst_modifypar.moc"
