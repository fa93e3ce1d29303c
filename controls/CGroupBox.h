#pragma once
// The group frame of designed windows (control kind 2): a titled frame that holds other controls
// and owns them. Commands addressed by name reach its children through it; names it does not
// hold go on to its window. In single or multiple choice mode its value is built from the check
// boxes and radio buttons inside it.
#include "controls/CtrlEntry.h"
#include "data/CSerialFont.h"
#include "platform/WinTypes.h"

#include <QGroupBox>
#include <QList>
#include <QString>
#include <QStringList>

class CGroupBox : public QGroupBox {
    Q_OBJECT
public:
    enum ChoiceMode { NoValue = 0, SingleChoice = 1, MultipleChoice = 2 };

    explicit CGroupBox(QWidget *parent = nullptr);
    // Deletes the controls created inside the frame.
    ~CGroupBox() override;

    // Creates the window in parent at rect. False only when there is no parent.
    virtual bool CreateCtrl(const QRect &rect, QWidget *parent);
    // Designer only: creates the window shown even when the hidden flag is set.
    bool CreateVisible(QWidget *parent, const QRect &rect);

    // Mode 0: empty. Mode 1: the answer of the first checked check box or radio button, or with
    // none checked the value set that no button showed. Mode 2: the answers of the checked check
    // boxes, then the parts of the value set that no box showed, joined by ";". Also kept as the
    // current value.
    QString GetValue();
    // Mode 1: every check box and radio button is given the value (the matching one checks);
    // mode 2: each ";" part checks the boxes whose checked value it is, none is unchecked. What no
    // button shows is kept aside and given back by GetValue (a stored value the design has no
    // option for is never dropped unseen), until a click in mode 1 or the next value.
    void SetValue(const QString &value);

    // The window the children are created in; null until the frame's window exists.
    QWidget *ChildParent();
    // The controls created inside the frame, in creation order; the frame owns them.
    QList<CtrlEntry> &ChildList() { return m_children; }
    // The last value built, set or updated by a child's click.
    QString CurrentValue() const { return m_strValue; }

    // Design values, loaded by the window builder before CreateCtrl.
    CSerialFont m_Font;
    QString m_strName;                                // Str1
    QString m_strCaption = QStringLiteral("Group框"); // Str2
    int m_nChoiceMode = NoValue;                      // Int5
    int m_nHidden = 0;                                // Ext1
    int SaveFirst = 0;                                // Ext2, design only
    int m_nControlId = 0;

protected:
    bool event(QEvent *e) override;

private:
    LRESULT onDataChange(int code, LPARAM lParam);
    // MT_UNCHECK_CHILDREN: unchecks every child but the one named keep.
    void uncheckChildren(const QString &keep);
    // The answers of the checked check boxes among the children, in their order.
    static QStringList checkedValues(const QList<CtrlEntry> &children);
    // MT_GROUP_GET: a child was clicked.
    void childClicked(const QString &checked, const QString &value);

    QList<CtrlEntry> m_children;
    QString m_strValue;
    // The parts of the value set that no child showed.
    QStringList m_keptParts;
    bool m_bCreated = false;
};
