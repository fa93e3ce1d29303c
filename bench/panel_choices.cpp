// Opening a data window of choice controls: 200 controls (40 drop-down lists and 40 checked
// lists whose options come from a statement over a 1,000-row table, 40 date pickers, 40 check
// boxes, 20 multi-line texts and 20 single-choice group frames of two radio buttons), built, the
// lists filled in one request, the record fetched and shown. SQLite system database, offscreen.
// Usage: bench_panel_choices [runs]
#include "panel/CMyLog.h"
#include "tests/common/DesignBuilder.h"

#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Builds the design tree that main stores once and each run opens. Every pass of the loop makes
// one cell: a drop-down, a checked list, a date picker, a check box, and then a text or a frame.
// That gives 40 × 5 = 200 children of the root, with the 40 radio buttons hanging below the
// frames.
std::unique_ptr<CDlgFile1> choiceWindow()
{
    auto root = design::Window(QStringLiteral("W"), 1200, 900);
    root->Str3 = QStringLiteral("select * from Person where ID=1");
    root->Str4 = QStringLiteral("Person");
    root->Str5 = QStringLiteral("ID");
    const QString options = QStringLiteral("select Name from Opt order by ID");
    for (int i = 0; i < 40; ++i) {
        // Eight columns by five rows. Cell 39 lands at x = 10 + 7 × 145 = 1025 and y = 10 + 4 ×
        // 170 = 690, so its lowest control ends at 858, inside the 1200 by 900 window.
        const int x = 10 + (i % 8) * 145;
        const int y = 10 + (i / 8) * 170;
        root->Children.push_back(design::DropDown(QStringLiteral("L%1").arg(i), options, 1, "@3",
                                                  QRect(x, y, 140, 20)));
        root->Children.push_back(design::CheckList(QStringLiteral("C%1").arg(i), options,
                                                   QRect(x, y + 25, 140, 60)));
        root->Children.push_back(design::DateTime(QStringLiteral("D%1").arg(i), 1, 1,
                                                  QRect(x, y + 90, 140, 20)));
        root->Children.push_back(design::CheckBox(QStringLiteral("B%1").arg(i), "是", "否",
                                                  QRect(x, y + 115, 60, 20)));
        // Even cells get the text beside the check box and odd cells the frame beneath it, 20 of
        // each.
        if (i % 2 == 0) {
            root->Children.push_back(design::RichEdit(QStringLiteral("T%1").arg(i), -1,
                                                      QRect(x + 70, y + 115, 70, 20)));
        } else {
            // The radio buttons go into the frame's Children, not the root's, and their rectangles
            // fit within its 140 by 28 area. The frame is filled before it is moved into the root,
            // because the pointer is null afterwards.
            auto frame = design::GroupBox(QStringLiteral("G%1").arg(i), 1, QRect(x, y + 140, 140, 28));
            frame->Children.push_back(design::Radio(QStringLiteral("M%1").arg(i), QStringLiteral("男"),
                                                    QRect(5, 5, 60, 18)));
            frame->Children.push_back(design::Radio(QStringLiteral("F%1").arg(i), QStringLiteral("女"),
                                                    QRect(70, 5, 60, 18)));
            root->Children.push_back(std::move(frame));
        }
    }
    return root;
}

} // namespace

int main(int argc, char **argv)
{
    // QApplication picks its platform plugin while it is constructed, so this has to come first.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Text that atoi reads as 0 still gives one run, which times.front() below relies on.
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 15;
    DesignDatabase db;
    // The chain stops at the first step that fails. Person has columns just for L0, C0, D0, B0 and
    // G1, names used in cells 0 and 1, and its list values, such as 'Option 7', exist among the
    // 1,000 options. The design is stored under 7, the ModelId each run asks for.
    if (!db.isValid()
        || !db.execute(QStringLiteral("create table Opt(ID int primary key, Name varchar(20))"))
        || !db.execute(QStringLiteral(
            "with recursive n(i) as (select 1 union all select i+1 from n where i<1000) "
            "insert into Opt select i, 'Option ' || i from n"))
        || !db.execute(QStringLiteral("create table Person(ID int primary key, L0 varchar(20), "
                                      "C0 varchar(40), D0 date, B0 varchar(4), G1 varchar(4))"))
        || !db.execute(QStringLiteral(
            "insert into Person values(1,'Option 7','Option 1;Option 9','2015-03-08','是','女')"))
        || !db.storeDesign(7, *choiceWindow())) {
        std::fprintf(stderr, "set-up failed\n");
        return 1;
    }
    std::vector<double> times;
    int controls = 0;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer timer;
        // Started before the dialog exists, so its construction counts as part of opening.
        timer.start();
        {
            CMyLog dialog;
            dialog.Panel().ModelId = 7;
            dialog.OnInitDialog();
            controls = int(dialog.Panel().AllControls.size());
            // Read inside the block, so destroying the dialog is not timed.
            times.push_back(double(timer.nsecsElapsed()) / 1e6);
        }
        // No event loop runs here, so objects released through deleteLater would pile up from run
        // to run unless their deletion is forced. It happens outside the timed part.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // The first run warms the caches; it is reported apart.
    const double first = times.front();
    std::vector<double> rest(times.begin() + 1, times.end());
    std::sort(rest.begin(), rest.end());
    // With a single run nothing is left after the first, so that time stands in and the indexing
    // below stays valid.
    if (rest.empty())
        rest.push_back(first);
    // For an even count the median is the upper of the two middle values: 15 runs leave 14 times,
    // and index 7 is the eighth smallest.
    std::printf("open a window of %d choice controls (80 lists over 1,000 rows): first %.1f ms, "
                "then min %.1f / median %.1f / max %.1f ms over %zu runs\n",
                controls, first, rest.front(), rest[rest.size() / 2], rest.back(), rest.size());
    return 0;
}
