#pragma once
// The last database error text of one connection and of the record sets opened on it. Each data
// service owns its connections, so a request served by a server worker reads only its own
// service's errors; the client's threads that share its service take turns under the service's
// lock, and the text is guarded besides.
#include <QMutex>
#include <QString>

class DbErrorSlot {
public:
    void Set(const QString &text)
    {
        QMutexLocker lock(&m_mutex);
        m_text = text;
    }
    QString Get() const
    {
        QMutexLocker lock(&m_mutex);
        return m_text;
    }
    void Clear() { Set(QString()); }

private:
    mutable QMutex m_mutex;
    QString m_text;
};
