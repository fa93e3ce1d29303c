#pragma once
// The OLE container of designed windows (control kind 10), drawn plainly: no embedded objects here.
#include <QString>
#include <QWidget>

class COleContainer : public QWidget {
    Q_OBJECT
public:
    explicit COleContainer(QWidget *parent = nullptr);

    // Creates the window in parent at rect, visible unless hidden; false without a parent.
    virtual bool CreateCtrl(const QRect &rect, QWidget *parent);

    // Design values, loaded from the design record before CreateCtrl.
    QString Name;  // Str1
    int Role = 0;  // Int5: 0 submit, 1 display only
    int Hidden = 0; // Ext1

protected:
    void paintEvent(QPaintEvent *event) override;
};
