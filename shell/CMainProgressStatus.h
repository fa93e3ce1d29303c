#pragma once
// The progress strip of the status bar (dialog 313): status text 1067 on the left, progress bar
// 1075 on the right. The main frame drives it with WM_SETRANGE and WM_SETPOS.
#include <QWidget>

class QLabel;
class QProgressBar;

class CMainProgressStatus : public QWidget {
    Q_OBJECT
public:
    explicit CMainProgressStatus(QWidget *parent = nullptr);
    void SetText(const QString &text);
    // The bar's range 0 .. upper, at 0. A range of 0 shows an empty bar (Qt would animate it as
    // busy).
    void SetRange(int upper);
    QString Text() const;
    QProgressBar *ProgressBar() const { return m_pProgress; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QLabel *m_pLabel = nullptr;
    QProgressBar *m_pProgress = nullptr;
};
