#pragma once
// 面板名称设置: the name of a new navigation panel. Departments and the client cache find panels
// by name, so an empty name and a name another panel has are refused.
#include <QDialog>
#include <QStringList>

class QLineEdit;

class CNavigateNameSet : public QDialog {
    Q_OBJECT
public:
    explicit CNavigateNameSet(QWidget *parent = nullptr);

    QString Name;
    // The names of the other stored panels.
    QStringList OtherNames;

    int DoModal();
    void OnOK();

private:
    QLineEdit *m_pEdit;
};
