/*
 * Fills the page list of the item dialogs, finds entries in it by caption and builds the dialogs'
 * common top controls.
 */
#include "navigation/NavItemDialogs.h"

#include "controls/COwnerButton.h"

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>

void FillPageList(QComboBox *list, const QList<QWidget *> &items)
{
    list->clear();
    list->addItem(QString(), -1);
    // Windows that are not page buttons are skipped, so an entry's index need not match its place
    // in items.
    for (QWidget *item : items)
        if (auto *button = qobject_cast<COwnerButton *>(item))
            list->addItem(button->text(), button->m_nTag);
}

int SelectPageEntry(QComboBox *list, const QString &text)
{
    int index = -1;
    // With duplicate captions the lowest index wins; an empty text matches entry 0, which
    // FillPageList adds first.
    for (int i = 0; i < list->count(); ++i)
        if (list->itemText(i) == text) {
            index = i;
            break;
        }
    list->setCurrentIndex(index);
    return index;
}

NavDialogTop MakeNavDialogTop(QDialog *dialog, const QString &templateId, const QString &title)
{
    dialog->setObjectName(templateId);
    dialog->setWindowTitle(title);
    NavDialogTop top;
    top.caption = new QLineEdit(dialog);
    top.caption->setObjectName(QStringLiteral("1010"));
    top.font = new QPushButton(QStringLiteral("字体设置"), dialog);
    top.font->setObjectName(QStringLiteral("1001"));
    return top;
}
