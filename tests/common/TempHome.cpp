#include "tests/common/TempHome.h"

TempHome::TempHome()
{
    qputenv("LUMO_HOME", m_dir.path().toLocal8Bit());
}

QString TempHome::file(const QString &relative) const
{
    return m_dir.path() + QLatin1Char('/') + relative;
}
