#pragma once
// 备份恢复: lists the backups in the folder "BackUp" and backs the program's database up,
// restores a backup over it and deletes backups, in the database's own form (an "Access" file
// or a "SQL Server" dump).
#include "data/SharedConnection.h"
#include "shell/DatabaseBackup.h"

#include <QDialog>

#include <functional>

class QPushButton;
class QTreeWidget;

class CBackupDlg : public QDialog {
    Q_OBJECT
public:
    // What the program loads again from its database once a restore has replaced it.
    using RestoredHandler = std::function<void()>;

    // connection: the program's database connection, whose string backups read and which
    // restores close, each taking it only for that; reconnect opens the program's database again
    // after a restore; restored follows a restore that replaced the database.
    CBackupDlg(SharedConnection connection, DatabaseReconnect reconnect, RestoredHandler restored,
               QWidget *parent = nullptr);

    int DoModal();
    void OnInitDialog();
    void RefreshList();
    // 0 Access, 1 SQL Server.
    int DatabaseKind() const { return m_nDbKind; }

    void OnBackupCurrent();
    void OnRestoreSelected();
    void OnDeleteSelected();
    void OnBackupToFolder();
    void OnRestoreFromFolder();

private:
    QString extension() const;
    QString selectedName() const;
    void backUp(const QString &target);
    void restore(const QString &file);

    QString connectionString() const;

    SharedConnection m_connection;
    DatabaseReconnect m_reconnect;
    RestoredHandler m_restored;
    QTreeWidget *m_pList;
    int m_nDbKind = 0;
};
