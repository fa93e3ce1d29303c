#pragma once
// The command button of designed panels (control kind 12). A click runs its pre-checks, then
// executes its SQL command through the data service (parameters from the panel or from a
// parameter window), shows a success or failure tip and sends its message list to the panel.
// An asynchronous command (REQ_EXECUTE_COUNT) shows no tip; both kinds wait for their outcome.
// Hot keys, the Enter key and other controls' message lists press it with MT_CLICK.
#include "controls/COwnerButton.h"
#include "platform/WinTypes.h"

#include "data/CSerialFont.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

class CWBButton : public COwnerButton {
    Q_OBJECT
public:
    explicit CWBButton(QWidget *parent = nullptr);

    virtual bool CreateCtrl(const QRect &rect, QWidget *parent);
    bool CreateVisible(const QRect &rect, QWidget *parent);
    // Caption, flat flag from the button type, icon alignment and hover tip.
    void ApplyAppearance();

    // The click sequence (on the mouse press).
    void RunClick();
    // Sends the message list to the panel; the first item not sent ends it.
    void RunMessageList(bool success);

    // Design values, loaded by the window builder before CreateCtrl.
    int m_nReserved = -1;                       // Int5
    QString m_strName;                          // Str1
    QString m_strCaption = QStringLiteral("按钮"); // Str2
    QString m_strSql;                           // Str3
    QString m_strParamWindow;                   // Str4: window name "-" model id
    QString m_strPreChecks;                     // Str5
    QString m_strSuccessTip;                    // Str6
    QString m_strFailureTip;                    // Str7
    QString m_strMessages;                      // Str8
    QString m_strHoverTip;                      // Str9
    QString m_strAsync = QStringLiteral("否");   // Str10
    int m_nIconPos = 0;                         // Int6
    int m_nButtonType = 0;                      // Int7: 0 standard, 1 flat
    int m_nHotKey = -1;                         // Int8
    int m_nHidden = 0;                          // Ext1
    CSerialFont m_Font;                         // caption font and colour
    // Blob1: the icon as .ico file bytes, kept as loaded until the icon changes.
    QByteArray m_IconBytes;
    int m_nControlId = 0;
    // Set by the window builder when the window was opened read-only: the statements go out
    // marked so, and the data service refuses every one that would write.
    bool ReadOnlyWindow = false;

protected:
    bool event(QEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;

private:
    LRESULT onDataChange(int code, LPARAM lParam);
    // The values of the statement's "?name" references: asked of the panel, or typed into the
    // parameter window (false when that window was cancelled).
    QList<QPair<QString, QString>> valuesFromWindow(QWidget *panel);
    bool valuesFromParameterWindow(QList<QPair<QString, QString>> *values);
    void tip(const QString &text);

    bool m_bForwarding = false;
};
