#pragma once
// 表格设置: the grid's property sheet, a page strip with "基本设置", "主从显示", "相关计算" and
// "增删改". It reads the fields of the grid's statement into the key, auto-number and column
// lists when it opens and whenever the base page reports a new statement (WM_SQLTEXTCHANGE).
// OK checks every page before any page writes into the grid.
#include <QDialog>

class CCoolTabCtrl;
class CDlgView;
class CGridBaseSet;
class CGridCalSet;
class CGridCtrl;
class CGridModifySet;
class CGridSection;
class CMyLog;

class CGridPropertySet : public QDialog {
    Q_OBJECT
public:
    // Object name of the page strip.
    static constexpr const char *kStrip = "pageStrip";

    explicit CGridPropertySet(QWidget *parent = nullptr);

    // Set by the caller before DoModal.
    CDlgView *View = nullptr;
    CMyLog *Window = nullptr;
    CGridCtrl *Grid = nullptr;

    int DoModal();
    void OnInitDialog();
    void OnOK();

    // Reads the statement's fields into the lists and selects the grid's stored keys,
    // auto-number field and column formats; an empty statement or a failed query leaves every
    // list as it was.
    void RefreshFieldLists(const QString &sql);
    // True after a failed field query while no field list was ever read.
    bool FieldListFailed() const { return m_bFieldListFailed; }

    CCoolTabCtrl *Strip() const { return m_pStrip; }
    CGridBaseSet *BasePage() const { return m_pBase; }
    CGridSection *SectionPage() const { return m_pSection; }
    CGridCalSet *CalPage() const { return m_pCal; }
    CGridModifySet *ModifyPage() const { return m_pModify; }

protected:
    bool event(QEvent *event) override;

private:
    CCoolTabCtrl *m_pStrip = nullptr;
    CGridBaseSet *m_pBase = nullptr;
    CGridSection *m_pSection = nullptr;
    CGridCalSet *m_pCal = nullptr;
    CGridModifySet *m_pModify = nullptr;
    bool m_bFieldsRead = false;
    bool m_bFieldListFailed = false;
};

// The property command's dialog of a grid (kind 8): the sheet with the canvas's designed window.
bool EditGridProperties(QWidget *control, CDlgView *view);
