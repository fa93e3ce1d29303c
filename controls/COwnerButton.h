#pragma once
// The push button the client draws itself: an optional icon left of, above or right of the
// caption, a raised or flat border, a hover state for flat buttons, a transparent mode that shows
// the parent's background, a default-button frame and a focus rectangle; it keeps a hover cursor,
// a tooltip and its own caption font and colour, and tells its parent about every click.
#include "data/CSerialFont.h"

#include <QColor>
#include <QImage>
#include <QPushButton>
#include <QString>

class COwnerButton : public QPushButton {
    Q_OBJECT
public:
    explicit COwnerButton(QWidget *parent = nullptr);
    ~COwnerButton() override;

    // The idle icon value that asks for a grey copy of the active icon.
    static constexpr int kGreyIdleIcon = -2;

    // 0 done, 1 invalid icon (both icons are then dropped).
    int SetIcon(const QImage &active, const QImage &idle = QImage());
    int SetIcon(const QImage &active, int idle);
    // 0 done, 1 load failed; id 0 removes the hover cursor.
    int SetButtonCursor(int cursorId, bool repaint = true);
    void SetTooltipText(const QString &text, bool activate = true);
    void SetCaptionFont(const CSerialFont &font, int colour);
    void SetCaptionLogFont(const LOGFONTW &logFont, int colour);

    void SetFlat(bool flat);
    bool IsFlat() const { return m_bIsFlat; }
    bool IsHovered() const { return m_bMouseOnButton; }
    void SetAlign(int align);
    int GetAlign() const { return m_nAlign; }
    void SetTransparent(bool transparent);
    void DrawBorder(bool draw) { m_bDrawBorder = draw; }
    void DrawFlatFocus(bool draw) { m_bDrawFlatFocus = draw; }
    // Check-box mode and its state.
    void SetCheckBoxMode(bool on) { m_bIsCheckBox = on; }
    void SetCheck(int check);
    int GetCheck() const { return m_nCheck; }
    // Default-button style (BM_SETSTYLE with a default push button).
    void SetDefaultButton(bool on);

    QString TooltipText() const { return m_strTooltip; }
    const CSerialFont &CaptionFont() const { return m_captionFont; }
    // The normal-state icon; null when the button has none.
    QImage NormalIcon() const { return m_activeIcon; }
    // The grey copy of an icon: every pixel that is not black becomes its grey level.
    static QImage GreyIcon(const QImage &icon);
    // The icon the button shows now.
    QImage ShownIcon() const;
    // The caption colour of the state the button is drawn in now.
    QColor ShownCaptionColour() const;

    // Free members of the navigation panel: a tooltip text and the target module id.
    QString m_strText;
    int m_nTag = 0;

protected:
    virtual int OnDrawBackground(QPainter &painter, const QRect &rect);
    virtual int OnDrawBorder(QPainter &painter, const QRect &rect);

    void paintEvent(QPaintEvent *e) override;
    void enterEvent(QEnterEvent *e) override;
    void leaveEvent(QEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;
    void changeEvent(QEvent *e) override;
    void moveEvent(QMoveEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;
    bool isPressedNow() const;
    void clearHover();

private:
    void onClicked();
    void takeBackground();

    bool m_bIsFlat = true;
    bool m_bMouseOnButton = false;
    bool m_bDrawTransparent = false;
    bool m_bIsDefault = false;
    bool m_bIsCheckBox = false;
    int m_nAlign = 0;
    bool m_bDrawBorder = true;
    bool m_bDrawFlatFocus = false;
    QColor m_crInactiveBg;
    QColor m_crFocusBg;
    QColor m_crActiveBg;
    QColor m_crActiveFg;
    QImage m_background;
    int m_nCheck = 0;
    QImage m_activeIcon;
    QImage m_idleIcon;
    CSerialFont m_captionFont;
    QString m_strTooltip;
};
