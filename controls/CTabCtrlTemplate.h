#pragma once
// One page of a tab strip in a designed window (control kind 14): a child window of the strip
// that holds the controls designed on the page and owns them. Towards them it is a small panel:
// it routes commands to them by name, sets and answers their values, opens other windows with
// their values, tells its grids to reload when its tab is clicked and moves the focus along the
// Enter order. What it cannot handle goes to the strip, which passes it to the window. Its balloon
// tip is fed the input of the page's controls.
#include "controls/CtrlEntry.h"
#include "platform/WinTypes.h"

#include <QColor>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

class CBalloonTipWnd;
class CGetData;
struct MessageArgs;

class CTabCtrlTemplate : public QWidget {
    Q_OBJECT
public:
    explicit CTabCtrlTemplate(QWidget *strip);
    // Deletes the page's controls without asking the data service anything.
    ~CTabCtrlTemplate() override;

    // The page's own initialisation: its balloon tip, following the pointer. TRUE.
    bool OnInitDialog();

    QString Title() const { return m_strTitle; }
    void SetTitle(const QString &title) { m_strTitle = title; }
    // The controls placed on the page, in creation order; the page owns them.
    QList<CtrlEntry> &ChildList() { return m_children; }
    // The window the page's controls belong to (the grids' window id for deleting their rules).
    int WindowId = -1;

    // A balloon tip for a control of the page.
    void AddTip(QWidget *control, const QString &text, const QColor &colour = QColor(0, 0, 0));
    CBalloonTipWnd *BalloonTip() const { return m_pBalloon; }

    // The removal of the page by the designer: each grid's triggers, calculations and message
    // rules are deleted by the data service, then every control; the list is emptied.
    void DestroyPageControls();

    // WM_DATACHANGE: the page's commands; 0 for every other code and for a missing record.
    LRESULT OnDataChange(int code, LPARAM lParam);
    // WM_SENDTOWND: to the first page control of Target's name, or on to the strip unchanged.
    LRESULT OnSendToWnd(WPARAM wParam, LPARAM lParam);

protected:
    bool event(QEvent *e) override;
    // The page's look at input before its controls get it: the balloon tip first, then Tab and
    // Enter on an input control, which its MT_CHECK answer "1" takes.
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    LRESULT openWindow(const QString &text);
    LRESULT setValues(const QString &document);
    LRESULT answerTabPage(MessageArgs *args);
    void reloadGrids();
    void onSocketRet(const CGetData *reply);

    CBalloonTipWnd *m_pBalloon = nullptr;
    QString m_strTitle;
    QList<CtrlEntry> m_children;
};
