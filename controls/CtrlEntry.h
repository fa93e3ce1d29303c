#pragma once
// One entry of a control list (a panel's, a group frame's or a tab page's): the name commands
// reach the control by, the live control and a further name that panel hosts leave empty.
#include <QPointer>
#include <QString>
#include <QWidget>

struct CtrlEntry {
    QString name;
    QPointer<QWidget> control;
    QString furtherName;
};
