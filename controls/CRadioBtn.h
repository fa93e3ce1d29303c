#pragma once
// The radio button of designed windows (control kind 11): its value is its caption while it is
// checked. The radio buttons of one window (a group frame or the panel) exclude each other; a
// click tells the window and runs the message list. It has no hidden flag.
#include "data/CSerialFont.h"
#include "platform/WinTypes.h"

#include <QRadioButton>
#include <QString>

class CRadioBtn : public QRadioButton {
    Q_OBJECT
public:
    explicit CRadioBtn(QWidget *parent = nullptr);

    // Creates the window, always shown, in parent at rect. False only without a parent.
    virtual bool CreateCtrl(const QRect &rect, QWidget *parent);

    // The caption when checked, else the empty text.
    QString GetValue() const;
    // The caption checks, any other value (the empty one too) unchecks; the message list runs
    // only when the check changed.
    void SetValue(const QString &value);
    // Checks or unchecks the button itself; checking clears the other buttons of its window.
    void SetCheck(bool check);

    // Design values, loaded by the window builder before CreateCtrl.
    CSerialFont m_Font;
    QString m_strName;                              // Str1
    QString m_strCaption = QStringLiteral("单选框"); // Str2
    int m_nInitialCheck = 0;                        // Int5
    QString m_strMessages;                          // Str3
    int m_nControlId = 0;

protected:
    bool event(QEvent *e) override;

private:
    LRESULT onDataChange(int code, LPARAM lParam);
    void onClicked();
};
