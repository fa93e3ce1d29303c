#pragma once
// The check box of designed windows (control kind 5): its value is one text when checked and
// another when not. A click toggles it, tells the window it sits in (a group frame builds its
// value from it) and runs its message list.
#include "data/CSerialFont.h"
#include "platform/WinTypes.h"

#include <QCheckBox>
#include <QString>

class CCheckButton : public QCheckBox {
    Q_OBJECT
public:
    explicit CCheckButton(QWidget *parent = nullptr);

    // Creates the window in parent at rect with the default state. False only without a parent.
    virtual bool CreateCtrl(const QRect &rect, QWidget *parent);
    // Designer only: creates the window shown even when the hidden flag is set.
    bool CreateVisible(QWidget *parent, const QRect &rect);

    // The checked value when checked, else the unchecked value.
    QString GetValue() const;
    // An empty value restores the default state; the checked value checks, and so does a yes/no
    // value that means what the checked value means (a stored yes "1" for a checked value "是");
    // any other value unchecks. The message list runs only when the check changed.
    void SetValue(const QString &value);

    // Design values, loaded by the window builder before CreateCtrl.
    CSerialFont m_Font;
    int m_nOrder = -1;                                  // Int5: kept, not used
    QString m_strName;                                  // Str1
    QString m_strCaption = QStringLiteral("多项选择框"); // Str2
    QString m_strChecked = QStringLiteral("1");         // Str3
    QString m_strUnchecked = QStringLiteral("0");       // Str4
    int m_nDefaultState = 0;                            // Int6: 0 unchecked, 1 checked
    QString m_strMessages;                              // Str5
    int ControlRole = 0;                                // Int7: 0 submit, 1 display only
    int m_nHidden = 0;                                  // Ext1
    int SaveFirst = 0;                                  // Ext2, design only
    int m_nControlId = 0;

protected:
    bool event(QEvent *e) override;

private:
    bool valueChecks(const QString &value) const;
    LRESULT onDataChange(int code, LPARAM lParam);
    void onClicked();
};
