#pragma once
// The small window of a request the server works on: it says how long the program has waited for
// the reply and how long it waits at most, and its "取消" button (object name "2"; also Esc and the
// close box) ends the wait. It is shown by ClientReplyWaiter once a reply is not there at once,
// without taking the focus from the window that waits.
#include <QDialog>
#include <QElapsedTimer>
#include <QTimer>

class QLabel;
class QPushButton;

class ReplyWaitWindow : public QDialog {
    Q_OBJECT
public:
    // replyWaitMs: how long the request waits for its reply at most.
    ReplyWaitWindow(QWidget *parent, int replyWaitMs);

    // The text shown now (tests, the picture in docs/).
    QString Text() const;

public slots:
    // Ends the wait (取消, Esc, the close box).
    void reject() override;

signals:
    void cancelled();

private:
    void showWaited();

    int m_replyWaitSeconds;
    QElapsedTimer m_waited;
    QTimer m_tick;
    QLabel *m_text;
};
