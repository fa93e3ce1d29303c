#pragma once
// The builders of designed controls by kind: each constructs the control object, loads the slots
// of its design record, creates its window in the parent and returns the control (also when the
// window could not be created). Kinds without a builder are skipped by the panel: no object, no
// list entry. Each control kind registers its builder here.
#include <QRect>
#include <QString>

#include <functional>

class CDlgFile1;
class QWidget;

// What a panel hands every builder besides the record.
struct ControlBuildContext {
    int modelId = -1;
    QString openParams;
    int openReadOnly = 0;
    int openNoAdd = 0;
    int openNoDelete = 0;
};

using ControlBuilder = std::function<QWidget *(const CDlgFile1 &record,
                                               const ControlBuildContext &context,
                                               const QRect &rect, QWidget *parent)>;

// The builder of a kind; empty for a kind that is skipped.
ControlBuilder ControlBuilderFor(int kind);
// Installs the builder of a kind (an empty builder makes the kind skipped again).
void SetControlBuilder(int kind, ControlBuilder builder);
