#pragma once
// 节点权限高级设置, the view: the module's designed window shown as at run time, disabled and
// without data, statements or rights, over which a click picks a control; the control bar's boxes
// show and set the department's rights on the picked control. Saving hands the CtrlSet document to
// the rights manager, for the department and module the editor was opened for. A grid or tree whose
// statement holds a filter placeholder can take a data right, edited in 数据权限设置 and kept as the
// text of its CTRL element.
#include "admin/CtrlRights.h"

#include <QPointer>
#include <QRect>
#include <QScrollArea>

class CDlgFile1;
struct CtrlEntry;
class CMyLog;
class CPowerManage;
class QCheckBox;
class QPushButton;

class CAdvancedPowerView : public QScrollArea {
    Q_OBJECT
public:
    explicit CAdvancedPowerView(QWidget *parent = nullptr);
    ~CAdvancedPowerView() override;

    // The control bar's boxes in the order ReadOnly, NoAdd, NoDelete, Disabled, Hide, and the data
    // right button.
    void SetBar(QCheckBox *const boxes[5], QPushButton *dataRight);

    // Loads the module's design and the rights manager's stored rights of the module.
    void LoadModule(int moduleId, CPowerManage *manager);

    // A press at a point of the canvas (the design's coordinates).
    void PickControl(const QPoint &point);
    void ShowControlRights(const QString &name);
    void OnRightCheck();
    // 保存权限: false when the rights manager no longer shows the department.
    bool SaveRights();
    void OnClearRights();
    // 数据权限: the picked control's data right in the conditions dialog.
    void OnDataRight();
    // A command of the control bar by its id (the boxes, 保存权限, 数据权限, 权限清空).
    void OnCommand(int id);

    bool IsChanged() const { return m_bChanged; }
    QString PickedName() const { return m_strPickedName; }
    QRect TrackerRect() const { return m_tracker; }
    const QList<CtrlRight> &Rights() const { return m_rights; }
    CMyLog *DesignWindow() const { return m_pDesign; }
    QWidget *Canvas() const { return m_pCanvas; }

    struct Entry {
        QString name;
        QPointer<QWidget> control;
        int kind = 0;
        QString sql;   // data source statement
        QString table; // table name
    };
    const QList<Entry> &Controls() const { return m_controls; }
    // True when the control's data source has a filter placeholder a data right can fill.
    static bool CanTakeDataRight(const Entry &entry);

private:
    void buildControls(const std::vector<std::unique_ptr<CDlgFile1>> &records, QWidget *parent,
                       QList<CtrlEntry> *list);
    const Entry *entryOf(const QWidget *control) const;
    QString fieldListOf(const Entry &entry) const;
    CtrlRight *rightOf(const QString &name);
    void loadStoredRights();

    QPointer<CPowerManage> m_pManager;
    int m_nModuleId = -1;
    QString m_strGroupLevel; // the department the editor was opened for
    QWidget *m_pCanvas;
    QWidget *m_pOverlay;
    CMyLog *m_pDesign = nullptr;
    QPointer<QWidget> m_pPicked;
    QList<Entry> m_controls;
    QList<CtrlRight> m_rights;
    QRect m_tracker;
    QString m_strPickedName;
    bool m_bChanged = false;
    QCheckBox *m_boxes[5] = {};
    QPushButton *m_pDataRight = nullptr;
};
