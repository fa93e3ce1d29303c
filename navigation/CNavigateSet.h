#pragma once
// 用户面板列表: the stored navigation panels (number, name, time of the last change), from which a
// new panel is designed, a panel is opened in the designer through the request road (远程编辑) or
// through the program's database connection (当地编辑), or a panel is deleted. The list is modal
// to its parent (the main window) only: the designer windows it opens take input while it stays
// open, and a panel saved in one of them shows in the list at once.
#include "data/SharedConnection.h"

#include <QDialog>
#include <QPointer>

class CTransFrm;
class COwnerButton;
class QTreeWidget;

class CNavigateSet : public QDialog {
    Q_OBJECT
public:
    // db: the program's database connection, taken only while a panel is read from it;
    // guideView: the navigation view (may be null); parent: the window the list holds up while
    // it is open.
    CNavigateSet(SharedConnection db, QWidget *guideView, QWidget *parent = nullptr);

    int DoModal();
    void OnInitDialog();
    // Each returns the designer window it opened, or null.
    CTransFrm *OnAdd();
    CTransFrm *OnRemoteEdit();
    CTransFrm *OnLocalEdit();
    void OnDelete();

    QTreeWidget *List() const { return m_pList; }

private:
    CTransFrm *openDesigner();
    // The stored panels, as the list shows them.
    void fillList();
    // The selected row, -1 with the message when there is none.
    int selectedRow(const QString &refusal);

    SharedConnection m_db;
    QPointer<QWidget> m_guideView;
    QTreeWidget *m_pList;
};
