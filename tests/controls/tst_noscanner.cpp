// Scanning on a computer without a scanner (SANE over an empty dll.conf): the attached-document
// and picture controls say so and keep their values.
#include "controls/COleContainer.h"
#include "controls/CPictureCh.h"
#include "tests/common/ScriptedPrompt.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <utility>

class TestNoScanner : public QObject {
    Q_OBJECT
    QTemporaryDir saneConfig;

private slots:
    void initTestCase()
    {
        QVERIFY(saneConfig.isValid());
        QFile conf(saneConfig.filePath(QStringLiteral("dll.conf")));
        QVERIFY(conf.open(QIODevice::WriteOnly));
        conf.close();
        qputenv("SANE_CONFIG_DIR", saneConfig.path().toUtf8());
    }

    void scanWithoutAScannerSaysSo()
    {
        ScriptedPrompt prompt;
        QWidget window;
        COleContainer document;
        QVERIFY(document.CreateCtrl(QRect(0, 0, 100, 30), &window));
        document.SetValue(QStringLiteral("a.txt:1.txt"));
        document.OnCommand(32934);
        QTRY_COMPARE(prompt.texts(), QStringList{"未能在您的电脑上找到扫描仪"});
        QCOMPARE(document.GetValue(), QStringLiteral("a.txt:1.txt"));

        CPictureCh picture;
        QVERIFY(picture.CreateCtrl(QRect(0, 40, 100, 60), &window));
        picture.OnCommand(32935);
        QTRY_COMPARE(prompt.boxes.size(), 2);
        QCOMPARE(prompt.texts().last(), QStringLiteral("未能在您的电脑上找到扫描仪"));
        QCOMPARE(picture.GetValue(), QString());
        QCOMPARE(prompt.offInterfaceThread, 0);
    }

    // A scan started while the box of a finished one is still up (the earliest moment a user
    // can start one) finds the scanner free and says so too, from either control.
    void aScanStartedAsAnotherEndsIsHeard_data()
    {
        QTest::addColumn<bool>("documentFirst");
        QTest::newRow("attached document, then picture") << true;
        QTest::newRow("picture, then attached document") << false;
    }

    void aScanStartedAsAnotherEndsIsHeard()
    {
        QFETCH(bool, documentFirst);
        ScriptedPrompt prompt;
        QWidget window;
        COleContainer document;
        QVERIFY(document.CreateCtrl(QRect(0, 0, 100, 30), &window));
        CPictureCh picture;
        QVERIFY(picture.CreateCtrl(QRect(0, 40, 100, 60), &window));
        const std::function<void()> scanDocument = [&] { document.OnCommand(32934); };
        const std::function<void()> scanPicture = [&] { picture.OnCommand(32935); };
        std::function<void()> second = documentFirst ? scanPicture : scanDocument;
        prompt.onBox = [&](const ScriptedPrompt::Box &) {
            if (second)
                std::exchange(second, nullptr)();
        };
        documentFirst ? scanDocument() : scanPicture();
        QTRY_COMPARE_WITH_TIMEOUT(prompt.boxes.size(), 2, 30000);
        QCOMPARE(prompt.texts(), QStringList(2, QStringLiteral("未能在您的电脑上找到扫描仪")));
        QCOMPARE(prompt.offInterfaceThread, 0);
    }
};

QTEST_MAIN(TestNoScanner)
#include "tst_noscanner.moc"
