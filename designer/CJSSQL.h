#pragma once
// Js与SQL测试: tries a calculation formula once. Its "?name" parameters are listed for test
// values, which go in as the run-time puts control values in (whole words, literals of the
// formula's language); the formula then runs as JavaScript or as a one-row query and its result
// is shown. The caller sets the statement and the engine's name and runs the window modally.
#include "foundation/SafeLiteral.h"

#include <QDialog>
#include <QString>

class QLineEdit;
class QPlainTextEdit;
class QTableWidget;

class CJSSQL : public QDialog {
    Q_OBJECT
public:
    explicit CJSSQL(QWidget *parent = nullptr);

    QString Statement;
    QString Engine;        // "JavaScript", "SQL" or "自定义", as the calculation editor shows it
    int CurrentRow = -1;   // the parameter row being edited
    bool ValueChanged = false;

    int DoModal();
    void OnInitDialog();
    // Run: fills the parameters, evaluates the statement and shows the result.
    void OnRun();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void onRowChanged(int row);
    // Writes a typed value into the row it was typed for.
    void commitValue();
    // The statement's result, or false when the run gave none (after saying why when it must).
    // statement with its script values in bindings (a script only).
    bool evaluate(const QString &statement, const ScriptBindings &bindings, QString *result);

    QLineEdit *m_pEngine;
    QPlainTextEdit *m_pStatement;
    QTableWidget *m_pParams;
    QLineEdit *m_pParamName;
    QLineEdit *m_pParamValue;
    QLineEdit *m_pResult;
};
