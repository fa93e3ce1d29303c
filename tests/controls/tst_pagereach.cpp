// What a program page (the chart, the map) may load: the files of its own folder and the one web
// server of the map's tile address; nothing else.
#include "controls/PageReach.h"

#include <QTest>

// Each row of allows_data() names a tile address, a requested address and the verdict expected,
// and allows() judges it with a PageReach of its own, so no row depends on another. The page
// folder is fixed at /p/Assist/Gps, which is why the file rows are all written around that path.
class TestPageReach : public QObject {
    Q_OBJECT
private slots:
    void allows_data()
    {
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("allowed");
        // The two templates differ on purpose: this one has the {s} placeholder in its host and a
        // written port, the other a fixed host and no port, so that https's default applies.
        const QString tiles = QStringLiteral("http://{s}.tile.example.org:8080/{z}/{x}/{y}.png");
        const QString plain = QStringLiteral("https://tiles.example.org/{z}/{x}/{y}.png");
        QTest::newRow("own page") << tiles << "file:///p/Assist/Gps/Ditu.html?tiles=x" << true;
        QTest::newRow("own script") << tiles << "file:///p/Assist/Gps/leaflet.js" << true;
        QTest::newRow("own subfolder") << tiles << "file:///p/Assist/Gps/images/a.png" << true;
        QTest::newRow("the folder's neighbour") << tiles << "file:///p/Assist/Chart/Chart.html" << false;
        // GpsOld begins with the folder's own text, so a comparison that doesn't stop at a path
        // separator would let it in.
        QTest::newRow("a name that begins alike") << tiles << "file:///p/Assist/GpsOld/a.js" << false;
        // The text starts inside the folder but resolves to /p/system.ini, so the dots have to be
        // worked out before the path is compared.
        QTest::newRow("climbing out") << tiles << "file:///p/Assist/Gps/../../system.ini" << false;
        QTest::newRow("a file elsewhere") << tiles << "file:///etc/passwd" << false;
        QTest::newRow("the folder itself") << tiles << "file:///p/Assist/Gps" << false;
        QTest::newRow("tile server") << tiles << "http://a.tile.example.org:8080/4/12/6.png" << true;
        QTest::newRow("tile server, other part") << tiles << "http://b.tile.example.org:8080/4/12/6.png" << true;
        // {s} stands for a single label such as a or b; x.y would be two.
        QTest::newRow("placeholder is one name part") << tiles << "http://x.y.tile.example.org:8080/1.png" << false;
        // With no port written, http means 80, which isn't the template's 8080.
        QTest::newRow("other port") << tiles << "http://a.tile.example.org/4/12/6.png" << false;
        QTest::newRow("other scheme") << tiles << "https://a.tile.example.org:8080/4/12/6.png" << false;
        QTest::newRow("other host") << tiles << "http://elsewhere.example.org:8080/x" << false;
        // The whole tile host appears here, but the name goes on after it, so a host has to match
        // to its end.
        QTest::newRow("host as a prefix") << tiles << "http://a.tile.example.org.evil:8080/x" << false;
        QTest::newRow("other scheme than the web") << tiles << "ftp://a.tile.example.org:8080/x" << false;
        QTest::newRow("inline data") << tiles << "data:image/png;base64,AAAA" << true;
        QTest::newRow("plain server, default port") << plain << "https://tiles.example.org/1/2/3.png" << true;
        // 443 is the default port of https, so this is the same server as in the row above.
        QTest::newRow("plain server, port written") << plain << "https://tiles.example.org:443/1/2/3.png" << true;
        QTest::newRow("plain server, any case") << plain << "https://TILES.example.org/1/2/3.png" << true;
        QTest::newRow("no server: no web") << QString() << "http://tiles.example.org/1.png" << false;
        QTest::newRow("no server: own files") << QString() << "file:///p/Assist/Gps/Ditu.html" << true;
    }
    void allows()
    {
        QFETCH(QString, server);
        QFETCH(QString, url);
        QFETCH(bool, allowed);
        const PageReach reach(QStringLiteral("/p/Assist/Gps"), server);
        QCOMPARE(reach.Allows(QUrl(url)), allowed);
    }
};

QTEST_GUILESS_MAIN(TestPageReach)
#include "tst_pagereach.moc"
