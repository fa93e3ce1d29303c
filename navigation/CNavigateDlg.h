#pragma once
// The panel window of the panel designer: the area a navigation panel covers, holding its items.
// It takes no mouse input itself (the designer view handles every click over it); a page button's
// message shows the items of that page and the every-page items.
#include <QByteArray>
#include <QWidget>

class CNavigateDlg : public QWidget {
    Q_OBJECT
public:
    static constexpr int kTemplateWidth = 600;
    static constexpr int kTemplateHeight = 400;

    explicit CNavigateDlg(QWidget *parent = nullptr);

    // After a resize: the window is shown as a normal window (no region) and repainted.
    void ApplyDisplayMode();

    QByteArray PictureBytes;
    QString DisplayMode = QStringLiteral("按常规窗口显示");

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
};
