#pragma once
// Paces the progress texts of long work (a row counter): a text for every row would cost more
// than the row, so one is shown at the start and then at most once an interval.
#include <QElapsedTimer>

class StatusPacer {
public:
    explicit StatusPacer(int intervalMs = 100) : m_intervalMs(intervalMs) {}
    // True on the first call and whenever the interval has passed since the last true.
    bool Due()
    {
        if (m_timer.isValid() && m_timer.elapsed() < m_intervalMs)
            return false;
        m_timer.start();
        return true;
    }

private:
    QElapsedTimer m_timer;
    int m_intervalMs;
};
