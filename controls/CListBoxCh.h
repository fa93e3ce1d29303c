#pragma once
// The drop-down selection field of designed windows (control kind 6), a combo box despite its
// name: options from a fixed ";" list or the rows of a statement, an editable drop-down or a pure
// drop-down list, a default option, a required rule, a message list and a place in the
// Enter-key chain.
#include "data/CSerialFont.h"
#include "platform/WinTypes.h"

#include <QComboBox>
#include <QString>
#include <QStringList>

class CGetData;

class CListBoxCh : public QComboBox {
    Q_OBJECT
public:
    enum ListStyle { DropDown = 0, DropList = 1 };

    explicit CListBoxCh(QWidget *parent = nullptr);
    ~CListBoxCh() override;

    // Creates the window in parent at rect (the builder gives four times the designed height)
    // and builds a fixed list of options; a statement is left to the window. False only when
    // there is no parent.
    virtual bool CreateCtrl(const QRect &rect, QWidget *parent);
    // Designer only: creates the window shown even when the hidden flag is set.
    bool CreateVisible(QWidget *parent, const QRect &rect);

    // Drop-down: the typed text, or the selected item once the user picked one; drop-down list:
    // the selected item; empty without a selection.
    QString GetValue() const;
    // Drop-down: a shown number formatted, then the first item beginning with the text is
    // selected, else the text is typed in. Drop-down list: the item equal to the value is
    // selected; another value changes nothing. With "message on assignment" the list runs.
    void SetValue(const QString &value);
    // The default option: "@n" selects item n, another text the first item beginning with it;
    // the message list runs after either.
    void ApplyDefaultOption();

    // Design values, loaded by the window builder before CreateCtrl.
    CSerialFont m_Font;
    int m_nEnterOrder = -1;     // Int5
    int m_nStyle = DropDown;    // Int6
    int m_nAllowEmpty = 1;      // Ext1
    QString m_strDefault;       // Str4: default option
    QString m_strName;          // Str1
    QString m_strSource;        // Str2: statement or fixed items
    QString m_strMessages;      // Str3
    int m_nTyped = 0;           // 1: the value is the edit text
    int m_nMessageOnSet = 0;    // Ext2
    int ControlRole = 0;        // Int7: 0 submit, 1 display only
    int m_nHidden = 0;          // Ext3
    int SaveFirst = 0;          // Ext4, design only
    int m_nControlId = 0;

protected:
    bool event(QEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    LRESULT onDataChange(int code, LPARAM lParam);
    void onSocketReturn(int tag, const CGetData *reply);
    void onInitData(const QString *document);
    // Empties the options, the selection and the edit text.
    void clearOptions();
    // Adds the values that no present option begins with.
    void addOptions(const QStringList &values);
    void reloadOptions();
    void selectIndex(int index);
    void runMessages();
};
