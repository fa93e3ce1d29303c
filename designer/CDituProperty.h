#pragma once
// 地图: the property dialog of a map view. Fills the parameter-window list with the data
// collection windows below the designed window and selects the stored one (exact text first);
// 确定 accepts every input and writes the members. A typed parameter-window text that is no item
// of the list leaves the stored one.
//
// Object names: "1010" 控件名称, "1039" 控件隐藏, "1002" 参数窗口, "1011" 查询, "1019" 标记SQL,
// 确定 "1", 取消 "2".
#include <QDialog>

class CDTHtmlView;
class CDlgView;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;

class CDituProperty : public QDialog {
    Q_OBJECT
public:
    CDituProperty(CDTHtmlView *map, CDlgView *view, QWidget *parent = nullptr);

    // The property command's entry: true when the dialog closed with 确定.
    static bool Run(QWidget *control, CDlgView *view);

    int DoModal();
    void OnInitDialog();
    void OnOK();

private:
    CDTHtmlView *m_pMap;
    CDlgView *m_pView;
    QLineEdit *m_pName;
    QCheckBox *m_pHidden;
    QComboBox *m_pParamWindow;
    QPlainTextEdit *m_pTrackSql;
    QPlainTextEdit *m_pMarkerSql;
};
