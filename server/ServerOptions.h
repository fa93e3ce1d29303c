#pragma once
// Command line of lumo-server: --listen ADDRESS:PORT --connect "CONNECTION STRING" --home DIR
#include <QString>
#include <QStringList>

struct ServerOptions {
    QString listenAddress = QStringLiteral("127.0.0.1");
    quint16 listenPort = 3588;
    QString connectionString;
    QString home;
};

// Parses the arguments (without the program name). On failure returns false and sets *error.
bool ParseServerOptions(const QStringList &arguments, ServerOptions *options, QString *error);
