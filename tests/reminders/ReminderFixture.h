#pragma once
// What the reminder window suites share: a stand-in main window that records the messages the
// reminder windows send it, and a system database (SQLite) behind the request path.
#include "admin/core/SystemSchema.h"
#include "data/CDataGateway.h"
#include "data/CDbConnection.h"
#include "data/RequestPath.h"
#include "foundation/ProcessFacts.h"
#include "foundation/Session.h"
#include "foundation/WindowMessages.h"
#include "platform/Messages.h"
#include "tests/common/DbTestEngines.h"

#include <QWidget>

#include <memory>

namespace reminderstest {

// A main window of 800 x 600 that records WM_BTNPRESSED (node, parameters), WM_ANIMATE and
// WM_TRANSACTIONTIP.
class RecordingFrame : public QWidget {
public:
    RecordingFrame() { resize(800, 600); }
    QList<QPair<int, QString>> opened;
    QList<int> animations;
    QList<QPair<int, QString>> tips;

protected:
    bool event(QEvent *event) override
    {
        platform::WindowMessage *message = platform::asWindowMessage(event);
        if (!message)
            return QWidget::event(event);
        if (message->message() == WM_BTNPRESSED) {
            const auto *request = reinterpret_cast<const OpenModuleRequest *>(message->lParam);
            const auto *parameters = reinterpret_cast<const QString *>(message->wParam);
            opened.append({request->commandId, parameters ? *parameters : QString()});
            message->result = 1;
        } else if (message->message() == WM_ANIMATE) {
            animations.append(int(message->wParam));
        } else if (message->message() == WM_TRANSACTIONTIP) {
            tips.append({int(message->wParam), *reinterpret_cast<const QString *>(message->lParam)});
        }
        return true;
    }
};

// A new SQLite system database as the request path's gateway; false when it cannot be made.
class SystemDatabase {
public:
    bool open()
    {
        m_engine = std::make_unique<DbTestEngine>(QStringLiteral("sqlite"));
        m_gateway = std::make_unique<CDataGateway>();
        if (!m_engine->isValid() || !m_gateway->UseConnection()->Open(m_engine->connectionString()))
            return false;
        for (const QString &statement : AccessSchemaStatements())
            if (!m_gateway->UseConnection()->Execute(statement))
                return false;
        g_nNetSign = 0;
        g_process.DbKind = 0;
        SetRequestGateway(m_gateway.get());
        return true;
    }
    ~SystemDatabase() { SetRequestGateway(nullptr); }
    CDbConnection &db() { return m_gateway->DataService().Connection(); }
    SharedConnection shared() { return m_gateway->Shared(); }

private:
    std::unique_ptr<DbTestEngine> m_engine;
    std::unique_ptr<CDataGateway> m_gateway;
};

} // namespace reminderstest
