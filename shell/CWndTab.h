#pragma once
// The hand-drawn tab strip across the top of the main frame's client area: slanted tabs of 15
// pixels height from x = 20, the current tab filled and open towards the view below. A press on a
// tab's text selects it; a press in the first 10 pixels of the text (the close mark "× ") then
// closes a module tab.
#include <QFont>
#include <QList>
#include <QWidget>

class CSplitterTabWnd;

class CWndTab : public QWidget {
    Q_OBJECT
public:
    static constexpr int kOwnsFont = 0x10000;
    static constexpr int kCloseMarkWidth = 10;
    static constexpr QRgb kCurrentFill = 0xFFECE9D8; // RGB(236, 233, 216)

    explicit CWndTab(CSplitterTabWnd *owner, QWidget *parent = nullptr);

    int StripHeight() const { return m_nHeight; }
    // Slant of a tab's side: (strip height - 1) / 2.
    int Slant() const { return (m_nHeight - 1) / 2; }
    int BaseLine() const { return m_nHeight - 1; }
    void MarkWidthsOutOfDate() { m_bWidthsOutOfDate = 1; }
    // Drops the width of a removed tab.
    void RemoveWidth(int index);
    // Measures the captions when the widths are out of date.
    void UpdateWidths();
    // x(i): left end of tab i's outline; the text area begins at x(i) + slant.
    int TabLeft(int index) const;
    int TabWidth(int index) const { return m_widths.value(index); }
    // The tab whose text area the position hits, or -1.
    int HitTest(int x) const;
    QFont StripFont() const { return m_font; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    void ensureFont();
    void drawTab(class QPainter &painter, int index, bool current);

    CSplitterTabWnd *m_pOwner;
    int m_nFlags = 0;
    int m_nHeight = 15;
    int m_nLeftMargin = 20;
    int m_nTextMargin = 3;
    int m_bWidthsOutOfDate = 1;
    QList<int> m_widths;
    QFont m_font;
};
