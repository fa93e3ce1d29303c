#pragma once
// IconView图标条件: one icon rule of an icon view: a field of the data source, a comparison word,
// a value (may be empty) and the icon file. The caller presets the query and, for an edit, the
// rule's four values, and reads them back after OK.
// Object names: the dialog "430"; "field", "logic", "value", "icon"; "确定" "1", "取消" "2".
#include <QDialog>

class QComboBox;
class QLineEdit;

class CIconSitch : public QDialog {
    Q_OBJECT
public:
    explicit CIconSitch(QWidget *parent = nullptr);

    QString Sql;
    QString Field;
    QString Logic;
    QString Value;
    QString Icon;

    int DoModal();
    void OnInitDialog();
    void OnOK();

private:
    QComboBox *m_pField;
    QComboBox *m_pLogic;
    QLineEdit *m_pValue;
    QLineEdit *m_pIcon;
};
