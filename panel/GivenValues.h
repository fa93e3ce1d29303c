#pragma once
// What a panel gave its controls: for each control, the value it put there (a stored field value
// of the record shown, or what the control held when the window had loaded) and the control's own
// value right after. A control may show a value in another form (a number with the configured
// decimals, a date in its own layout); comparing the control's value with the one it showed after
// the panel gave it a value tells what the user changed, and an unchanged control hands back the
// value it was given, never its display form.
#include <QHash>
#include <QPointer>
#include <QString>
#include <QWidget>

class GivenValues {
public:
    void Clear() { m_values.clear(); }
    // The control was given the value and then held shown.
    void Remember(QWidget *control, const QString &given, const QString &shown);
    // The control held shown when the window had loaded, no value given to it.
    void RememberAsLoaded(QWidget *control, const QString &shown);
    bool Knows(QWidget *control) const { return m_values.contains(control); }
    // Whether the control's current value is one the user made: it differs from what the control
    // held after it was given a value. A control never given one counts as changed.
    bool Changed(QWidget *control, const QString &current) const;
    // The value to hand on: the given value while the control is unchanged, else current.
    QString Submitted(QWidget *control, const QString &current) const;
    // Whether the control still holds what it held when the window had loaded, and nothing was
    // given to it since.
    bool KeptAsLoaded(QWidget *control, const QString &current) const;

private:
    struct Given {
        QString value;
        QString shown;
        bool asLoaded = false;
    };
    QHash<const QWidget *, Given> m_values;
};
