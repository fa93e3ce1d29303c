#pragma once
// The network client's local copy of the server's module tree and navigation panels (xtgl.dvi in
// the program folder, the data gateway's own database in the network setting), brought up to date
// right after a login: emptied when it belongs to another system, and, when the server's designs
// changed after the copy's time, every newer or missing module and panel fetched and those the
// server no longer has removed. The copy's time moves only after a pass without errors, so a
// failed pass is repeated at the next login.
#include <QDateTime>
#include <QString>

#include <functional>

class CDataGateway;

struct ClientCacheUpdate {
    CDataGateway &gateway;
    // The server's design-change time from the login (invalid when it sent none).
    QDateTime designTime;
    // Shows a progress text; an empty text hides it. May be empty.
    std::function<void(const QString &text)> status;

    // False only when an existing cache file could not be opened: the file is then deleted, the
    // user told to start again, and the program must end.
    bool Run();
};

// The connection string of the cache file, relative to the program folder.
QString ClientCacheConnectionString();
