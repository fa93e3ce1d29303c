#pragma once
// One page of the grid's property sheet: it edits the live grid of the canvas, knows the canvas
// (the designed window's node id and control list) and the designed window. The sheet's OK first
// checks every page and only then lets each write, so a refusal leaves the grid as it was.
#include <QWidget>

class CDlgView;
class CGridCtrl;
class CGridPropertySet;
class CMyLog;

class CGridSheetPage : public QWidget {
    Q_OBJECT
public:
    explicit CGridSheetPage(QWidget *parent = nullptr) : QWidget(parent) {}

    CDlgView *View = nullptr;
    CGridCtrl *Grid = nullptr;
    CMyLog *Window = nullptr;
    CGridPropertySet *Sheet = nullptr;

    // Reads the grid into the page's controls.
    virtual void OnInitDialog() = 0;
    // Checks the controls and shows the first refusal; writes nothing.
    virtual bool CheckPage() = 0;
    // Copies the controls into the grid; called only after every page's check passed.
    virtual void WritePage() = 0;
    // The page alone: 1 after writing, 0 after a refusal.
    int Apply()
    {
        if (!CheckPage())
            return 0;
        WritePage();
        return 1;
    }

protected:
    // The designed window's node id as decimal text; empty without a canvas or a stored node.
    QString WindowIdText() const;
    // An at-once change of the grid (operations, triggers, calculations): the design is changed
    // whether the sheet then ends with OK or Cancel.
    void MarkDesignModified();
    // True when the sheet's last field-list query failed and no field list was ever read: the
    // pages then keep the stored keys, auto-number field and column formats.
    bool FieldListFailed() const;
};
