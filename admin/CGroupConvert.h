#pragma once
// 变换用户分组: moves one user to another department, chosen by name from every department of
// the database but the user's own; departments of one name resolve to the first in the list.
#include <QDialog>

class QComboBox;
class QLabel;

class CGroupConvert : public QDialog {
    Q_OBJECT
public:
    explicit CGroupConvert(QWidget *parent = nullptr);

    QString UserName;
    QString CurGroupName;
    QString CurGroupLevel;
    QString NewGroupLevel; // the chosen department's code
    QString GroupList;     // the department list's reply document

    int DoModal();
    void OnInitDialog();
    void OnOkButton();

private:
    QLabel *m_pGroupName;
    QComboBox *m_pGroups;
};
