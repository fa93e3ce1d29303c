#pragma once
// 基本设置: the first page of the grid's property sheet: name, data source statement and table,
// key fields, sums and averages, the count statement, records per page, the edit, add and
// parameter windows, the controls that show the record count, page count and current page, the
// hidden flag and the parameter source. Leaving the statement box after an edit asks the sheet to
// read the field lists again (WM_SQLTEXTCHANGE).
#include "designer/CGridSheetPage.h"

#include <QStringList>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QSpinBox;
class COwnerButton;

class CGridBaseSet : public CGridSheetPage {
    Q_OBJECT
public:
    // Object names of the boxes the page template gives no id.
    static constexpr const char *kNameEdit = "ctrlName";
    static constexpr const char *kSqlEdit = "sqlText";
    static constexpr const char *kTableEdit = "dataList";
    static constexpr const char *kSumEdit = "sumField";
    static constexpr const char *kAvgEdit = "avgField";
    static constexpr const char *kCountSqlEdit = "countSql";
    static constexpr const char *kPageSizeEdit = "pageRecordCount";

    explicit CGridBaseSet(QWidget *parent = nullptr);

    void OnInitDialog() override;
    bool CheckPage() override;
    void WritePage() override;

    // After a field-list refresh: the four key combos hold an empty item and the fields.
    void SetFieldNames(const QStringList &fields);
    // Selects the parts of a key list ("a;b;c") in the four key combos, each by its exact text.
    void SelectKeyFields(const QString &keys);
    // The key list of the four combos: a gap or a repeated field ends it.
    QString JoinKeyFields() const;

    void OnSqlFocusLost();
    void OnMsgTrigger();

    bool SqlChanged() const { return m_bSqlChanged; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLineEdit *m_pName;
    QPlainTextEdit *m_pSql;
    QLineEdit *m_pTable;
    QLineEdit *m_pSum;
    QLineEdit *m_pAvg;
    QPlainTextEdit *m_pCountSql;
    QSpinBox *m_pPageSize;
    QComboBox *m_pKeys[4];
    QComboBox *m_pEditWnd;
    QComboBox *m_pAddWnd;
    QComboBox *m_pParamWnd;
    QComboBox *m_pCountCtrl;
    QComboBox *m_pPagesCtrl;
    QComboBox *m_pCurPageCtrl;
    QCheckBox *m_pHidden;
    QComboBox *m_pParamSource;
    COwnerButton *m_pHelp;
    COwnerButton *m_pMsgTrigger;
    bool m_bSqlChanged = false;
};

// The tooltip of "内置函数说明": the built-in functions a statement may use.
QString BuiltInFunctionHelp();
