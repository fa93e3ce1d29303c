#pragma once
// The whole-number fields of the property dialogs: the text is read as a signed decimal integer,
// blanks around it allowed; anything else is refused with the standard box and the field gets the
// focus, so the dialog can stay open.
class QLineEdit;

bool ReadIntegerEntry(QLineEdit *edit, int *value);
