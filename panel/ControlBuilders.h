#pragma once
// The builders of designed controls by kind: each constructs the control object, loads the slots
// of its design record, creates its window in the parent and returns the control (also when the
// window could not be created). Kinds without a builder are skipped by the panel: no object, no
// list entry. Each control kind registers its builder here.
#include "controls/CtrlEntry.h"

#include <QList>
#include <QRect>
#include <QString>

#include <functional>

class CDlgFile1;
class CWBButton;
class QWidget;

// Builds the child records of a design record into a container control: each child's window
// in parent, its entry appended to list and to the panel's list of all controls, with the
// panel's scaling factors and no offsets.
using ChildControlBuilder =
    std::function<void(const CDlgFile1 &record, QWidget *parent, QList<CtrlEntry> *list)>;

// What a panel hands every builder besides the record.
struct ControlBuildContext {
    int modelId = -1;
    QString openParams;
    // A design shown without data (the control rights editor): no control requests data.
    bool designOnly = false;
    // For containers (the group frame): how their children are built.
    ChildControlBuilder buildChildren;
};

using ControlBuilder = std::function<QWidget *(const CDlgFile1 &record,
                                               const ControlBuildContext &context,
                                               const QRect &rect, QWidget *parent)>;

// The builder of a kind; empty for a kind that is skipped.
ControlBuilder ControlBuilderFor(int kind);
// Installs the builder of a kind (an empty builder makes the kind skipped again).
void SetControlBuilder(int kind, ControlBuilder builder);

// A created button's icon from its design: the program's icon for button type 2, else the icon
// in its stored .ico bytes when there are any.
void ApplyButtonIcon(CWBButton *button);

// The height a builder is given for a control of the designed height: a drop-down list gets
// room below its field for the list (four times the height); other kinds keep it.
int BuilderHeight(int kind, int designedHeight);
