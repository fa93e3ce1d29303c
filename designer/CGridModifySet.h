#pragma once
// 增删改: the auto-numbered field with its rule, the tips of adding, deleting and editing, and the
// grid's row operations. The operation buttons change the grid's operations (and their stored
// document) at once; the other boxes reach the grid on the sheet's OK.
#include "designer/CGridSheetPage.h"
#include "grid/GridRowOperation.h"

#include <QList>
#include <QStringList>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QTableWidget;

class CGridModifySet : public CGridSheetPage {
    Q_OBJECT
public:
    explicit CGridModifySet(QWidget *parent = nullptr);

    void OnInitDialog() override;
    bool CheckPage() override;
    void WritePage() override;

    // After a field-list refresh: "编号字段" holds an empty item and the fields.
    void SetFieldNames(const QStringList &fields);
    // Selects the field by its exact text; an empty text selects nothing.
    void SelectAutoField(const QString &field);

    QTableWidget *OperationList() const { return m_pOperations; }
    void OnAddOperation();
    void OnEditOperation();
    void OnDeleteOperation();

private:
    void storeOperations();

    QComboBox *m_pAutoField;
    QPlainTextEdit *m_pRule;
    QLineEdit *m_pTips[7];
    QTableWidget *m_pOperations;
    QList<GridRowOperation> m_Operations;
};
