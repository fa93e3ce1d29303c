#pragma once
// A self-painting static text that sits at the bottom of its parent and fits its own height to
// its text: one centred line when the text fits, else as many left-aligned wrapped lines as the
// width needs. The animated picture uses it as its caption line.
#include <QLabel>

class CSerialFont;

class CStaText : public QLabel {
    Q_OBJECT
public:
    explicit CStaText(QWidget *parent = nullptr);

    // The font (and text colour) to draw with; not owned, may be null.
    CSerialFont *m_pFont = nullptr;

protected:
    void paintEvent(QPaintEvent *e) override;
};
