#pragma once
// A balloon: an ellipse with a small pointer on its left, pale yellow framed in blue, with a short
// text. It keeps a tip text per control and is fed the mouse and key input of its owner's window:
// when the pointer comes onto a control with a tip, the balloon shows that tip at the pointer (and
// follows it when asked to); it goes when the pointer leaves the control or a key or mouse button
// is pressed. Each tab page owns one.
#include <QColor>
#include <QEvent>
#include <QFont>
#include <QPointer>
#include <QRect>
#include <QRegion>
#include <QString>
#include <QWidget>

#include <map>

// The rectangle inscribed in the balloon's ellipse, where its text goes, for a client rectangle
// (left, top, right and bottom as the balloon computes them).
QRect BalloonTextRect(const QRect &client);
// The balloon's shape for a client rectangle: the ellipse right of the pointer and the pointer.
QRegion BalloonOutline(const QRect &client);

class CBalloonTipWnd : public QWidget {
    Q_OBJECT
public:
    explicit CBalloonTipWnd();
    ~CBalloonTipWnd() override;

    // Creates the balloon hidden at (0, 0) with its width and height, owned by owner.
    bool Create(QWidget *owner);
    // A tip for a control: its text and text colour. A later tip for the same control replaces it.
    void AddTip(QWidget *control, const QString &text, const QColor &colour = QColor(0, 0, 0));
    void RemoveTip(QWidget *control);
    // The owner's input as its event filter sees it: a key press or a left or right button press
    // hides a shown balloon; a mouse move on receiver at the screen point shows, moves or hides it.
    void RelayEvent(QWidget *receiver, QEvent::Type type, const QPoint &globalPos);

    void SetFollow(bool follow) { m_bFollow = follow; }
    bool IsActive() const { return m_bActive; }
    QWidget *CurrentControl() const { return m_hCurrent; }
    QString Text() const { return m_strText; }
    QRect TextRect() const { return m_rectText; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void showAt(const QPoint &globalPos);

    struct TipEntry {
        QPointer<QWidget> control;
        QString text;
        QColor colour;
    };

    QPointer<QWidget> m_hCurrent;
    bool m_bFollow = false;
    QRegion m_rgnOutline;
    QRect m_rectText;
    QFont m_font;
    QString m_strText;
    bool m_bActive = false;
    QColor m_crText = QColor(0, 0, 0);
    QColor m_crFill = QColor(249, 254, 188);
    QColor m_crFrame = QColor(0, 0, 255);
    std::map<const QWidget *, TipEntry> m_tips;
    int m_nWidth = 100;
    int m_nHeight = 60;
    int m_nFontHeight = 14;
    QString m_strFontFace = QStringLiteral("Arial");
    QPointer<QWidget> m_hParent;
};
