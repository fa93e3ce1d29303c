// The ticket printer over a pseudo-terminal pair (socat): the ESC/POS bytes of action texts, one
// ticket per stored page filled with that page's values, and ports that do not open.
#include "platform/TextConvert.h"
#include "report/CTicketPrinter.h"
#include "report/ReportWorker.h"
#include "report/core/CReportBand.h"
#include "report/core/TicketBytes.h"
#include "foundation/Settings.h"
#include "tests/common/ScriptedPrompt.h"
#include "tests/report/print/ReportRun.h"

#include <QFileInfo>
#include <QProcess>
#include <QSerialPort>
#include <QStandardPaths>
#include <QTest>

using namespace reportrun;

class TestTicketPrinter : public QObject {
    Q_OBJECT
    Program program;
    std::unique_ptr<ScriptedPrompt> prompt;
    QProcess socat;
    QString printerEnd; // the port the program writes to
    QSerialPort paper;  // the printer's side

    QByteArray received()
    {
        QByteArray bytes;
        while (paper.waitForReadyRead(300))
            bytes += paper.readAll();
        return bytes + paper.readAll();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(program.start());
        prompt = std::make_unique<ScriptedPrompt>();
        const QString tool = QStandardPaths::findExecutable(QStringLiteral("socat"));
        QVERIFY2(!tool.isEmpty(), "socat is installed by scripts/install-deps.sh");
        printerEnd = program.home.file(QStringLiteral("ttyPrinter"));
        const QString paperEnd = program.home.file(QStringLiteral("ttyPaper"));
        socat.start(tool, {QStringLiteral("pty,raw,echo=0,link=") + printerEnd,
                           QStringLiteral("pty,raw,echo=0,link=") + paperEnd});
        QVERIFY(socat.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(printerEnd) && QFileInfo::exists(paperEnd), 30000);
        paper.setPortName(paperEnd);
        QVERIFY(paper.open(QIODevice::ReadOnly));
    }

    void cleanupTestCase()
    {
        paper.close();
        socat.terminate();
        socat.waitForFinished(5000);
    }

    void ticketBytes_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QByteArray>("bytes");
        const QByteArray tail = QByteArray::fromHex("1d2100" "0a0000" "1d5642000a0a" "1b6d");
        QTest::newRow("items") << QStringLiteral(
            "<R><ITEM ACTION=\"0\">30</ITEM><ITEM ACTION=\"1\" FONT=\"3\">小票</ITEM><ITEM ACTION=\"2\"/>"
            "<ITEM ACTION=\"3\">300</ITEM><ITEM ACTION=\"3\">100</ITEM></R>")
            << QByteArray::fromHex("1b40" "1b331e" "1d2111d0a1c6b10000" "0a" "1b4a64") + tail;
        QTest::newRow("empty action text") << QString() << QByteArray::fromHex("1b40") + tail;
        QTest::newRow("FONT 5") << QStringLiteral("<R><ITEM ACTION=\"1\" FONT=\"5\">A</ITEM></R>")
                                << QByteArray::fromHex("1b40" "1d2100" "410000") + tail;
        QTest::newRow("spacing 300") << QStringLiteral("<R><ITEM ACTION=\"0\">300</ITEM></R>")
                                     << QByteArray::fromHex("1b40") + tail;
    }
    void ticketBytes()
    {
        QFETCH(QString, action);
        QFETCH(QByteArray, bytes);
        QCOMPARE(TicketBytes(action), bytes);
        CTicketPrinter printer;
        QVERIFY(printer.Print(printerEnd, action));
        QCOMPARE(received(), bytes);
    }

    // A placeholder names its field in any case, and the longest field it starts with, so that
    // text may follow it at once.
    void fillTicketNames_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("filled");
        QTest::newRow("as written") << "?Item ?ItemNo" << "笔 7";
        QTest::newRow("in another case") << "?ITEM ?itemno" << "笔 7";
        QTest::newRow("Chinese text after the name") << "?item元,?ITEMNO号" << "笔元,7号";
    }
    void fillTicketNames()
    {
        QFETCH(QString, action);
        QFETCH(QString, filled);
        CReportBand page;
        for (const auto &[field, picture] : {std::pair{"Item", "笔"}, std::pair{"ItemNo", "7"}}) {
            auto cell = std::make_unique<CReportCell>();
            cell->Field = QString::fromUtf8(field);
            cell->Picture = QString::fromUtf8(picture);
            page.Cells.push_back(std::move(cell));
        }
        QCOMPARE(FillTicket(action, page), filled);
    }

    // Two stored pages print two tickets, each with its own values; "<" in a value prints as
    // text, in an ITEM's text and in an attribute alike; cells without a field (page number and
    // count) fill nothing.
    void oneTicketPerPage()
    {
        const QString action = QStringLiteral(
            "<R><ITEM ACTION=\"1\" FONT=\"?Item\">?Item</ITEM><ITEM ACTION=\"2\"/></R>");
        QString pageList = PageList(2, 1, printerEnd, action);
        pageList.replace(QStringLiteral("值2"), QStringLiteral("a&lt;b")); // the value a<b
        cannedPageList() = pageList;
        StartReportWorker(program.request(), REPORT_PRINT, nullptr);
        QVERIFY(WaitForReportWorkers(30000));
        const QByteArray tail = QByteArray::fromHex("1d2100" "0a0000" "1d5642000a0a" "1b6d");
        const QByteArray first = QByteArray::fromHex("1b40" "1d2100") + toGbk(QStringLiteral("值1")) + QByteArray::fromHex("0000" "0a") + tail;
        const QByteArray second = QByteArray::fromHex("1b40" "1d2100") + QByteArray("a<b") + QByteArray::fromHex("0000" "0a") + tail;
        QCOMPARE(received(), first + second);
        QVERIFY(prompt->boxes.isEmpty());
        QCOMPARE(prompt->offInterfaceThread, 0);
    }

    // A port that does not open skips its ticket with the box, once per ticket; the worker's
    // boxes are shown on the interface thread.
    void portThatDoesNotOpen()
    {
        QSerialPort holder(printerEnd);
        QVERIFY(holder.open(QIODevice::WriteOnly));
        prompt->boxes.clear();
        cannedPageList() = PageList(2, 1, printerEnd, QStringLiteral("<R><ITEM ACTION=\"2\"/></R>"));
        StartReportWorker(program.request(), REPORT_PRINT, nullptr);
        QVERIFY(WaitForReportWorkers(30000));
        const QString busy = QStringLiteral("此通讯口已被占用或损坏!");
        QCOMPARE(prompt->texts(), (QStringList{busy, busy}));
        QCOMPARE(prompt->offInterfaceThread, 0);
        holder.close();

        prompt->boxes.clear();
        CTicketPrinter printer;
        QVERIFY(!printer.Print(program.home.file(QStringLiteral("none")), QString()));
        QCOMPARE(prompt->texts(), QStringList{busy});
    }

    void comPortNames()
    {
        QCOMPARE(TicketPortDevice(QStringLiteral("COM1")), QStringLiteral("/dev/ttyS0"));
        WriteSetting(QStringLiteral("Ports"), QStringLiteral("COM3"), printerEnd);
        QCOMPARE(TicketPortDevice(QStringLiteral("com3")), printerEnd);
        QCOMPARE(TicketPortDevice(printerEnd), printerEnd);
    }
};

QTEST_MAIN(TestTicketPrinter)
#include "tst_ticketprinter.moc"
