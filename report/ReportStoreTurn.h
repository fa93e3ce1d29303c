#pragma once
// Report runs take turns on the table Report: a run holds it from its delete until its printing
// has ended or its preview has closed, so that no second run rewrites the pages under it; the next
// run waits for its turn (on its worker thread, never on the interface thread).
class ReportStoreTurn {
public:
    static void Take();
    static void Give();
};
