#pragma once
// Stand-ins for the windows the shell helpers talk to: a panel that answers value requests for
// its controls and records every other command, and a main window that collects debug texts.
#include "platform/Messages.h"
#include "foundation/MessageType.h"
#include "foundation/WindowMessages.h"

#include <QEvent>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <functional>

class FakePanel : public QObject {
public:
    struct Command {
        int type = 0;
        QString target;
        QString param;
        QString value;
        bool fromValues = false;
    };

    QMap<QString, QString> values;  // control name -> value answered to MT_GET_VALUE
    QStringList asked;              // names asked for, in order
    QList<Command> commands;        // every other command routed through the panel
    std::function<void(const Command &)> onCommand;

    bool event(QEvent *e) override
    {
        platform::WindowMessage *m = platform::asWindowMessage(e);
        if (!m || m->message() != WM_SENDTOWND)
            return QObject::event(e);
        auto *args = reinterpret_cast<MessageArgs *>(m->lParam);
        if (int(m->wParam) == MT_GET_VALUE) {
            asked.append(args->Target);
            if (values.contains(args->Target)) {
                args->Value = values.value(args->Target);
                args->Delivered = 1;
                m->result = 1;
            }
            return true;
        }
        const Command c{int(m->wParam), args->Target, args->Param, args->Value, args->FromValues};
        commands.append(c);
        m->result = 1;
        if (onCommand)
            onCommand(c);
        return true;
    }
};

class FakeMainWindow : public QObject {
public:
    QStringList debugTexts;

    bool event(QEvent *e) override
    {
        platform::WindowMessage *m = platform::asWindowMessage(e);
        if (!m || m->message() != WM_SETDEBUGMESSAGE)
            return QObject::event(e);
        if (m->lParam)
            debugTexts.append(*reinterpret_cast<const QString *>(m->lParam));
        return true;
    }
};
