#pragma once
#include <QString>

class QObject;

// Carries out a control's message list: for each ITEM, fills the "?name" parameters of
// MESSAGEPAR and of the condition from the control's parent window, evaluates the condition
// when SENDCON (0 always, 1 when true, 2 when false) asks for it, and sends WM_SENDTOWND with
// MESSAGETYPE and a MessageArgs (Target = ACCEPT, Value = the filled parameter) to that window.
// A row whose condition keeps a "?" or fails to evaluate sends nothing; the other rows still run.
void RunMessageQueue(const QString &messageList, QObject *control);

// Marks a control whose panel goes. Its deletion waits for the running handler to return, and
// the window it lived in may already hold another panel by then: a message list run on behalf
// of the control, or of anything inside it, sends nothing more.
void StopMessageQueues(QObject *control);

// True when control is gone or it or a container of it was marked by StopMessageQueues: every
// loop over a message list asks this before each entry.
bool MessageQueueStopped(const QObject *control);
