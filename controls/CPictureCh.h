#pragma once
// The picture of designed windows (control kind 9): a frame that shows a picture, drawn plainly.
#include <QString>
#include <QWidget>

class CPictureCh : public QWidget {
    Q_OBJECT
public:
    explicit CPictureCh(QWidget *parent = nullptr);

    // Creates the window in parent at rect, visible unless hidden; false without a parent.
    virtual bool CreateCtrl(const QRect &rect, QWidget *parent);
    // Designer only: creates the window shown even when the hidden flag is set.
    bool CreateVisible(QWidget *parent, const QRect &rect);

    // Design values, loaded from the design record before CreateCtrl.
    QString Name;        // Str1
    int Role = 0;        // Int5: 0 submit, 1 display only
    int Hidden = 0;      // Ext1
    int KeepAspect = 1;  // Ext2: 1 the picture keeps its proportions, 0 it fills the window

protected:
    void paintEvent(QPaintEvent *event) override;
};
