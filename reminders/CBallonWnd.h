#pragma once
// The reminder balloon (自动提醒): a child of the main frame that lists the reminders and notices
// reaching the main window. New reminders make it slide up at the bottom left with a sound, stay
// five seconds and slide down until only its caption strip shows; a double click on the caption
// brings it back, the close box slides it down, one click on a reminder opens its module node. Its
// three timers (1 slide up, 2 hold, 0 slide down) come from the reminders' clock.
#include <QWidget>

#include <functional>
#include <memory>

class QCheckBox;
class QToolButton;
class QTreeWidget;
class ReminderClock;
class ReminderTimerSet;

class CBallonWnd : public QWidget {
    Q_OBJECT
public:
    // What the balloon reads of the reminder manager for a clicked row: run code and parameters.
    struct Lookup {
        std::function<QString(int autoId)> runCode;
        std::function<QString(int autoId)> parameterItems;
    };
    static constexpr int kStep = 5;
    static constexpr int kTickMs = 20;
    static constexpr int kHoldMs = 5000;
    static constexpr int kCaptionHeight = 18;

    CBallonWnd(QWidget *frame, ReminderClock &clock, Lookup lookup);
    ~CBallonWnd() override;

    // WM_TRANSACTIONTIP: id not 0 a single reminder, 0 a notice document replacing the rows.
    void ShowTips(int id, const QString &text);
    QTreeWidget *List() const { return m_list; }
    QCheckBox *NoPopUp() const { return m_noPopUp; }
    QWidget *Caption() const { return m_caption; }
    QToolButton *CloseBox() const { return m_close; }
    bool IsTimerRunning(int id) const;

    // The caption strip's double click and the close box.
    void OnCaptionDoubleClick();
    void OnCloseBox();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void popUp();
    void onTimer(int id);
    // Opens the module node of the reminder whose id cell holds the text.
    void onRowChosen(const QString &idText);
    int frameBottom() const;

    QWidget *m_caption = nullptr;
    QToolButton *m_close = nullptr;
    QTreeWidget *m_list = nullptr;
    QCheckBox *m_noPopUp = nullptr;
    Lookup m_lookup;
    std::unique_ptr<ReminderTimerSet> m_timers;
};
