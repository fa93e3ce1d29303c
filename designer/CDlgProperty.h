#pragma once
// 对话框属性设置: the properties of the designed window itself (name, caption, window type, data
// source, keys, numbering, detail binding, forced rights, display type, its field calculations,
// initial messages and initial calculations), written into the window on "应用". Its triggers and
// text-message rules are stored at once, while the dialog is open, and stay after "退出"; the
// trigger changes mark the design modified for that reason.
#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>

class BehaviourListPanel;
class CDlgView;
class CMyLog;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;

// The window types a node may take, as the type list offers them, and the one preselected
// (-1 none), by the node's and its parent's NodeType.
struct WindowTypeChoices {
    QList<int> types;
    int preselected = -1;
};
WindowTypeChoices WindowTypeChoicesFor(int nodeType, int parentNodeType);
// The type list's text of a window type ("数据操作窗口", "数据采集窗口", "隐藏操作窗口"); empty for
// any other value.
QString WindowTypeText(int type);
// Why the window of a node has no window type, by the parent's NodeType: a node directly under
// the root (parent type -1) cannot hold a window; elsewhere the type was not chosen.
QString MissingWindowTypeText(int parentNodeType);

class CDlgProperty : public QDialog {
    Q_OBJECT
public:
    // Object names of the dialog's controls.
    static constexpr const char *kWindowId = "WindowId";
    static constexpr const char *kWindowName = "WindowName";
    static constexpr const char *kCaption = "Caption";
    static constexpr const char *kWindowType = "WindowType";
    static constexpr const char *kMasterTarget = "MasterTarget";
    static constexpr const char *kDataSource = "DataSource";
    static constexpr const char *kDataTable = "DataTable";
    static constexpr const char *kKey[4] = {"Key1", "Key2", "Key3", "Key4"};
    static constexpr const char *kParamWindow = "ParamWindow";
    static constexpr const char *kAutoField = "AutoField";
    static constexpr const char *kAutoRule = "AutoRule";
    static constexpr const char *kDetailBinding = "DetailBinding";
    static constexpr const char *kReadOnly = "ReadOnly";
    static constexpr const char *kNoAdd = "NoAdd";
    static constexpr const char *kNoDelete = "NoDelete";
    static constexpr const char *kIsLevel = "IsLevel";
    static constexpr const char *kEnterOk = "EnterOk";
    static constexpr const char *kViewLock = "ViewLock";
    static constexpr const char *kShowType = "ShowType";
    static constexpr const char *kMessageRules = "MessageRules";
    static constexpr const char *kTriggerList = "TriggerList";
    static constexpr const char *kTriggerAdd = "TriggerAdd";
    static constexpr const char *kTriggerEdit = "TriggerEdit";
    static constexpr const char *kTriggerDelete = "TriggerDelete";
    // The three behaviour lists and their "新增", "编辑", "删除" buttons.
    static constexpr const char *kFieldCalcList = "FieldCalcList";
    static constexpr const char *kFieldCalcButtons[3] = {"FieldCalcAdd", "FieldCalcEdit",
                                                         "FieldCalcDelete"};
    static constexpr const char *kInitMessageList = "InitMessageList";
    static constexpr const char *kInitMessageButtons[3] = {"InitMessageAdd", "InitMessageEdit",
                                                           "InitMessageDelete"};
    static constexpr const char *kInitCalcList = "InitCalcList";
    static constexpr const char *kInitCalcButtons[3] = {"InitCalcAdd", "InitCalcEdit",
                                                        "InitCalcDelete"};
    // "应用" and "退出".
    static constexpr const char *kApply = "1";
    static constexpr const char *kQuit = "2";

    CDlgProperty(CDlgView *view, CMyLog *window, QWidget *parent = nullptr);

    // The property command's entry for the designed window (kind 0): true after "应用".
    static bool Run(QWidget *control, CDlgView *view);

    // Fills the dialog from the window and runs it; 1 when "应用" wrote the properties.
    int DoModal();
    void OnInitDialog();
    // "应用": checks the type and the name, writes the properties into the window and closes.
    void OnOK();

    // Shows the controls of the type and places the three lists for it; other types move nothing.
    void ArrangeForType(int type);
    // The selected window type; -1 (after the warning box) when none is selected.
    int SelectedType();
    // The key and numbering lists from the data source's columns, with the stored keys and
    // numbering field selected again.
    void LoadColumns();
    // The data-source edit lost the focus: after a change the columns and the parameter windows
    // are listed again.
    void OnDataSourceLeft();

    void OnAddTrigger();
    void OnEditTrigger();
    void OnDeleteTrigger();
    // 短信触发器: the text-message rules of the window.
    void OnMessageRules();

    // The stored key fields joined as "应用" joins them.
    QString JoinedKeys() const;

    BehaviourListPanel *FieldCalculations() const { return m_pFieldCalc; }
    BehaviourListPanel *InitialMessages() const { return m_pInitMessages; }
    BehaviourListPanel *InitialCalculations() const { return m_pInitCalc; }
    QTableWidget *TriggerList() const { return m_pTriggers; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildControls();
    void onTypeSelected();
    void fillParamWindows();
    QString selectedText(QComboBox *combo) const;
    // The trigger row that holds the selection mark; -1 for none.
    int markedTriggerRow() const;
    // After a trigger change: the window's trigger flag (unless -1) and the design's modified mark.
    void triggersChanged(int hasTriggers);

    CDlgView *m_pView;
    CMyLog *m_pWindow;
    // The name the saved design gives the window: its triggers and rules are stored under it.
    QString m_strStoredName;
    bool m_bSourceChanged = false;
    bool m_bLeaving = false;

    QLineEdit *m_pWindowId = nullptr;
    QLineEdit *m_pName = nullptr;
    QLineEdit *m_pCaption = nullptr;
    QComboBox *m_pType = nullptr;
    QComboBox *m_pMaster = nullptr;
    QPlainTextEdit *m_pSource = nullptr;
    QLineEdit *m_pTable = nullptr;
    QComboBox *m_pKeys[4] = {};
    QComboBox *m_pParamWindow = nullptr;
    QComboBox *m_pAutoField = nullptr;
    QPlainTextEdit *m_pAutoRule = nullptr;
    QListWidget *m_pDetails = nullptr;
    QCheckBox *m_pReadOnly = nullptr;
    QCheckBox *m_pNoAdd = nullptr;
    QCheckBox *m_pNoDelete = nullptr;
    QCheckBox *m_pIsLevel = nullptr;
    QCheckBox *m_pEnterOk = nullptr;
    QCheckBox *m_pViewLock = nullptr;
    QComboBox *m_pShowType = nullptr;
    QPushButton *m_pMessageRules = nullptr;
    QTableWidget *m_pTriggers = nullptr;
    BehaviourListPanel *m_pFieldCalc = nullptr;
    BehaviourListPanel *m_pInitMessages = nullptr;
    BehaviourListPanel *m_pInitCalc = nullptr;
    QGroupBox *m_pFieldCalcGroup = nullptr;
    QGroupBox *m_pInitMessageGroup = nullptr;
    QGroupBox *m_pInitCalcGroup = nullptr;
    // Shown for the types 2 and 5 only (EnterOk is the one shown for 3 only).
    QList<QWidget *> m_dataControls;
};
