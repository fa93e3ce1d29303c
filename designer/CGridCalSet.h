#pragma once
// 相关计算: the grid's triggers (TheTrigger) and after-save SQL calculations (SQLCal). Every add,
// edit and delete is stored at once under the grid's current name and the designed window's id,
// and sets the grid's HasTriggers / HasSqlCal at once; Cancel of the sheet undoes none of it.
#include "designer/CGridSheetPage.h"

class QTableWidget;

class CGridCalSet : public CGridSheetPage {
    Q_OBJECT
public:
    explicit CGridCalSet(QWidget *parent = nullptr);

    void OnInitDialog() override;
    bool CheckPage() override { return true; }
    // Empties the two retired texts of the grid.
    void WritePage() override;

    QTableWidget *TriggerList() const { return m_pTriggers; }
    QTableWidget *SqlCalList() const { return m_pSqlCals; }

    void OnAddTrigger();
    void OnEditTrigger();
    void OnDeleteTrigger();
    void OnAddSqlCal();
    void OnEditSqlCal();
    void OnDeleteSqlCal();

    // The result controls a calculation of this grid may fill, joined by ";".
    QString CandidateResults() const;

private:
    void loadSqlCals();

    QTableWidget *m_pTriggers;
    QTableWidget *m_pSqlCals;
};
