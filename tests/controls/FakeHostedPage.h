#pragma once
// A hosted page that runs no web engine: it records the addresses loaded and the functions
// called, answers calls from a table of functions, and finishes a load when the test says so.
#include "controls/HostedPage.h"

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
    void Navigate(const QUrl &address) override
    {
        addresses.append(address);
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
