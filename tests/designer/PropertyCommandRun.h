#pragma once
// Running a property dialog the way the designer does: the control is picked on the canvas and
// 属性设置 opens its dialog through the scripted prompt, where the test's script acts on the
// dialog's fields, found by their resource ids.
#include "tests/designer/CanvasFixture.h"

#include <QDialog>
#include <QPushButton>

#include <functional>

namespace propertydialog {

template <typename T>
T *Field(QObject *dialog, const char *id)
{
    return dialog->findChild<T *>(QLatin1String(id));
}

inline void Press(QObject *dialog, const char *id)
{
    Field<QPushButton>(dialog, id)->click();
}

// Picks control, runs the property command and hands the open dialog to script; false when no
// dialog of that class opened.
template <typename Dialog>
bool RunPropertyCommand(canvas::Fixture &f, QWidget *control,
                        const std::function<void(Dialog *)> &script)
{
    f.view->SelectedControl = control;
    bool ran = false;
    f.prompt.dialogs.enqueue([&](QObject *object) {
        auto *dialog = qobject_cast<Dialog *>(object);
        if (!dialog)
            return int(QDialog::Rejected);
        ran = true;
        script(dialog);
        return dialog->result();
    });
    f.view->OnControlProperties();
    return ran;
}

} // namespace propertydialog
