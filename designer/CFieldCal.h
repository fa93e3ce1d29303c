#pragma once
// 字段计算设置: one calculation of a window's calculation list (name, result control, engine,
// formula). The result control is chosen from the designed window's controls; a token list offers
// the user built-ins or the custom tokens of the chosen engine; "测试" tries the formula as it
// stands in the test window. The caller sets the fields, runs the dialog and reads them after OK.
#include <QDialog>
#include <QString>
#include <QStringList>

class CDlgView;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;

class CFieldCal : public QDialog {
    Q_OBJECT
public:
    explicit CFieldCal(QWidget *parent = nullptr);

    QWidget *Window = nullptr; // the designed window; without it no result controls are offered
    CDlgView *View = nullptr;  // its control list gives the result controls
    QString Name;
    QString ResultControl;
    int Engine = -1;           // CalcEngine 0 JavaScript, 1 SQL, 2 自定义, -1 none
    QString Formula;

    int DoModal();
    void OnInitDialog();
    void OnEngineChanged(int index);
    void OnTokenSelected();
    void OnInsertToken();   // <<
    void OnTest();          // 测试
    void OnOK();

private:
    void fillTokens();

    QLineEdit *m_pName;
    QComboBox *m_pResult;
    QComboBox *m_pEngine;
    QPlainTextEdit *m_pFormula;
    QListWidget *m_pTokens;
    QLabel *m_pHelp;
};

// The tokens offered for an engine, in list order: the user built-ins for JavaScript and SQL,
// the custom tokens for 自定义, none for any other engine.
QStringList CalcEngineTokens(int engine);
// The help text of a token; empty for an unknown one.
QString CalcTokenHelp(const QString &token);
