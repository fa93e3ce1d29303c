// lumo-server: the application server of the network setting.
#include "server/ServerOptions.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    ServerOptions options;
    QString error;
    if (!ParseServerOptions(app.arguments().mid(1), &options, &error)) {
        std::fprintf(stderr, "lumo-server: %s\nusage: lumo-server --listen ADDRESS:PORT "
                             "--connect \"CONNECTION STRING\" --home DIR\n",
                     qPrintable(error));
        return 2;
    }
    return 0;
}
