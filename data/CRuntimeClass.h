#pragma once
// A registered record class: the name stored in archives, its schema and how to create one.
#include <QByteArrayView>

class CObject;

struct CRuntimeClass
{
    const char *m_lpszClassName;
    unsigned short m_wSchema;
    CObject *(*m_pfnCreateObject)();

    CObject *CreateObject() const { return m_pfnCreateObject(); }

    // The registered class of that exact (case-sensitive) name, or null.
    static const CRuntimeClass *FromName(QByteArrayView className);
    // Adds a record class of a library above the data layer, so that archives can create it by
    // name. Called at start-up, before archives are read; registering a class twice is harmless.
    // False when the table of added classes is full.
    static bool Register(const CRuntimeClass *runtimeClass);
};

// Class names of 64 characters or more are never registered and never read.
inline constexpr int kMaxClassNameLength = 63;
