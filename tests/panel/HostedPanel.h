#pragma once
// A stored design opened in either panel host the way a user opens it, and what each case of a
// panel suite starts from.
#include "panel/CMyLog.h"
#include "panel/CSheetFormView.h"
#include "platform/Messages.h"
#include "foundation/MessageType.h"
#include "foundation/WindowMessages.h"
#include "tests/common/DesignBuilder.h"
#include "tests/common/ScriptedPrompt.h"
#include "tests/panel/PanelFixture.h"

#include <memory>

// What each case of a panel suite starts from: a new system database, the main window as panels
// see it and a prompt that records every box. Suites derive from it, start it in init() and
// finish it in cleanup().
class PanelCase {
protected:
    bool startCase()
    {
        db = std::make_unique<DesignDatabase>();
        mainWindow = std::make_unique<MainWindowStandIn>();
        prompt = std::make_unique<ScriptedPrompt>();
        return db->isValid();
    }
    void finishCase()
    {
        prompt.reset();
        mainWindow.reset();
        db.reset();
    }

    std::unique_ptr<DesignDatabase> db;
    std::unique_ptr<MainWindowStandIn> mainWindow;
    std::unique_ptr<ScriptedPrompt> prompt;
};

// A stored design opened in either panel host the way a user opens it: the tab page through
// WM_REFRESHVIEW, the pop-up through its dialog initialisation (shown, not run modally). Commands
// go to the window by control name, as controls and buttons send them.
class HostedPanel {
public:
    enum Host { Sheet, Popup };

    // Stores the design under modelId and opens it. A watcher, when given, filters the window's
    // events from before the design is built.
    HostedPanel(DesignDatabase &db, Host host, const CDlgFile1 &root, int modelId = 7,
                QObject *watcher = nullptr)
    {
        m_ok = db.storeDesign(modelId, root);
        open(host, modelId, watcher);
    }
    // Opens a design stored before.
    HostedPanel(Host host, int modelId) { open(host, modelId, nullptr); }

    bool isValid() const { return m_ok && !panel().AllControls.isEmpty(); }
    PanelEngine &panel() const { return m_sheet ? m_sheet->Panel() : m_popup->Panel(); }
    QWidget *window() const
    {
        return m_sheet ? static_cast<QWidget *>(m_sheet.get()) : static_cast<QWidget *>(m_popup.get());
    }

    template <class Control = QWidget>
    Control *control(const QString &name) const
    {
        for (const CtrlEntry &entry : panel().AllControls)
            if (entry.name == name)
                return qobject_cast<Control *>(entry.control.data());
        return nullptr;
    }

    // WM_SENDTOWND to the window; the result, and the answered Value in *answer.
    int send(int code, const QString &target, const QString &value = QString(),
             QString *answer = nullptr, const QString &param = QString()) const
    {
        MessageArgs args;
        args.Target = target;
        args.Param = param;
        args.Value = value;
        const int result = int(SendMessage(window(), WM_SENDTOWND, WPARAM(code), LPARAM(&args)));
        if (answer)
            *answer = args.Value;
        return result;
    }
    QString value(const QString &target) const
    {
        QString answer;
        send(MT_GET_VALUE, target, QString(), &answer);
        return answer;
    }
    void setValue(const QString &target, const QString &value) const
    {
        send(MT_SET_VALUE, target, value);
    }

private:
    void open(Host host, int modelId, QObject *watcher)
    {
        if (host == Sheet) {
            m_sheet = std::make_unique<CSheetFormView>();
            if (watcher)
                m_sheet->installEventFilter(watcher);
            m_sheet->resize(800, 600);
            m_sheet->show();
            SheetRecord record;
            record.moduleId = modelId;
            SendMessage(m_sheet.get(), WM_REFRESHVIEW, 0, LPARAM(&record));
        } else {
            m_popup = std::make_unique<CMyLog>();
            if (watcher)
                m_popup->installEventFilter(watcher);
            m_popup->Panel().ModelId = modelId;
            m_popup->OnInitDialog();
            m_popup->show();
        }
    }

    bool m_ok = true;
    std::unique_ptr<CSheetFormView> m_sheet;
    std::unique_ptr<CMyLog> m_popup;
};
