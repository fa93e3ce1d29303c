#pragma once
// 短信触发器: the text-message rules of one control of a designed window (table Msg). Add, edit and
// delete are sent at once with REQ_EDIT_MSG, waiting for the reply; the list follows each stored one.
#include <QDialog>

class CGetData;
class QTreeWidget;

class CMsgTrigger : public QDialog {
    Q_OBJECT
public:
    enum ReplyTag { TagAdd = 3, TagEdit = 4, TagDelete = 5 };

    // statement: the control's data source, whose fields the rules offer when tableName is empty.
    CMsgTrigger(int windowId, const QString &controlName, const QString &tableName,
                QWidget *parent = nullptr, const QString &statement = QString());
    int DoModal();
    QTreeWidget *List() const { return m_list; }
    void OnAdd();
    void OnEdit();
    void OnDelete();

private:
    void post(int tag, int operation, const QString &autoId, const QString &moment,
              const QString &phoneField, const QString &content);
    // The list follows a change the reply says is stored.
    void onReply(int tag, const CGetData &reply);

    int m_windowId;
    QString m_controlName;
    QString m_tableName;
    QString m_statement;
    QTreeWidget *m_list = nullptr;
};

// The one call of the window designer's property dialog and the grid's base settings page: the
// rules of the window or grid named, saved into tableName (the fields of statement when it is
// empty).
void EditMessageRules(QWidget *parent, int windowId, const QString &controlName, const QString &tableName,
                      const QString &statement = QString());
