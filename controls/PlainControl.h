#pragma once
// The controls that show no live content of their own here (picture frame, OLE container, chart,
// map, HTML view, progress bar) share this base: a name, a hidden flag, creation in a parent, and
// a plain face — a framed box with the control's kind and name, and a note — so that a designed
// window still shows where each one sits.
#include <QRect>
#include <QString>
#include <QWidget>

class PlainControl : public QWidget {
    Q_OBJECT
public:
    // title: the kind's word shown before the name ("图表: ").
    explicit PlainControl(const QString &title, QWidget *parent = nullptr);

    // Creates the window in parent at rect, visible unless hidden; false without a parent.
    virtual bool CreateCtrl(const QRect &rect, QWidget *parent);
    // Designer only: creates the window shown even when the hidden flag is set.
    bool CreateVisible(QWidget *parent, const QRect &rect);

    QString Name;   // Str1
    int Hidden = 0; // 0/1

protected:
    // A line drawn in the middle of the face; empty for none.
    virtual QString Note() const { return QString(); }
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_title;
};
