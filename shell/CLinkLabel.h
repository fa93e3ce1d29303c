#pragma once
// A text that opens its target (a web address, file or command) with the desktop when clicked,
// shows a tip, uses the hand cursor and reports a target that cannot be opened in a warning box.
#include <QLabel>

#include <functional>

class CLinkLabel : public QLabel {
    Q_OBJECT
public:
    // Result codes of an open, with the system's numbers: above 32 is success.
    static constexpr int kOpened = 33;
    static constexpr int kFileNotFound = 2;
    static constexpr int kNoAssociation = 31;

    explicit CLinkLabel(QWidget *parent = nullptr);

    void SetURL(const QString &url);
    QString URL() const { return m_strURL; }
    void SetTipText(const QString &tip);
    QString TipText() const { return m_strTipText; }
    void SetAutoFit(bool fit) { m_bAutoFit = fit ? 1 : 0; }
    int IsVisited() const { return m_bVisited; }
    int IsHovered() const { return m_bHover; }
    // Opens the target; the result code.
    int GotoURL(const QString &target);
    // Click: open, remember the result, warn on failure.
    void OnClicked();

    // The opener behind GotoURL: the desktop's by default; tests install their own.
    using Opener = std::function<int(const QString &target)>;
    static void SetOpener(Opener opener);
    // "Unable to open hyperlink:\n\n" and the text for the code.
    static QString ErrorText(int code);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void FitWindow();
    void updateTip();

    int m_bHover = 0;
    int m_bVisited = 0;
    int m_bAutoFit = 1;
    QString m_strURL;
    QString m_strTipText;
};
