#pragma once
// The key fields of the first to fourth key lists of a property dialog, joined by ";": a key is
// taken when it is chosen, not empty and differs from the keys before it, and the chain stops at
// the first key that is not taken.
#include <QString>

class QComboBox;

QString KeyFieldChain(QComboBox *const keys[4]);
