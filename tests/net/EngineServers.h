#pragma once
// A network suite's servers, one per engine, each started and set up on its first use and kept
// for the rest of the suite.
#include "tests/net/EngineServer.h"
#include "tests/net/NetClient.h"
#include "tests/net/ServerUsers.h"

#include <QStringList>

#include <map>
#include <memory>

class EngineServers {
public:
    // The engine's running server, the client's settings pointed at it. On first use it is
    // started with the extra options and the set-up statements run as 管理员; null when it cannot
    // run (failed(engine) says why, for SERVER_OR_END).
    EngineServer *get(const QString &engine, const QStringList &extra = {}, const QStringList &setUp = {})
    {
        auto &slot = m_servers[engine];
        if (slot) {
            if (!slot->failure.isEmpty())
                return nullptr;
            UseServer(slot->server.port());
            return slot.get();
        }
        slot = std::make_unique<EngineServer>();
        if (!slot->start(engine, extra))
            return nullptr;
        UseServer(slot->server.port());
        if (!setUp.isEmpty() && !RunAsAdmin(setUp, &slot->failure)) {
            slot->failure.prepend(QStringLiteral("set-up failed: "));
            return nullptr;
        }
        return slot.get();
    }

    // The engine's slot after get() returned null.
    EngineServer &failed(const QString &engine) { return *m_servers.at(engine); }

    // The server already started on the engine; null when there is none.
    EngineServer *started(const QString &engine)
    {
        const auto it = m_servers.find(engine);
        return it == m_servers.end() || !it->second->failure.isEmpty() ? nullptr : it->second.get();
    }

    std::map<QString, std::unique_ptr<EngineServer>> &all() { return m_servers; }
    void clear() { m_servers.clear(); }

private:
    std::map<QString, std::unique_ptr<EngineServer>> m_servers;
};
