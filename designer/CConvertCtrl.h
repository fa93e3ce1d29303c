#pragma once
// 控件类型更改: asks which control kind the picked controls become. ResultKind is the chosen
// kind after OK, -1 when nothing was chosen or the dialog was cancelled.
#include <QDialog>

class QComboBox;

class CConvertCtrl : public QDialog {
    Q_OBJECT
public:
    explicit CConvertCtrl(QWidget *parent = nullptr);

    // The kinds offered, in the list's order: the name shown and the kind.
    static QList<QPair<QString, int>> Kinds();

    int DoModal();
    void OnOK();

    int ResultKind = -1;

private:
    QComboBox *m_pKinds;
};
