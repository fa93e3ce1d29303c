#include "navigation/NavItemDialogs.h"

#include "controls/COwnerButton.h"
#include "controls/ControlContract.h"
#include "data/CSerialFont.h"
#include "platform/Prompt.h"
#include "shell/TextStyle.h"

#include <QColor>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QFont>
#include <QFontInfo>

void FillPageList(QComboBox *list, const QList<QWidget *> &items)
{
    list->clear();
    list->addItem(QString(), -1);
    for (QWidget *item : items)
        if (auto *button = qobject_cast<COwnerButton *>(item))
            list->addItem(button->text(), button->m_nTag);
}

int SelectPageEntry(QComboBox *list, const QString &text)
{
    int index = -1;
    for (int i = 0; i < list->count(); ++i)
        if (list->itemText(i) == text) {
            index = i;
            break;
        }
    list->setCurrentIndex(index);
    return index;
}

bool ChooseItemFont(QObject *owner, LOGFONTW *logFont, int *colour)
{
    CSerialFont current;
    current.SetLogFont(*logFont);
    QFont font = FontFromSerialFont(current);
    if (!platform::prompt().chooseFont(owner, &font))
        return false;
    QColor chosen = ColorFromColorRef(*colour);
    if (platform::prompt().chooseColor(owner, &chosen))
        *colour = chosen.red() | (chosen.green() << 8) | (chosen.blue() << 16);
    LOGFONTW lf = *logFont;
    lf.SetFaceName(font.family());
    const int pixels = font.pixelSize() > 0 ? font.pixelSize() : QFontInfo(font).pixelSize();
    lf.lfHeight = -pixels;
    lf.lfWeight = font.weight();
    lf.lfItalic = font.italic() ? 1 : 0;
    lf.lfUnderline = font.underline() ? 1 : 0;
    lf.lfStrikeOut = font.strikeOut() ? 1 : 0;
    *logFont = lf;
    return true;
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
