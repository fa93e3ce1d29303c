#pragma once
// Records to archive images and Base64 text, and back. An archive image is the object writer's
// output for one top-level record: its class tag, its fields and, recursively, its children.
#include "data/CObject.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <memory>

// The archive image of the record; empty on failure. Nothing is reported.
QByteArray ObjectToBytes(const CObject &object);
// Base64 of the record's archive image; empty on failure.
QString ObjectToBase64(const CObject &object);

// The record rebuilt from an archive image, or null. A damaged image's error text goes to
// *errorText when given; nothing is reported. The bytes are not copied.
std::unique_ptr<CObject> ReadArchiveImage(QByteArrayView bytes, QString *errorText = nullptr);
// As ReadArchiveImage, reporting a damaged image's error text through the error sink.
std::unique_ptr<CObject> BytesToObject(QByteArrayView bytes);
// The record rebuilt from Base64 text of an archive image, or null; nothing is reported.
std::unique_ptr<CObject> Base64ToObject(const QString &text);

// The object as a record of class T, or null when it is of another class.
template<class T>
std::unique_ptr<T> ObjectAs(std::unique_ptr<CObject> object)
{
    if (!object || !object->IsKindOf(&T::RuntimeClass()))
        return nullptr;
    return std::unique_ptr<T>(static_cast<T *>(object.release()));
}
