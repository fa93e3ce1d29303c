#pragma once
// The title tip: a small pop-up that shows the whole text of a cell or tab whose own rectangle is
// too narrow for it, placed exactly over that rectangle. Its owner (the data grid, the tab strip)
// asks it to show a text; it appears only when the text does not fit and goes as soon as the
// pointer leaves the rectangle, a button is pressed anywhere, the wheel turns or a key is pressed.
// It takes no input and holds neither the mouse nor the keyboard: the window system gives clicks
// on it to the window underneath, as if the tip were not there; a click a window system gives the
// tip all the same goes on to the widget under it, also in a modal window. It is kept on the
// screen of its owner.
#include <QFont>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>

#include <functional>

// Where the tip goes, in the coordinates of rect: a null rectangle when the text fits. rect is the
// cell's or tab's rectangle, offset the text's distance from its left edge, textWidth the pixel
// width of the longest line, lineCount the number of lines, textHeight the font's line height.
QRect TitleTipGeometry(const QRect &rect, int offset, int textWidth, int lineCount, int textHeight,
                       int margin = 2);

// The tip's rectangle (global) moved as little as needed to lie within the screen's available
// area; unchanged for an empty screen rectangle.
QRect KeptOnScreen(const QRect &tip, const QRect &screen);

class CTextTipWnd : public QWidget {
    Q_OBJECT
public:
    CTextTipWnd();
    ~CTextTipWnd() override;

    // Remembers the owner: mouse and key input the tip passes on goes to it or to the widget
    // under the pointer. True when the tip window exists.
    bool Create(QWidget *owner);
    // Shows the text over rect (owner coordinates) when it is wider than the rectangle less twice
    // the offset and 2 pixels. Nothing happens while no window of the program is active.
    void Show(const QRect &rect, const QString &text, int offset = 0);
    // Hides the tip.
    void Hide();

    // The font of the text; with none set, the owner's font.
    void SetFont(const QFont &font);
    void ClearFont();

    // The lines of a tip text: trimmed, split at "\n".
    static QStringList TipLines(const QString &text);

    int Margin() const { return m_nMargin; }
    QRect HoverRect() const { return m_rectHover; }
    QStringList ShownLines() const { return m_lines; }

protected:
    void paintEvent(QPaintEvent *event) override;
    // Mouse buttons that reach the tip go on to the widget under it.
    bool event(QEvent *event) override;
    // While shown: a key, a button or the wheel anywhere, or the pointer moved out of the
    // rectangle, hides the tip; the input goes on to where it was going.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QFont textFont() const;
    QWidget *widgetUnder(const QPoint &global) const;

    QPointer<QWidget> m_pOwner;
    QFont m_font;
    bool m_bHasFont = false;
    QRect m_rectHover;
    // The owner's rectangle of the tip shown, and of the one a click sent away (screen).
    QRect m_rectShown;
    QRect m_rectDismissed;
    int m_nMargin = 2;
    QStringList m_lines;
    // The widget a press on the tip went to, which gets its release.
    QPointer<QWidget> m_pPressTarget;
};
