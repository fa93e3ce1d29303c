#pragma once
// 事务参数设置: the values of a transaction's ?name parameters, one editable row per distinct
// parameter of its query, preset from its parameter document. OK builds the new document.
#include <QDialog>

class QTableWidget;

class CAutoParSet : public QDialog {
    Q_OBJECT
public:
    CAutoParSet(const QString &sqlText, const QString &parameter, QWidget *parent = nullptr);
    int DoModal();
    // The parameter document after OK.
    QString Parameter() const { return m_parameter; }
    QTableWidget *List() const { return m_list; }
    void OnOK();

private:
    QTableWidget *m_list = nullptr;
    QString m_parameter;
};
