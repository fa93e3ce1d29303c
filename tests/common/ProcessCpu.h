#pragma once
// The CPU time a process has spent so far (user and system, from /proc), for suites and benchmarks
// that measure what a server spends on its peers' requests, independently of the machine's load.
#include <QFile>
#include <QString>

#include <unistd.h>

// Seconds, to the clock tick (10 ms); -1 when the process cannot be read.
inline double ProcessCpuSeconds(qint64 pid)
{
    QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    // The fields after the program's name (which may hold blanks): state is the first of them,
    // utime and stime the 12th and 13th.
    const QByteArray stat = file.readAll();
    const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return -1;
    return double(fields.at(11).toLongLong() + fields.at(12).toLongLong()) / double(sysconf(_SC_CLK_TCK));
}
