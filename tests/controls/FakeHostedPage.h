#pragma once
// What the hosted page suites share: a hosted page that runs no web engine (it records the
// addresses loaded and the functions called, answers calls from a table of functions, and
// finishes a load when the test says so), and a window that records the commands its controls
// send it.
#include "controls/HostedPage.h"
#include "foundation/MessageType.h"
#include "foundation/WindowMessages.h"
#include "platform/Messages.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <memory>

class FakeHostedPage : public HostedPage {
public:
    struct Call {
        QString name;
        QString argument;
    };

    explicit FakeHostedPage(QWidget *owner, const HostedPageOptions &options)
        : options(options)
        , m_view(new QWidget(owner))
    {
    }
    ~FakeHostedPage() override { delete m_view.data(); }

    QWidget *View() override { return m_view; }
    void Navigate(const QUrl &address, bool own) override
    {
        addresses.append(address);
        ownAddresses.append(own);
        loaded = false;
    }
    QString CallFunction(const QString &name, const QString &argument, bool) override
    {
        // Calls before a load finishes find no function, as on a real page.
        if (!loaded || !functions.contains(name))
            return QString();
        calls.append({name, argument});
        return functions.value(name)(argument);
    }

    // Finishes the load the way the web engine reports it.
    void finishLoad(bool ok = true)
    {
        loaded = ok;
        if (LoadFinished)
            LoadFinished(ok);
    }

    HostedPageOptions options;
    bool loaded = false;
    QList<QUrl> addresses;
    QList<bool> ownAddresses; // per address: loaded as the control's own page (with Exec)
    QList<Call> calls;
    QHash<QString, std::function<QString(const QString &)>> functions{
        {QStringLiteral("InitChart"), [](const QString &) { return QString(); }},
        {QStringLiteral("CreateSingleMarker"), [](const QString &) { return QString(); }},
        {QStringLiteral("addPolyline"), [](const QString &) { return QString(); }},
        {QStringLiteral("RemoveMarker"), [](const QString &) { return QString(); }},
        {QStringLiteral("RemovePolyline"), [](const QString &) { return QString(); }},
    };

private:
    QPointer<QWidget> m_view;
};

// Makes fake pages and keeps a pointer to the last one.
struct FakePages {
    FakeHostedPage *last = nullptr;
    HostedPageFactory factory()
    {
        return [this](QWidget *owner, const HostedPageOptions &options) {
            auto page = std::make_unique<FakeHostedPage>(owner, options);
            last = page.get();
            return std::unique_ptr<HostedPage>(std::move(page));
        };
    }
};

// The window of a directly created control: it records the commands that reach it.
class RecordingWindow : public QWidget {
public:
    struct Command {
        int code;
        QString target;
        QString value;
    };
    QList<Command> commands;

    bool event(QEvent *e) override
    {
        platform::WindowMessage *m = platform::asWindowMessage(e);
        if (!m || m->message() != WM_SENDTOWND)
            return QWidget::event(e);
        const auto *args = reinterpret_cast<const MessageArgs *>(m->lParam);
        commands.append({int(m->wParam), args ? args->Target : QString(), args ? args->Value : QString()});
        m->result = 1;
        return true;
    }
};
