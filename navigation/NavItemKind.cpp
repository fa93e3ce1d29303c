/*
 * Tells navigation items apart by their run-time class, so the same casts that give an item's kind
 * also pick the member that holds its page.
 */
#include "navigation/NavItemKind.h"

#include "controls/COwnerButton.h"
#include "controls/CStaticCh.h"
#include "navigation/CTransparentStatic.h"

int GetNavItemKind(const QWidget *window)
{
    if (!window)
        return -1;
    if (qobject_cast<const CStaticCh *>(window))
        return kNavText;
    if (qobject_cast<const CTransparentStatic *>(window))
        return kNavPicture;
    if (qobject_cast<const COwnerButton *>(window))
        return kNavButton;
    return 255;
}

int NavItemPage(const QWidget *window)
{
    if (auto *label = qobject_cast<const CStaticCh *>(window))
        return label->m_nPage;
    if (auto *picture = qobject_cast<const CTransparentStatic *>(window))
        return picture->Page;
    if (auto *button = qobject_cast<const COwnerButton *>(window))
        return button->m_nTag;
    // A null window ends here too, since qobject_cast of null is null, so callers need no check.
    return 0;
}

int StartPageShown(int storedStartPage)
{
    return storedStartPage < 0 ? 0 : storedStartPage;
}
