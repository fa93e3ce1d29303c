#pragma once
// While it lives, the user's input reaches one window only: clicks, keys, wheel turns, shortcuts
// and the closing of windows meant for any other window are dropped at once. A modal wait keeps
// the event loop turning for its own window; without this, what the user did meanwhile would be
// taken afterwards, and a click on a command already running would start it again. A blocker made
// while another lives (a wait begun inside a wait) takes over until it goes.
#include <QObject>
#include <QPointer>

class QWidget;

class InputBlocker : public QObject {
    Q_OBJECT
public:
    // allowed: the window (and its children) that keeps its input.
    explicit InputBlocker(QWidget *allowed);
    ~InputBlocker() override;

signals:
    // Esc was pressed for another window (it was dropped): the allowed window may take it as its
    // own, as that window does not take the focus.
    void escapePressed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool belongsToAllowed(QObject *object) const;

    QPointer<QWidget> m_allowed;
    InputBlocker *m_outer;
};
