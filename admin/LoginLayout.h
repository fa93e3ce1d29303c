#pragma once
// Where the login window's controls go on a splash picture, from the BaseSet position keys.
#include <QPoint>
#include <QSize>
#include <QString>

struct LoginLayout {
    QPoint userLabel, userCombo;   // 1078, 1002
    QPoint passLabel, passEdit;    // 1079, 1003
    QPoint submit, exit;           // 1, 2
    // Groups whose keys were both set but held a negative value keep the template positions.
    bool keepUser = false, keepPass = false, keepSubmit = false, keepExit = false;
};

struct LoginPositionKeys {
    QString userLeft, userTop, passLeft, passTop, submitLeft, submitTop, exitLeft, exitTop;
    // The ten keys of BaseSet (two of them unused here: the version position is painted).
    static LoginPositionKeys Read();
};

// The positions for a dialog of the given size (the splash picture's size).
LoginLayout ComputeLoginLayout(const QSize &dialog, const LoginPositionKeys &keys);

// Where a painted text goes: (x, y) from the two keys, or the default when either reads as 0.
QPoint PaintedTextPosition(const QString &xKey, const QString &yKey, const QPoint &fallback);
