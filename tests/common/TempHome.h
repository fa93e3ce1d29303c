#pragma once
// A temporary program folder for one test, also exported as LUMO_HOME for the programs a test
// starts; removed afterwards. Tests point g_process.ProgramDir at path() themselves.
#include <QString>
#include <QTemporaryDir>

class TempHome {
public:
    TempHome();
    QString path() const { return m_dir.path(); }
    // path() + "/" + relative
    QString file(const QString &relative) const;
    bool isValid() const { return m_dir.isValid(); }
    // Copies the built program folder's Assist/ (LUMO_BIN_DIR) into this folder: the pages and
    // libraries of the hosted page controls. False when a file could not be copied.
    bool copyAssist() const;

private:
    QTemporaryDir m_dir;
};
