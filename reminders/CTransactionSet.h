#pragma once
// 事务设置: one automatic transaction's name, tip, type, start time, node, period, query with its
// parameter values and delivery condition. OK checks the entries in order, fills the parameter
// document (empty for a query without "?") and closes.
#include <QDialog>

class QComboBox;
class QDateTimeEdit;
class QLineEdit;
class QPlainTextEdit;
class QTableWidget;

struct TransactionValues {
    QString TransactionName;
    int TransactionType = -1; // -1: nothing selected
    QString TransactionTip;
    QString SQLText;
    QString Parameter;
    QString RunCircle = QStringLiteral("0");
    QString RunCode;
    QString StartTime; // "yyyy-MM-dd HH:mm:ss"
    QString PostFilter;
};

class CTransactionSet : public QDialog {
    Q_OBJECT
public:
    explicit CTransactionSet(const TransactionValues &values, QWidget *parent = nullptr);
    int DoModal();
    const TransactionValues &Values() const { return m_values; }
    QTableWidget *ParameterList() const { return m_parameters; }
    // The query's parameters taken again after it was edited: new names get empty rows, rows of
    // names no longer there go.
    void OnSqlChanged();
    void OnOK();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool warn(const QString &text);

    TransactionValues m_values;
    QLineEdit *m_name = nullptr;
    QLineEdit *m_tip = nullptr;
    QComboBox *m_type = nullptr;
    QDateTimeEdit *m_start = nullptr;
    QLineEdit *m_runCode = nullptr;
    QLineEdit *m_period = nullptr;
    QPlainTextEdit *m_sql = nullptr;
    QTableWidget *m_parameters = nullptr;
    QPlainTextEdit *m_filter = nullptr;
};
