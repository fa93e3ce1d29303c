// The debug window: the collected texts, saving them in the Chinese code page (a name without a
// dot gains ".txt"), clearing, and closing, which empties the collection and stops debug output.
#include "designer/CDebugDlg.h"
#include "foundation/Session.h"
#include "tests/common/ScriptedPrompt.h"

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

// The tests work the window through its buttons and slots while a scripted prompt supplies the
// file names and records the message boxes; the saved files are then compared byte for byte.
class TestDebugDlg : public QObject {
    Q_OBJECT

    static QByteArray read(const QString &path)
    {
        QFile file(path);
        // The marker keeps a file that was never written apart from an empty one, which is what a
        // save after clearing has to produce.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

private slots:
    void collectsAndSaves_data()
    {
        QTest::addColumn<QString>("chosen");  // relative to a temporary folder
        QTest::addColumn<QString>("written");
        QTest::newRow("no dot") << "log" << "log.txt";
        QTest::newRow("own extension") << "log.dat" << "log.dat";
        // A dot in the folder part counts as well, so no extension is added here.
        QTest::newRow("dot in a folder") << "a.b/log" << "a.b/log";
    }
    void collectsAndSaves()
    {
        QFETCH(QString, chosen);
        QFETCH(QString, written);
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("a.b")));
        CDebugDlg dialog;
        dialog.AppendMessage(QStringLiteral("A"));
        dialog.AppendMessage(QStringLiteral("查询"));
        // The separator of two line breaks stands before a message, the first one included.
        QCOMPARE(dialog.CollectedText(), QStringLiteral("\r\n\r\nA\r\n\r\n查询"));
        ScriptedPrompt prompt;
        prompt.fileNames.enqueue(dir.filePath(chosen));
        dialog.findChild<QPushButton *>(QStringLiteral("1002"))->click();
        // The Chinese characters take two bytes apiece: 查 becomes B2 E9 and 询 becomes D1 AF.
        QCOMPARE(read(dir.filePath(written)), QByteArray("\r\n\r\nA\r\n\r\n\xB2\xE9\xD1\xAF"));
        QVERIFY(prompt.boxes.isEmpty());
    }

    void clearCloseAndFailure()
    {
        QTemporaryDir dir;
        ScriptedPrompt prompt;
        CDebugDlg dialog;
        dialog.AppendMessage(QStringLiteral("A"));
        dialog.findChild<QPushButton *>(QStringLiteral("1001"))->click();
        QCOMPARE(dialog.CollectedText(), QString());
        prompt.fileNames.enqueue(dir.filePath(QStringLiteral("empty.txt")));
        dialog.OnSave();
        QCOMPARE(read(dir.filePath(QStringLiteral("empty.txt"))), QByteArray());

        prompt.fileNames.enqueue(dir.filePath(QStringLiteral("missing/folder/x.txt")));
        dialog.OnSave();
        // A single text in the list also shows that saving the empty collection raised no message.
        QCOMPARE(prompt.texts(), QStringList{QStringLiteral("创建文件失败!")});

        // Set to 1 first, so that the 0 found below can only come from closing.
        g_bDebugMessages = 1;
        dialog.ShowPane();
        dialog.AppendMessage(QStringLiteral("B"));
        dialog.close();
        QVERIFY(dialog.isHidden());
        QCOMPARE(g_bDebugMessages, 0);
        QCOMPARE(dialog.CollectedText(), QString());
    }
};

QTEST_MAIN(TestDebugDlg)
#include "tst_debugdlg.moc"
