#pragma once
// Timing helpers shared by the benchmarks.
#include <QElapsedTimer>
#include <QString>
#include <QTextStream>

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

// Two sides of a comparison timed in alternated rounds (first, second, first, second ...), so
// that a slow moment of the shared machine weighs on both sides alike; one run of each side
// before the rounds is not counted (fonts, caches, the allocator's first growth).
struct AlternatedTimes {
    std::vector<double> first;  // milliseconds, one per round
    std::vector<double> second;

    static double median(std::vector<double> values)
    {
        std::sort(values.begin(), values.end());
        return values[values.size() / 2];
    }
    double firstMs() const { return median(first); }
    double secondMs() const { return median(second); }
    // The median over the rounds of second/first: the first side's rate against the second's.
    double firstRateRatio() const
    {
        std::vector<double> ratios;
        for (size_t i = 0; i < first.size(); ++i)
            ratios.push_back(second[i] / first[i]);
        return median(ratios);
    }
};

inline AlternatedTimes alternatedMs(int rounds, const std::function<void()> &first,
                                    const std::function<void()> &second)
{
    first();
    second();
    AlternatedTimes times;
    for (int round = 0; round < rounds; ++round) {
        times.first.push_back(medianMs(1, first));
        times.second.push_back(medianMs(1, second));
    }
    return times;
}

// Times the work at a size and at four times it (the median of three runs each) and prints both
// with their ratio: about 4 when the work grows linearly, 16 when it grows with the square.
inline void measureGrowth(QTextStream &out, const QString &label, int size, const std::function<void(int)> &work)
{
    const double small = medianMs(3, [&] { work(size); });
    const double large = medianMs(3, [&] { work(size * 4); });
    out << label << ": " << size << " " << small << " ms, " << size * 4 << " " << large << " ms, ratio "
        << (small > 0 ? large / small : 0) << "\n";
}
