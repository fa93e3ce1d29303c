#pragma once
// The advanced filter: a list of conditions (field, comparison, value) that it turns into the
// text of a SQL condition, and the editor of one condition.
#include <QDialog>
#include <QList>
#include <QString>

class QComboBox;
class QDateTimeEdit;
class QLineEdit;
class QRadioButton;
class QTableWidget;

// Field groups by ADO type.
enum class FilterFieldGroup { NotFilterable, Text, Date, Number, YesNo, Other };
FilterFieldGroup FilterGroupOf(int adoType);
// The comparison words a group offers ("为空" last when allowed).
QStringList FilterComparisons(FilterFieldGroup group, bool allowNull);
// The SQL operator of a comparison word.
QString FilterOperator(const QString &word);
// Whether a value passes the group's check of the condition editor.
bool FilterValueAccepted(FilterFieldGroup group, const QString &value);

// One condition row.
struct FilterConditionRow {
    QString Field;
    QString Comparison;
    QString Value;
};
// A filterable field of the field list.
struct FilterField {
    QString Name;
    int Kind = 0; // ADO type
};
// The fields of a field list document (ITEM text and TYPE), without the not-filterable types.
QList<FilterField> ParseFilterFields(const QString &document);
// The condition text of rows joined by " and " (all) or " or " (any), in parentheses; empty when
// no row names a field of the list. Values are SQL literals: text quoted with quotes doubled,
// dates quoted in the document form, numbers only when they are numbers.
QString BuildFilterCondition(const QList<FilterField> &fields, const QList<FilterConditionRow> &rows,
                             bool all);

class CGridFilterCondition : public QDialog {
    Q_OBJECT
public:
    explicit CGridFilterCondition(QWidget *parent = nullptr);

    QString FieldListDocument;
    int AllowNull = 0;
    QString FieldName;
    QString Comparison;
    QString Value;

    void accept() override;
    // Fills the controls from the inputs (done when shown; tests call it directly).
    void Prepare();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void OnFieldChanged();
    FilterFieldGroup SelectedGroup() const;

    QComboBox *m_pField;
    QComboBox *m_pComparison;
    QLineEdit *m_pValue;
    QDateTimeEdit *m_pPicker;
    bool m_bPrepared = false;
};

class CAdvanceFilter : public QDialog {
    Q_OBJECT
public:
    explicit CAdvanceFilter(QWidget *parent = nullptr);

    QString FieldListDocument;
    QString Condition;
    int AllowNull = 0;

    // Appends a condition row (the add button does this with the editor's result).
    void AddConditionRow(const FilterConditionRow &row);
    QList<FilterConditionRow> ConditionRows() const;
    void SetAnyCondition(bool any);
    void accept() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void OnAdd();
    void OnEdit();
    void OnDelete();

    QTableWidget *m_pList;
    QRadioButton *m_pAll;
    QRadioButton *m_pAny;
    QList<FilterField> m_Fields;
};
