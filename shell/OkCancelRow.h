#pragma once
// The "确定" (object name "1") and "取消" ("2") buttons of a small dialog, right-aligned in one
// row. "取消" rejects the dialog; the caller connects "确定" to its own OnOK.
class QDialog;
class QHBoxLayout;
class QPushButton;

struct OkCancelRow {
    QHBoxLayout *layout = nullptr;
    QPushButton *ok = nullptr;
    QPushButton *cancel = nullptr;
};

OkCancelRow MakeOkCancelRow(QDialog *dialog);
