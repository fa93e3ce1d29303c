// lumo-sms: sends the queued text messages of the outbox through a GSM modem.
#include "platform/ProgramDir.h"
#include "sms/outbox/SmsOutboxFile.h"
#include "sms/core/SmsSender.h"
#include "sms/core/SmsSettings.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QTimer>

#include <cstdio>

namespace {

void report(const SmsPassResult &pass)
{
    if (pass.sent || pass.failed)
        std::printf("lumo-sms: %d sent, %d failed\n", pass.sent, pass.failed);
    if (!pass.ok)
        std::fprintf(stderr, "lumo-sms: %s\n", qPrintable(pass.error));
    std::fflush(stdout);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Text-message modem service"));
    parser.addHelpOption();
    parser.addOption({QStringLiteral("home"), QStringLiteral("Program folder."), QStringLiteral("dir")});
    parser.addOption({QStringLiteral("port"), QStringLiteral("Serial device of the modem."),
                      QStringLiteral("device")});
    parser.addOption({QStringLiteral("baud"), QStringLiteral("Baud rate of the port."),
                      QStringLiteral("rate")});
    parser.addOption({QStringLiteral("charset"), QStringLiteral("UCS2 or GBK."), QStringLiteral("name")});
    parser.addOption({QStringLiteral("poll"), QStringLiteral("Milliseconds between outbox passes."),
                      QStringLiteral("ms")});
    parser.addOption({QStringLiteral("once"), QStringLiteral("Send what is queued, then end.")});
    parser.addOption({QStringLiteral("create-outbox"),
                      QStringLiteral("Create the outbox when it is missing, then end.")});
    parser.process(app);

    const QString home = QDir(parser.isSet(QStringLiteral("home")) ? parser.value(QStringLiteral("home"))
                                                                    : GetProgramDir())
                             .absolutePath();
    SmsSettings settings = ReadSmsSettings(home);
    if (parser.isSet(QStringLiteral("port")))
        settings.port = parser.value(QStringLiteral("port"));
    if (parser.isSet(QStringLiteral("baud")))
        settings.baudRate = parser.value(QStringLiteral("baud")).toInt();
    if (parser.isSet(QStringLiteral("charset")))
        settings.charset = parser.value(QStringLiteral("charset")).toUpper();
    if (parser.isSet(QStringLiteral("poll")))
        settings.pollMilliseconds = parser.value(QStringLiteral("poll")).toInt();

    if (parser.isSet(QStringLiteral("create-outbox"))) {
        QString error;
        if (!CreateSmsOutboxIfMissing(settings.outboxPath(), &error)) {
            std::fprintf(stderr, "lumo-sms: %s\n", qPrintable(error));
            return 1;
        }
        return 0;
    }
    if (parser.isSet(QStringLiteral("once"))) {
        const SmsPassResult pass = RunSmsPass(settings);
        report(pass);
        return pass.ok ? 0 : 1;
    }

    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&settings] { report(RunSmsPass(settings)); });
    timer.start(qMax(100, settings.pollMilliseconds));
    report(RunSmsPass(settings));
    return app.exec();
}
