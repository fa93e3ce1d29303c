#pragma once
class QComboBox;
class QString;

// Selects the first item whose text equals text exactly; false when none does or box is null.
bool SelectComboString(const QString &text, QComboBox *box);
