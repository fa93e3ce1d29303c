#pragma once
// EDIT属性设置: the property dialog of an edit box. Besides the basic settings (name, default
// value, accepted data, start state, value range, empty values, role, hidden, save-first) it sets
// up the assisted input: a lookup query and its record-count query, the result columns the lookup
// shows, a display format per column and the replacement table that copies the picked row's
// fields (or, in the ID-card mode, the card's fields) into other controls of the same window; and
// the message list sent when the text changes. Everything is written on "应用", except that
// "执行测试" stores the query at once.
#include <QDialog>
#include <QStringList>

class BehaviourListPanel;
class CDlgView;
class CEditCh;
class CEditListCtrl;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;

class CEditProperty : public QDialog {
    Q_OBJECT
public:
    explicit CEditProperty(QWidget *parent = nullptr);

    CEditCh *m_pEdit = nullptr;
    CDlgView *m_pView = nullptr;

    int DoModal();
    void OnInitDialog();
    // 执行测试: the query box becomes the edit box's query at once, then the lists are rebuilt.
    void OnTest();
    void OnOK();

    BehaviourListPanel *MessagePanel() const { return m_pMessages; }

private:
    // One row per control of the edit box's window or tab page that can take a value.
    void fillReplacementRows();
    // Rebuilds the display-field list, the format rows and the field drop-down of the replacement
    // table from the edit box's stored values; with showStored the query boxes show the stored
    // queries too.
    void refreshAssistLists(bool showStored);
    void applyStoredReplacements();
    QString displayFieldsText() const;
    QString replacementsText() const;
    QString fieldFormatsText() const;

    QLineEdit *m_pName;
    QComboBox *m_pStartState;
    QCheckBox *m_pHidden;
    QComboBox *m_pDataType;
    QComboBox *m_pRole;
    QCheckBox *m_pSaveFirst;
    QComboBox *m_pRange;
    QLineEdit *m_pDefault;
    QCheckBox *m_pAllowNull;
    BehaviourListPanel *m_pMessages;
    QPlainTextEdit *m_pQuery;
    QPlainTextEdit *m_pCountQuery;
    QListWidget *m_pShowFields;
    CEditListCtrl *m_pReplacements;
    QComboBox *m_pMode;
    CEditListCtrl *m_pFormats;
};

// The ID-card fields the replacement table offers in the card mode, in their order.
QStringList IdCardFieldNames();

// Runs the dialog on an edit box of the canvas; true when it was closed with "应用".
bool EditEditProperties(QWidget *control, CDlgView *view);
