#pragma once
// 数据库类型: the kind of system database to create, "Access" (the embedded file) or "SQL Server".
#include <QDialog>

class QRadioButton;

class CDatabaseSel : public QDialog {
    Q_OBJECT
public:
    explicit CDatabaseSel(QWidget *parent = nullptr);

    // 0 Access, 1 SQL Server; set before DoModal, read after OK.
    int Kind = 0;

    int DoModal();
    void OnInitDialog();
    void OnOK();

private:
    QRadioButton *m_pAccess;
    QRadioButton *m_pSqlServer;
};
