#pragma once
// The multi-line text field of designed windows (control kind 4), for remarks and other long
// texts: a required rule and a place in the Enter-key chain; no message list.
#include "platform/WinTypes.h"

#include <QPlainTextEdit>
#include <QString>

class CRichEditCh : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit CRichEditCh(QWidget *parent = nullptr);

    // Creates the window in parent at rect. False only when there is no parent.
    virtual bool CreateCtrl(const QRect &rect, QWidget *parent);
    // Designer only: creates the window shown even when the hidden flag is set.
    bool CreateVisible(QWidget *parent, const QRect &rect);

    // The text. A text set by a command and not edited since is given back exactly as it was
    // set; an edited text has the line breaks of the last text set ("\r\n" or "\n").
    QString GetValue() const;
    // Shows a value; never runs a message list.
    void SetValue(const QString &value);

    // Design values, loaded by the window builder before CreateCtrl.
    int m_nModified = 0;
    int m_nEnterOrder = -1;  // Int5
    QString m_strName;       // Str1
    int m_nAllowEmpty = 1;   // Ext1
    int ControlRole = 0;     // Int6: 0 submit, 1 display only
    int m_nHidden = 0;       // Ext2
    int m_nControlId = 0;

protected:
    bool event(QEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;

private:
    LRESULT onDataChange(int code, LPARAM lParam);

    // The last text set; the value while the document is unmodified since.
    QString m_strSet;
};
