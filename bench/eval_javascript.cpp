// Cost of one script evaluation (a fresh engine and a watchdog each time) and of a message list
// whose rows all carry a condition.
#include "foundation/MessageQueue.h"
#include "foundation/ScriptEval.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTextStream>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    const int runs = 200;

    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < runs; ++i)
        EvalJavaScript(QStringLiteral("150>100 && 'ab'+'c'=='abc'"));
    out << "EvalJavaScript: " << double(timer.nsecsElapsed()) / runs / 1000.0 << " us per call\n";

    QString list = QStringLiteral("<MESSAGE>");
    for (int i = 0; i < 10; ++i)
        list += QStringLiteral("<ITEM ACCEPT='A' SENDCON='1' MESSAGETYPE='10'>%1&gt;0</ITEM>").arg(i);
    list += QStringLiteral("</MESSAGE>");
    QObject control;
    timer.restart();
    for (int i = 0; i < runs / 10; ++i)
        RunMessageQueue(list, &control);
    out << "RunMessageQueue, 10 conditional rows: "
        << double(timer.nsecsElapsed()) / (runs / 10) / 1000.0 << " us per list\n";
    return 0;
}
