#pragma once
// The kinds of navigation-panel items, as the stored panel records them: 1 a text item (label),
// 9 a picture item, 12 a page button; 255 any other window, -1 no window.
class QWidget;

inline constexpr int kNavText = 1;
inline constexpr int kNavPicture = 9;
inline constexpr int kNavButton = 12;

int GetNavItemKind(const QWidget *window);
// The page of a text or picture item (-1 every page); the page a button switches to; 0 for others.
int NavItemPage(const QWidget *window);
// The page a panel shows first for its stored start page: a panel saved before any of its page
// buttons was clicked (start page -1) shows page 0, where an item placed without a page lies.
int StartPageShown(int storedStartPage);
