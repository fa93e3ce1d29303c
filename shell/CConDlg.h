#pragma once
// 转换确认: before the module conversion, whether every designed window is converted or only the
// checked ones. Lists the designed windows (module kinds 2, 3 and 5) by name, each with a check
// box; hands back the mode and the ids of the checked windows.
#include <QDialog>
#include <QStringList>

class QListWidget;
class QRadioButton;

class CConDlg : public QDialog {
    Q_OBJECT
public:
    explicit CConDlg(QWidget *parent = nullptr);

    // 0 convert every module, 1 the checked ones; read after OK.
    int ConvertMode = 0;
    // The checked modules' ids as decimal texts, in list order; read after OK.
    QStringList CheckedIds;

    // 1 after OK, else 0.
    int DoModal();
    // Checks "全部转换", disables the list and fills it from the module table.
    void OnInitDialog();
    void OnOK();

private:
    QRadioButton *m_pAll;
    QRadioButton *m_pPart;
    QListWidget *m_pList;
};
