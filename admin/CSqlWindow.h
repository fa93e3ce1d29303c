#pragma once
// 命令窗口: runs a typed SQL text against the system database as a query request (so it runs
// wherever the data service runs) and lists the result rows; on a "SQL Server" database it also
// lists the tables' triggers and switches them off or on for all tables or for one.
#include <QDialog>

class QPlainTextEdit;
class QPushButton;
class QTreeWidget;

class CSqlWindow : public QDialog {
    Q_OBJECT
public:
    explicit CSqlWindow(QWidget *parent = nullptr);

    int DoModal();
    void OnInitDialog();
    void OnExecuteSql();
    void OnQueryTriggers();
    void OnDisableAllTriggers();
    void OnEnableAllTriggers();
    void OnDisableTableTriggers();
    void OnEnableTableTriggers();

    QString SqlText;
    // 0 nothing ran, 1 a typed text's result, 2 a trigger list.
    int ListMode = 0;

private:
    bool isSqlServer();
    void enableTriggerButtons(bool enable);
    // Sends the text as a query; true with the list filled from the reply.
    bool sendAndFill(const QString &sql);
    void runTriggerCommand(const QString &sql);
    void switchTableTriggers(bool enable);

    QPlainTextEdit *m_pSql;
    QTreeWidget *m_pList;
    QList<QPushButton *> m_triggerButtons;
};
