#pragma once
// The date and time picker of designed windows (control kind 7): a date, a date with time or a
// time, optionally with a check box that stands for "no date". It runs its message list when the
// user changes it and takes part in the Enter-key chain.
#include "platform/WinTypes.h"

#include <QDateTimeEdit>
#include <QString>

class QCheckBox;

class CDateTimeCtrlCh : public QDateTimeEdit {
    Q_OBJECT
public:
    enum DisplayFormat { DateOnly = 0, DateAndTime = 1, TimeOnly = 2 };

    explicit CDateTimeCtrlCh(QWidget *parent = nullptr);

    // Creates the window in parent at rect showing the current date and time, with the "none"
    // check box (checked) when empty values are allowed. False only when there is no parent.
    virtual bool CreateCtrl(const QRect &rect, QWidget *parent);

    // The empty text while the "none" box is unchecked; otherwise the shown text.
    QString GetValue() const;
    // A date text in the document forms ("2015-03-08 10:20:00", "2015-03-08", "2015/3/8",
    // "10:20:00", with or without seconds) is shown; any other text is no date: it unchecks the
    // "none" box, or leaves the shown date when there is none. Then the message list runs.
    void SetValue(const QString &value);
    // The "none" check box; null when empty values are not allowed.
    QCheckBox *NoneBox() const { return m_pNone; }

    // Design values, loaded by the window builder before CreateCtrl.
    int m_nEnterOrder = -1;           // Int5
    int m_nModified = 0;
    QString m_strName;                // Str1
    int m_nDisplayFormat = DateAndTime; // Int6
    int m_nAllowEmpty = 0;            // Ext1
    QString m_strMessages;            // Str2
    int ControlRole = 0;              // Int7: 0 submit, 1 display only
    int m_nHidden = 0;                // Ext2
    int SaveFirst = 0;                // Ext3, design only
    int m_nControlId = 0;

protected:
    bool event(QEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;

private:
    LRESULT onDataChange(int code, LPARAM lParam);
    void userChanged();
    void showNoneState();

    QCheckBox *m_pNone = nullptr;
    bool m_bSetting = false;
};
