// The window designer on a 500-control design (every stored kind, group boxes with controls
// inside), SQLite system database, offscreen, each pair timed in the same run:
//   load: the designer's canvas load against the pop-up data window's load of the same design
//         (goal: within 2x);
//   save: the designer's save against sending its finished document alone (goal: within 1.5x).
// Usage: bench_designer [runs]   (the program's message boxes are logged, not shown)
#include "data/CDlgFile1.h"
#include "data/CGetData.h"
#include "data/CSendData.h"
#include "data/KeyValueItems.h"
#include "data/ObjectArchive.h"
#include "data/RequestCode.h"
#include "data/RequestPath.h"
#include "designer/CDlgView.h"
#include "designer/records/DesignRecord.h"
#include "panel/CMyLog.h"
#include "tests/common/DesignBuilder.h"
#include "bench/BenchTiming.h"

#include <QApplication>
#include <QDateTime>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// 500 controls: rows of every stored kind; each group box holds two edits.
std::unique_ptr<CDlgFile1> largeDesign()
{
    auto root = design::Window(QStringLiteral("W"), 1600, 1200);
    const QList<int> kinds = DesignKinds();
    int count = 0;
    int i = 0;
    while (count < 500) {
        const int kind = kinds[i % kinds.size()];
        auto r = design::Filled(kind, QStringLiteral("C%1").arg(i));
        r->Left = 10 + (i % 10) * 150;
        r->Top = 10 + (i / 10) * 24;
        // No statement runs while building: the label shows its caption.
        r->Str3.clear();
        ++count;
        if (kind == 2) {
            for (int k = 0; k < 2 && count < 500; ++k, ++count)
                r->Children.push_back(design::FilledEdit(QStringLiteral("C%1.%2").arg(i).arg(k),
                                                         QRect(5 + k * 60, 20, 55, 20)));
        }
        root->Children.push_back(std::move(r));
        ++i;
    }
    return root;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 9;
    DesignDatabase db;
    if (!db.isValid() || !db.storeDesign(7, *largeDesign())) {
        std::fprintf(stderr, "set-up failed\n");
        return 1;
    }

    // Each run times both sides of a pair back to back, so that the load of the machine weighs
    // on both alike; the medians are reported.
    int panelControls = 0;
    int canvasControls = 0;
    std::vector<double> panelLoads, canvasLoads;
    for (int run = 0; run < runs; ++run) {
        panelLoads.push_back(medianMs(1, [&] {
            CMyLog dialog;
            dialog.Panel().ModelId = 7;
            dialog.GenerateWindow();
            panelControls = int(dialog.Panel().AllControls.size());
        }));
        canvasLoads.push_back(medianMs(1, [&] {
            CDlgView view;
            view.LoadDesign(0, 0, 7, 2);
            canvasControls = int(view.ControlList.size()) - 1;
        }));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    CDlgView view;
    view.LoadDesign(0, 0, 7, 2);
    const auto root = view.BuildRootRecord();
    CSendData finished;
    finished.Command = REQ_EDIT_MODEL_NODE;
    finished.Param = 2;
    finished.KeyValue = QStringLiteral("7");
    finished.Contents = KeyValueDocument({
        {QStringLiteral("NodeType"), QString::number(root->Int5)},
        {QStringLiteral("ShowType"), QString::number(root->Int7)},
        {QStringLiteral("ModifyTime"),
         QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))},
        {QStringLiteral("SHOWOBJECT"), ObjectToBase64(*root)},
    });
    std::vector<double> saves, sends;
    for (int run = 0; run < runs; ++run) {
        saves.push_back(medianMs(1, [&] { view.OnSaveDesign(); }));
        sends.push_back(medianMs(1, [&] {
            CSendData request;
            request.Command = finished.Command;
            request.Param = finished.Param;
            request.KeyValue = finished.KeyValue;
            request.Contents = QString(finished.Contents.constData(), finished.Contents.size());
            CGetData reply;
            SendRequest(reply, request);
        }));
    }
    const auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    const double panelLoad = median(panelLoads), canvasLoad = median(canvasLoads);
    const double save = median(saves), sendOnly = median(sends);

    std::printf("load %d controls: designer %.1f ms, pop-up window (%d controls) %.1f ms, ratio %.2f "
                "(goal <= 2)\n",
                canvasControls, canvasLoad, panelControls, panelLoad, canvasLoad / panelLoad);
    std::printf("save: designer %.1f ms, sending the finished document %.1f ms, ratio %.2f "
                "(goal <= 1.5)\n",
                save, sendOnly, save / sendOnly);
    return 0;
}
