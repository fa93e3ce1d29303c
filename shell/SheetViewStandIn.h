#pragma once
// Stand-in for the sheet view until the panel run-time exists: shows which module the current tab
// stands for and counts the panel rebuilds that WM_REFRESHVIEW asks for.
#include "shell/core/WindowMessages.h"

#include <QWidget>

class SheetViewStandIn : public QWidget {
    Q_OBJECT
public:
    explicit SheetViewStandIn(QWidget *parent = nullptr);
    int ModuleId() const { return m_record.moduleId; }
    const SheetRecord &Record() const { return m_record; }
    // How often the panel was rebuilt because the module differed.
    int RebuildCount() const { return m_nRebuilds; }

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    SheetRecord m_record; // module id -1: none shown yet
    int m_nRebuilds = 0;
};
