#include "data/COleCurrency.h"

#include <cmath>

COleCurrency COleCurrency::FromDouble(double value)
{
    COleCurrency c;
    c.m_cur = qint64(std::llround(value * 10000.0));
    return c;
}

QString COleCurrency::Format() const
{
    if (m_status != valid)
        return {};
    QString text = QString::number(m_cur / 10000) ;
    qint64 fraction = std::llabs(m_cur % 10000);
    if (m_cur < 0 && m_cur / 10000 == 0)
        text.prepend(QLatin1Char('-'));
    if (fraction) {
        QString f = QStringLiteral("%1").arg(fraction, 4, 10, QLatin1Char('0'));
        while (f.endsWith(QLatin1Char('0')))
            f.chop(1);
        text += QLatin1Char('.') + f;
    }
    return text;
}

bool COleCurrency::ParseCurrency(const QString &text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value) || std::fabs(value) > 922337203685477.0) {
        m_status = invalid;
        return false;
    }
    *this = FromDouble(value);
    return true;
}
