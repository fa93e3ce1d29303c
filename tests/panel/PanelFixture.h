#pragma once
// What the panel suites share: a log of the queries the data service runs, a stand-in for the
// main window, and a probe control that records the commands it receives.
#include "data/CDataGateway.h"
#include "data/CLocalDataService.h"
#include "data/ContentsParams.h"
#include "data/StatementLiteral.h"
#include "data/RequestCode.h"
#include "platform/Messages.h"
#include "foundation/MessageType.h"
#include "foundation/Session.h"
#include "foundation/UserFunctionNode.h"
#include "foundation/WindowMessages.h"

#include <QList>
#include <QWidget>

// Every REQ_QUERY the service runs, recorded before the service's own handler runs it: the
// statement with the values of its Contents put in.
class QueryLog {
public:
    struct Query {
        QString sql;
        int pageSize;
        int pageIndex;
        int param;
        QString ctrlName;
        QString filter;
    };

    explicit QueryLog(CDataGateway &gateway)
        : m_service(gateway.DataService())
    {
        original() = m_service.Handler(REQ_QUERY);
        queries().clear();
        m_service.SetHandler(REQ_QUERY, &logged);
    }
    ~QueryLog() { m_service.SetHandler(REQ_QUERY, original()); }

    static QList<Query> &queries()
    {
        static QList<Query> list;
        return list;
    }
    // The queries of page size 1 (window data and label values).
    static QList<Query> pageQueries()
    {
        QList<Query> out;
        for (const Query &q : queries())
            if (q.pageSize == 1)
                out.append(q);
        return out;
    }

private:
    static RequestHandler &original()
    {
        static RequestHandler handler = nullptr;
        return handler;
    }
    static void logged(CLocalDataService &service, CSendData &request, CGetData &reply,
                       const SessionContext &session)
    {
        // The statement with the values that travel beside it put in, as the service puts them.
        QString sql = request.Sql;
        QString refusal;
        FillParamsFromContents(sql, request.Contents, StatementLiteral(service.Connection()), &refusal);
        queries().append({sql, request.PageSize, request.PageIndex, request.Param, request.CtrlName,
                          request.Filter});
        original()(service, request, reply, session);
    }

    CLocalDataService &m_service;
};

// The main window as the panels see it: it records the tabs removed, the view-lock reports and
// the debug texts, and holds the logged-in user's rights tree.
class MainWindowStandIn : public QObject, public RightsTreeOwner {
public:
    MainWindowStandIn() { g_hMainWnd = this; }
    ~MainWindowStandIn() override { g_hMainWnd = nullptr; }

    UserFunctionTree rights;
    const UserFunctionTree &UserRights() const override { return rights; }

    int removeSheets = 0;
    QList<QPair<int, int>> noDestroy; // model id, view lock
    QStringList debugTexts;

    bool event(QEvent *e) override
    {
        platform::WindowMessage *m = platform::asWindowMessage(e);
        if (!m)
            return QObject::event(e);
        if (m->message() == WM_REMOVESHEET) {
            ++removeSheets;
            m->result = 1;
        } else if (m->message() == WM_NODESTROY) {
            noDestroy.append({int(m->wParam), int(m->lParam)});
        } else if (m->message() == WM_SETDEBUGMESSAGE && m->lParam) {
            debugTexts.append(*reinterpret_cast<const QString *>(m->lParam));
        }
        return true;
    }
};

// A control that records each command and answers MT_GET_VALUE with its value.
class ProbeControl : public QWidget {
public:
    struct Received {
        int code;
        QString target;
        QString param;
        QString value;
        QObject *sender;
    };
    explicit ProbeControl(const QString &value = QString(), LRESULT result = 1)
        : m_value(value)
        , m_result(result)
    {
    }
    QList<Received> received;
    QString m_value;
    LRESULT m_result;

    bool event(QEvent *e) override
    {
        platform::WindowMessage *m = platform::asWindowMessage(e);
        if (!m || m->message() != WM_DATACHANGE)
            return QWidget::event(e);
        auto *args = reinterpret_cast<MessageArgs *>(m->lParam);
        received.append({int(m->wParam), args ? args->Target : QString(),
                         args ? args->Param : QString(), args ? args->Value : QString(),
                         args ? args->Sender : nullptr});
        if (args && int(m->wParam) == MT_GET_VALUE)
            args->Value = m_value;
        if (args && int(m->wParam) == MT_SET_VALUE)
            m_value = args->Value;
        m->result = m_result;
        return true;
    }
};
