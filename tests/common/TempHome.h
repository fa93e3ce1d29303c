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

private:
    QTemporaryDir m_dir;
};
