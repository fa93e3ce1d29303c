#pragma once
// The checked list of designed windows (control kind 20): options from a fixed ";" list or the
// rows of a statement, each with a check mark; the value is the list of checked options.
#include "platform/WinTypes.h"

#include <QListWidget>
#include <QString>
#include <QStringList>

class CGetData;

class CCheckListBoxCh : public QListWidget {
    Q_OBJECT
public:
    // Marks an item that shows a part of the value set that no option is (true).
    static constexpr int kBeyondOptionsRole = Qt::UserRole + 1;

    explicit CCheckListBoxCh(QWidget *parent = nullptr);

    // Creates the window in parent at rect and loads the options: a fixed list, or the rows of
    // the statement (run at once) once its "?name" parameters are answered with values. False
    // only when there is no parent.
    virtual bool CreateCtrl(const QRect &rect, QWidget *parent);
    // Designer only: creates the window shown even when the hidden flag is set.
    bool CreateVisible(QWidget *parent, const QRect &rect);

    // The checked options in list order, joined by ";".
    QString GetValue() const;
    // An empty value unchecks every option; otherwise each ";" part checks the option equal to
    // it, and the others are unchecked. A part no option is is shown as an extra item, ticked and
    // in italics, after the options (GetValue gives it back while it stays ticked).
    void SetValue(const QString &value);
    // The option texts in list order.
    QStringList Options() const;

    // Design values, loaded by the window builder before CreateCtrl.
    QString m_strName;     // Str1
    QString m_strSource;   // Str2: statement or fixed items
    int m_nOrder = -1;     // Int5: kept, not used
    int ControlRole = 0;   // Int6: 0 submit, 1 display only
    int m_nHidden = 0;     // Ext1
    int SaveFirst = 0;     // Ext2, design only
    int m_nControlId = 0;

protected:
    bool event(QEvent *e) override;

private:
    LRESULT onDataChange(int code, LPARAM lParam);
    void onSocketReturn(int tag, const CGetData *reply);
    void onInitData(const QString *document);
    // Adds the values that no present option begins with, unchecked.
    void addOptions(const QStringList &values);
    QListWidgetItem *addOption(const QString &text);
    // Shows the item as a part of the value that no option is (italics, a tip), or as an option.
    static void markBeyondOptions(QListWidgetItem *shown, bool beyond);
    void checkAll(bool check);
    // Clears and loads the options; a statement runs at once or is posted.
    void loadOptions(bool posted);
};
