// The server and the text-message service run on machines without a display: neither program
// links a library that needs Qt Widgets or Qt Gui, neither on its link line nor at run time.
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

namespace {

const QStringList kGuiLibraries = {QStringLiteral("Qt6Widgets"), QStringLiteral("Qt6Gui"),
                                   QStringLiteral("Qt6WebEngine"), QStringLiteral("Qt6Multimedia")};

QString binDir()
{
    return qEnvironmentVariable("LUMO_BIN_DIR");
}

// The libraries named on the program's link line in the build's Ninja file; empty when the build
// used another generator.
QString ninjaLinkLine(const QString &program)
{
    QFile file(binDir() + QStringLiteral("/../build.ninja"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QString text = QString::fromUtf8(file.readAll());
    const QRegularExpression block(QStringLiteral("\\nbuild bin/%1: CXX_EXECUTABLE_LINKER[^\\n]*\\n((?:  [^\\n]*\\n)*)")
                                       .arg(QRegularExpression::escape(program)));
    const QRegularExpressionMatch match = block.match(text);
    if (!match.hasMatch())
        return {};
    static const QRegularExpression libraries(QStringLiteral("  LINK_LIBRARIES = ([^\\n]*)"));
    return libraries.match(match.captured(1)).captured(1);
}

} // namespace

class TestHeadlessPrograms : public QObject {
    Q_OBJECT

private slots:
    void noGuiLibraries_data()
    {
        QTest::addColumn<QString>("program");
        QTest::newRow("server") << QStringLiteral("lumo-server");
        QTest::newRow("sms") << QStringLiteral("lumo-sms");
    }

    void noGuiLibraries()
    {
        QFETCH(QString, program);
        const QString path = binDir() + QLatin1Char('/') + program;
        QVERIFY2(QFile::exists(path), qPrintable(path));

        QProcess ldd;
        ldd.start(QStringLiteral("ldd"), {path});
        QVERIFY(ldd.waitForFinished(30000));
        const QString loaded = QString::fromUtf8(ldd.readAllStandardOutput());
        QVERIFY2(loaded.contains(QLatin1String("libQt6Core")), qPrintable(loaded));

        const QString linked = ninjaLinkLine(program);
        if (QFile::exists(binDir() + QStringLiteral("/../build.ninja")))
            QVERIFY2(linked.contains(QLatin1String("Qt6Core")), "the link line was not found");
        for (const QString &library : kGuiLibraries) {
            QVERIFY2(!loaded.contains(library), qPrintable(program + QStringLiteral(" loads ") + library));
            QVERIFY2(!linked.contains(library), qPrintable(program + QStringLiteral(" links ") + library));
        }
    }
};

QTEST_GUILESS_MAIN(TestHeadlessPrograms)
#include "tst_headlessprograms.moc"
