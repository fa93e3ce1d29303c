#pragma once
// 列设置: one column of a data-collection list (name, width, editing type, drop-down options).
// The caller presets the four values (defaults for a new column) and reads them after OK.
// Object names: the dialog "353", its fields "name", "width", "type" and "options", "确定" "1",
// "取消" "2".
#include <QDialog>

class QComboBox;
class QLineEdit;

class CSelfColSet : public QDialog {
    Q_OBJECT
public:
    explicit CSelfColSet(QWidget *parent = nullptr);

    QString FieldText;
    int FieldWidth = 80;
    int ColType = 0; // 0 只读, 1 编辑, 2 选择, 3 下拉
    QString SelStr;  // drop-down options separated by "#"

    int DoModal();
    void OnInitDialog();
    void OnOK();

private:
    QLineEdit *m_pName;
    QLineEdit *m_pWidth;
    QComboBox *m_pType;
    QLineEdit *m_pOptions;
};
