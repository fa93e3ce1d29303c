#pragma once
// The fields of the property dialogs, each named by its resource id so that the dialog's code and
// its tests find it by that id.
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QString>
#include <QStringList>
#include <QVBoxLayout>

inline QLineEdit *IdLineEdit(const QString &id, QWidget *parent)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(id);
    return edit;
}

// A drop-down list of the items.
inline QComboBox *IdComboBox(const QString &id, const QStringList &items, QWidget *parent)
{
    auto *combo = new QComboBox(parent);
    combo->setObjectName(id);
    combo->addItems(items);
    return combo;
}

// A multi-line text box.
inline QPlainTextEdit *IdTextBox(const QString &id, QWidget *parent)
{
    auto *edit = new QPlainTextEdit(parent);
    edit->setObjectName(id);
    return edit;
}

// A titled frame around one widget.
inline QGroupBox *TitledGroup(const QString &title, QWidget *content, QWidget *parent)
{
    auto *group = new QGroupBox(title, parent);
    auto *layout = new QVBoxLayout(group);
    layout->addWidget(content);
    return group;
}
