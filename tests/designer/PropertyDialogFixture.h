#pragma once
// What the property-dialog suites share: the property command run on a canvas control with a
// script that drives the dialog (and the dialogs it opens) by object names, and the control's
// record as the designer would save it.
#include "data/CDlgFile1.h"
#include "designer/records/DesignRecord.h"
#include "tests/designer/CanvasFixture.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QTest>

#include <functional>

namespace props {

// The record of the control named name anywhere in the tree; null when there is none.
inline const CDlgFile1 *RecordNamed(const CDlgFile1 &root, const QString &name)
{
    for (const auto &child : root.Children) {
        if (child->Kind != CK_TABPAGE && child->Str1 == name)
            return child.get();
        if (const CDlgFile1 *found = RecordNamed(*child, name))
            return found;
    }
    return nullptr;
}

// Queues the run of the next modal dialog, a D: the script drives it; the run answers its result.
template <class D>
void Queue(ScriptedPrompt &prompt, std::function<void(D &)> script)
{
    prompt.dialogs.enqueue([script](QObject *object) {
        auto *dialog = qobject_cast<D *>(object);
        if (!dialog)
            return int(QDialog::Rejected);
        script(*dialog);
        return dialog->result();
    });
}

// Clicks the button of a dialog by object name.
inline void Press(QWidget &dialog, const QString &id)
{
    if (auto *button = dialog.findChild<QAbstractButton *>(id))
        button->click();
    else
        QFAIL(qPrintable(QStringLiteral("no button ") + id));
}

// 属性设置 on the control, as the designer's command runs it.
inline void Properties(canvas::Fixture &f, QWidget *control)
{
    f.view->SelectedControl = control;
    f.view->OnCommand(32820);
}

// Every slot the record's kind stores, as "slot=value", for comparing a record before and after.
inline QStringList StoredSlots(const CDlgFile1 *r)
{
    QStringList out;
    if (const DesignKind *kind = r ? DesignKindFor(r->Kind) : nullptr)
        for (const DesignSlot &slot : kind->slotList)
            out << QString::fromLatin1(slot.slot) + u'=' + slot.value(*r).toString();
    return out;
}

// The control's record as the next save would write it.
inline std::unique_ptr<CDlgFile1> Saved(canvas::Fixture &f)
{
    return f.view->BuildRootRecord();
}

// A dialog's drop-down list and line edit by object name.
inline QComboBox *Combo(QWidget &dialog, const char *id)
{
    return dialog.findChild<QComboBox *>(QString::fromLatin1(id));
}

inline QLineEdit *Line(QWidget &dialog, const char *id)
{
    return dialog.findChild<QLineEdit *>(QString::fromLatin1(id));
}

// Picks the item of exactly that text; the case fails when the list lacks it.
inline void Choose(QWidget &dialog, const char *id, const QString &text)
{
    QComboBox *c = Combo(dialog, id);
    c->setCurrentIndex(c->findText(text, Qt::MatchExactly));
    QVERIFY2(c->currentText() == text, id);
}

// The texts of a list's items in order.
inline QStringList Items(const QComboBox *c)
{
    QStringList out;
    for (int i = 0; i < c->count(); ++i)
        out << c->itemText(i);
    return out;
}

} // namespace props
