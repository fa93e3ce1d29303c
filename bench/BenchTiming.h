#pragma once
// Timing helpers shared by the benchmarks.
#include <QElapsedTimer>

#include <algorithm>
#include <functional>
#include <vector>

// The median of a few runs of the work, in milliseconds.
inline double medianMs(int runs, const std::function<void()> &work)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}
