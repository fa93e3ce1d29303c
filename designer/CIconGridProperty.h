#pragma once
// 图形表格属性: the property dialog of an icon view (kind 25): its basic settings, data source,
// key fields, paging controls, and three lists (icon rules, messages sent by a tile, right-click
// menu items). Everything is written on "确定"; cancel leaves the view untouched. The key fields
// stay as they were while the columns of the query could not be learned.
// Object names: the dialog "400"; "name", "refreshSeconds", "titleField", "positionField",
// "iconSize", "layout", "tileWidth", "tileHeight", "spaceX", "spaceY", "backPicture", "infoTip",
// "sql", "key1" to "key4", "table", "paramWindow", "defaultParams", "pageSize",
// "recordCountCtrl", "pageCountCtrl", "pageIndexCtrl", "hidden", "paramSource"; the icon rules
// "iconRules" with "addRule", "editRule", "deleteRule"; the messages "messages" with
// "addMessage", "editMessage", "deleteMessage"; the menu "menuItems" with "menuCaption",
// "menuCondition", "addMenu", "editMenu", "deleteMenu"; "确定" "1", "取消" "2".
#include <QDialog>
#include <QStringList>

class BehaviourListPanel;
class CDlgView;
class CIconView;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QTableWidget;

class CIconGridProperty : public QDialog {
    Q_OBJECT
public:
    CIconGridProperty(CIconView *iconView, CDlgView *view, QWidget *parent = nullptr);

    // The property command's entry: true when closed with OK.
    static bool Run(QWidget *control, CDlgView *view);

    int DoModal();
    void OnInitDialog();
    void OnAddRule();
    void OnEditRule();
    void OnDeleteRule();
    void OnAddMenu();
    void OnEditMenu();
    void OnDeleteMenu();
    void OnMenuClicked(int row);
    // The query lost the focus: after a change the key lists are loaded again.
    void OnSqlLeft();
    void OnOK();

    BehaviourListPanel *Messages() const { return m_pMessages; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void loadKeyLists();
    void appendRow(QTableWidget *list, const QStringList &cells);
    void setRow(QTableWidget *list, int row, const QStringList &cells);
    QStringList rowCells(QTableWidget *list, int row) const;
    int markedRow(QTableWidget *list) const;
    // The list's rows from a document and back: columns names the ITEM attribute of each
    // column, empty for the ITEM's text; no rows give the empty text.
    void loadItems(QTableWidget *list, const QStringList &columns, const QString &document);
    QString itemsText(QTableWidget *list, const QStringList &columns) const;
    void box(const QString &text, unsigned style = 0);

    CIconView *m_pIconView;
    CDlgView *m_pView;
    bool m_bSqlChanged = false;
    bool m_bColumnsKnown = false;
    QLineEdit *m_pName;
    QLineEdit *m_pRefresh;
    QLineEdit *m_pTitleField;
    QLineEdit *m_pPositionField;
    QComboBox *m_pIconSize;
    QCheckBox *m_pLayout;
    QLineEdit *m_pTileWidth;
    QLineEdit *m_pTileHeight;
    QLineEdit *m_pSpaceX;
    QLineEdit *m_pSpaceY;
    QComboBox *m_pBackPicture;
    QPlainTextEdit *m_pInfoTip;
    QPlainTextEdit *m_pSql;
    QComboBox *m_pKeys[4];
    QLineEdit *m_pTable;
    QComboBox *m_pParamWindow;
    QLineEdit *m_pDefaultParams;
    QLineEdit *m_pPageSize;
    QComboBox *m_pRecordCount;
    QComboBox *m_pPageCount;
    QComboBox *m_pPageIndex;
    QCheckBox *m_pHidden;
    QComboBox *m_pParamSource;
    QTableWidget *m_pRules;
    BehaviourListPanel *m_pMessages;
    QTableWidget *m_pMenu;
    QLineEdit *m_pMenuCaption;
    QLineEdit *m_pMenuCondition;
};
