// lumo-sms: sends the queued text messages of the outbox through a GSM modem.
#include <QCommandLineParser>
#include <QCoreApplication>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Text-message modem service"));
    parser.addHelpOption();
    parser.addOption({QStringLiteral("home"), QStringLiteral("Program folder."), QStringLiteral("dir")});
    parser.addOption({QStringLiteral("port"), QStringLiteral("Serial device of the modem."),
                      QStringLiteral("device")});
    parser.process(app);
    return 0;
}
