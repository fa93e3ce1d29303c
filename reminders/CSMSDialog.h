#pragma once
// 短信中心: sends a text by hand to a list of numbers through the modem service's outbox, lists
// the failed messages, deletes or resends them, empties the queue and starts the modem service
// program (stand-alone only). The list of failed messages is posted to the dialog; what changes
// data waits for its reply. The reply tag tells them apart.
#include <QDialog>

class CGetData;
class CSendData;
class QPlainTextEdit;
class QTreeWidget;

class CSMSDialog : public QDialog {
    Q_OBJECT
public:
    enum ReplyTag { TagSend = 1, TagList = 2, TagDelete = 3, TagResend = 4, TagClear = 5 };

    explicit CSMSDialog(QWidget *parent = nullptr);
    int DoModal();
    QTreeWidget *List() const { return m_list; }

    void OnSend();
    void OnDeleteSelected();
    void OnResend();
    void OnClearQueue();
    void OnStartService();

protected:
    bool event(QEvent *event) override;

private:
    void onReply(int tag, const CGetData &reply);
    void post(int tag, int command, const QString &keyValue = QString());
    // A request that writes, sent on the waiting road; its reply goes to onReply.
    void send(int tag, CSendData &request);
    void say(const QString &text);

    QPlainTextEdit *m_numbers = nullptr;
    QPlainTextEdit *m_text = nullptr;
    QTreeWidget *m_list = nullptr;
};
