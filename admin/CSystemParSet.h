#pragma once
// 系统参数设置: the client's BaseSet settings in system.ini (system name, about-box and status-bar
// texts, precision, automatic backup, the login window's positions) and the system name in table
// System. Nothing is written unless the database took the new name.
#include <QDialog>
#include <QMap>

class QComboBox;
class QLineEdit;

class CSystemParSet : public QDialog {
    Q_OBJECT
public:
    explicit CSystemParSet(QWidget *parent = nullptr);

    int DoModal();
    void OnInitDialog();
    void OnOK();

private:
    QMap<QString, QLineEdit *> m_boxes; // by BaseSet key
    QComboBox *m_pAutoBackup;
};
