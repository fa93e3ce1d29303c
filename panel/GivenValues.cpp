/*
 * Keeps one entry per control in a hash: the value given, the text shown after it and an as-loaded
 * mark. Remember replaces the whole entry, so it also drops that mark.
 */
#include "panel/GivenValues.h"

void GivenValues::Remember(QWidget *control, const QString &given, const QString &shown)
{
    if (control)
        m_values.insert(control, {given, shown});
}

void GivenValues::RememberAsLoaded(QWidget *control, const QString &shown)
{
    if (control)
        m_values.insert(control, {shown, shown, true});
}

bool GivenValues::KeptAsLoaded(QWidget *control, const QString &current) const
{
    const auto found = m_values.constFind(control);
    return found != m_values.cend() && found->asLoaded && found->shown == current;
}

bool GivenValues::Changed(QWidget *control, const QString &current) const
{
    const auto found = m_values.constFind(control);
    return found == m_values.cend() || found->shown != current;
}

// A control given "5" that showed "5.00" hands back "5" while it still shows "5.00"; once it shows
// "6.00", that text is handed on.
QString GivenValues::Submitted(QWidget *control, const QString &current) const
{
    const auto found = m_values.constFind(control);
    return found == m_values.cend() || found->shown != current ? current : found->value;
}
