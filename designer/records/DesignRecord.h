#pragma once
// The design record of each control kind: one table per kind pairs every slot of the record that
// the kind stores with the control property it holds and the property's default. The panel's
// builders read records with it, the window designer reads and writes them with it, so the two
// can never disagree on a slot.
#include <QList>
#include <QVariant>

#include <functional>
#include <vector>

class CDlgFile1;
class CSerialFont;
class QObject;
class QWidget;

struct DesignSlot {
    const char *slot = "";       // "Str2", "Int8", "Ext4", "Blob1"
    const char *property = "";   // the control member it holds
    QVariant defaultValue;       // the member's value after construction
    std::function<void(const CDlgFile1 &, QObject *)> load;
    std::function<void(const QObject *, CDlgFile1 &)> save;
    // The slot's value in a record.
    std::function<QVariant(const CDlgFile1 &)> value;
};

struct DesignKind {
    int kind = -1;
    const char *className = "";
    std::vector<DesignSlot> slotList;
    // The control's font object for the kinds whose record carries its font (face, height,
    // weight, colour); empty for the others, which keep the record's initial font.
    std::function<CSerialFont *(QObject *)> font;
    // The record's SaveFirst flag, for the kinds that have one.
    int CDlgFile1::*saveFirst = nullptr;
    // A new control object of the kind with its constructor's values.
    std::function<QWidget *()> make;
};

// The table of a kind; null for a kind that has none (no control stored for it).
const DesignKind *DesignKindFor(int kind);
// Every kind with a table, ascending.
QList<int> DesignKinds();

// Copies the slotList of the record's kind into the control (font included where the kind has
// one). False, with nothing copied, when the kind has no table or the control is of another
// class.
bool LoadDesignSlots(const CDlgFile1 &record, QObject *control);
// Writes the control's properties into the slotList of its kind, and its font where the kind
// stores one; Kind, geometry and Children are the caller's. False when the control's kind has no
// table.
bool SaveDesignSlots(const QObject *control, CDlgFile1 &record);
// The record's SaveFirst flag (0 for kinds without one).
int SaveFirstOf(const CDlgFile1 &record);
