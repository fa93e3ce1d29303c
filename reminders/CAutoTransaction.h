#pragma once
// 自动事务编辑: the list of table Auto with add, edit and delete; every change is stored at once
// through REQ_EDIT_AUTO and the list follows the reply.
#include <QDialog>

class QTreeWidget;
class QTreeWidgetItem;
struct TransactionValues;

class CAutoTransaction : public QDialog {
    Q_OBJECT
public:
    explicit CAutoTransaction(QWidget *parent = nullptr);
    int DoModal();
    QTreeWidget *List() const { return m_list; }
    void Refill();
    void OnAdd();
    void OnEdit();
    void OnDelete();

private:
    // Sends one insert (1) or update (2); the new or given AutoID on status 1, else empty.
    QString store(int operation, const QString &autoId, const TransactionValues &values);
    void writeRow(QTreeWidgetItem *item, const QString &autoId, const TransactionValues &values);
    QTreeWidget *m_list = nullptr;
};
