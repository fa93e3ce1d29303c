#pragma once
// What the property dialog suites share: a canvas with one stored control picked, the property
// command (32820) run with a script acting on the dialog, fields set by object name, and the
// control's record as the designer writes it, read slot by slot through the design-record table.
#include "controls/CEditListCtrl.h"
#include "designer/BehaviourListPanel.h"
#include "designer/DesignerCommands.h"
#include "designer/records/DesignRecord.h"
#include "foundation/XmlItems.h"
#include "tests/designer/CanvasFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

#include <functional>

namespace props {

// Sets a field of the dialog by object name: a line or text edit takes the text, a drop list
// selects the item with the text (an editable list that has no such item gets it typed), a check
// box is checked for "1", a radio button is checked.
inline bool SetField(QDialog *dialog, const QString &name, const QString &value)
{
    QWidget *field = dialog->findChild<QWidget *>(name);
    if (auto *edit = qobject_cast<QLineEdit *>(field); edit && !qobject_cast<QComboBox *>(field->parent()))
        edit->setText(value);
    else if (auto *text = qobject_cast<QPlainTextEdit *>(field))
        text->setPlainText(value);
    else if (auto *list = qobject_cast<QComboBox *>(field)) {
        const int index = list->findText(value, Qt::MatchExactly);
        if (index < 0 && !list->isEditable())
            return false;
        if (index < 0)
            list->lineEdit()->setText(value);
        else
            list->setCurrentIndex(index);
    } else if (auto *check = qobject_cast<QCheckBox *>(field))
        check->setChecked(value == QLatin1String("1"));
    else if (auto *radio = qobject_cast<QRadioButton *>(field))
        radio->setChecked(true);
    else
        return false;
    return true;
}

// Field edits in order: object name, value.
using Edits = QList<QPair<QString, QString>>;

inline bool SetFields(QDialog *dialog, const Edits &edits)
{
    for (const auto &[name, value] : edits)
        if (!SetField(dialog, name, value)) {
            qWarning("no field %s for %s", qPrintable(name), qPrintable(value));
            return false;
        }
    return true;
}

inline void Press(QDialog *dialog, const char *button)
{
    dialog->findChild<QPushButton *>(QString::fromLatin1(button))->click();
}
inline void PressOk(QDialog *dialog) { Press(dialog, "1"); }
inline void PressCancel(QDialog *dialog) { Press(dialog, "2"); }

inline BehaviourListPanel *Messages(QDialog *dialog)
{
    return dialog->findChild<BehaviourListPanel *>();
}

// A slot of a record by its name ("Str2", "Int6", "Ext1") through the kind's table.
inline QVariant Slot(const CDlgFile1 &record, const QString &slot)
{
    if (const DesignKind *k = DesignKindFor(record.Kind))
        for (const DesignSlot &s : k->slotList)
            if (slot == QLatin1String(s.slot))
                return s.value(record);
    return QVariant();
}

// Every stored slot of the record's kind with the font, for comparing whole records.
inline QVariantList AllSlots(const CDlgFile1 &record)
{
    QVariantList values;
    if (const DesignKind *k = DesignKindFor(record.Kind))
        for (const DesignSlot &s : k->slotList)
            values << s.value(record);
    values << record.Font.GetLogFont().FaceName() << record.Font.GetLogFont().lfHeight
           << record.Font.GetLogFont().lfWeight << record.Font.GetColor();
    return values;
}

// An attribute of every ITEM of a behaviour list, in order; a null text where an ITEM has none.
inline QStringList ItemAttributes(const QString &document, const QString &name)
{
    QList<XmlItem> items;
    ReadXmlItems(document, &items);
    QStringList out;
    for (const XmlItem &item : items)
        out << (item.attributes.hasAttribute(name) ? item.attributes.value(name).toString()
                                                   : QString());
    return out;
}
inline QStringList ExpressionPars(const QString &document)
{
    return ItemAttributes(document, QStringLiteral("EXPRESSIONPAR"));
}
inline QStringList Receivers(const QString &document)
{
    return ItemAttributes(document, QStringLiteral("ACCEPT"));
}

struct Fixture : canvas::Fixture {
    QPointer<QWidget> control;

    // Stores a window holding the one control as node id, opens it and picks the control.
    bool openWith(std::unique_ptr<CDlgFile1> record, int id = 40)
    {
        auto root = design::Window(QStringLiteral("W"), 600, 450, 2);
        root->Children.push_back(std::move(record));
        if (!open(id, *root) || view->ControlList.size() < 2)
            return false;
        control = view->ControlList.at(1).control;
        view->SelectedControl = control;
        return control != nullptr;
    }

    // Runs 属性设置 on the picked control; script acts on the shown dialog and presses a button.
    // The dialog's result.
    int properties(const std::function<void(QDialog *)> &script)
    {
        int result = -1;
        prompt.dialogs.enqueue([&script, &result](QObject *object) {
            auto *dialog = qobject_cast<QDialog *>(object);
            if (!dialog)
                return 0;
            dialog->setResult(QDialog::Rejected);
            script(dialog);
            result = dialog->result();
            return result;
        });
        view->OnCommand(ID_CONTROL_PROPERTIES);
        return result;
    }

    // The first control record of the design stored for node id (before any save: as opened).
    std::unique_ptr<CDlgFile1> storedRecord(int id = 40)
    {
        CADORecordset rs(&db.db());
        if (!rs.OpenQuery(QStringLiteral("select ShowObject from model where ID=%1").arg(id))
            || rs.GetRecordCount() < 1)
            return nullptr;
        std::unique_ptr<CObject> object = rs.GetFieldObject(QStringLiteral("ShowObject"));
        auto *root = dynamic_cast<CDlgFile1 *>(object.get());
        if (!root || root->Children.empty())
            return nullptr;
        return std::move(root->Children.front());
    }

    // The picked control's record as the designer writes it now.
    std::unique_ptr<CDlgFile1> record() const
    {
        std::unique_ptr<CDlgFile1> root = view->BuildRootRecord();
        if (!root || root->Children.empty())
            return std::make_unique<CDlgFile1>();
        return std::move(root->Children.front());
    }
};

} // namespace props
