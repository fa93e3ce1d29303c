#pragma once
// The single-line input field of designed windows (control kind 3): text or numbers, a start
// state, a default value, required and sign rules checked before a save, a message list run after
// a change, the assisted-input lookup and the reading of a resident ID card into other controls.
#include "platform/WinTypes.h"

#include <QLineEdit>
#include <QString>

class CEditCh : public QLineEdit {
    Q_OBJECT
public:
    explicit CEditCh(QWidget *parent = nullptr);

    // Creates the window in parent at rect; the default value becomes its text.
    virtual bool CreateCtrl(const QRect &rect, QWidget *parent);
    // Designer only: creates the window shown even when the hidden flag is set.
    bool CreateVisible(QWidget *parent, const QRect &rect);

    QString GetValue() const { return text(); }
    // Shows a value (the default value for an empty one, numbers formatted for a number field),
    // runs the message list and clears the modified flag.
    void SetValue(const QString &value);

    // MT_VALIDATE: "1" accepted, "0" rejected after the warning.
    QString Validate();

    // Design values, loaded by the window builder before CreateCtrl.
    int m_nModified = 0;
    int m_nEnterOrder = -1;       // Int5
    QString m_strName;            // Str1
    int m_nDataType = 0;          // Int6: 0 text, 1 number
    int m_nState = 0;             // Int7: 0 valid, 1 disabled, 2 read-only, 3 password
    QString m_strDefault;         // Str2
    QString m_strMessages;        // Str5
    QString m_strLookupSql;       // Str6
    QString m_strLookupCountSql;  // Str10
    QString m_strDisplayFields;   // Str7
    QString m_strReplacements;    // Str8
    QString m_strFieldFormats;    // Str9
    int m_nReplaceMode = 0;       // Ext1: 0 none, 1 unique automatic replacement, 2 ID card
    int m_nAllowEmpty = 1;        // Ext2
    int ControlRole = 0;          // Int11: 0 submit, 1 display only
    int m_nHidden = 0;            // Ext3
    int m_nRange = 0;             // Int12: 0 none, 1 >0, 2 >=0, 3 <>0, 4 <0, 5 <=0
    int SaveFirst = 0;            // Ext4, design only
    int m_nControlId = 0;

protected:
    bool event(QEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;

private:
    LRESULT onDataChange(int code, LPARAM lParam);
    QString onEnterKey();
    void runMessages();
    void assistInput();
    void startLookup();
    void readIdCard();
    void warn(const QString &format);
};
