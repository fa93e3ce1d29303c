/*
 * Converts records to archive bytes or Base64 and back through CArchive. Archive errors and lack
 * of memory end here as an empty result or null, so callers test the result instead of catching.
 * Both reading functions go through ReadArchiveImage and differ in what becomes of the error text.
 */
#include "data/ObjectArchive.h"

#include "data/Base64.h"
#include "data/CArchive.h"
#include "platform/ErrorSink.h"

#include <new>

QByteArray ObjectToBytes(const CObject &object)
{
    try {
        CArchive ar;
        ar.WriteObject(&object);
        return ar.TakeBytes();
    } catch (const CArchiveException &) {
    } catch (const std::bad_alloc &) {
    }
    return QByteArray();
}

QString ObjectToBase64(const CObject &object)
{
    const QByteArray bytes = ObjectToBytes(object);
    if (bytes.isEmpty())
        return QString();
    return EncodeBase64(bytes);
}

std::unique_ptr<CObject> ReadArchiveImage(QByteArrayView bytes, QString *errorText)
{
    // Needs no initial value: the try block returns on success, so the code after it is reached
    // only from a handler that has set the cause.
    CArchiveException::Cause cause;
    try {
        CArchive ar(bytes);
        return ar.ReadObject(nullptr);
    } catch (const CArchiveException &e) {
        cause = e.m_cause;
    } catch (const std::bad_alloc &) {
        cause = CArchiveException::memoryException;
    }
    if (errorText)
        *errorText = CArchiveException(cause).ErrorText();
    return nullptr;
}

std::unique_ptr<CObject> BytesToObject(QByteArrayView bytes)
{
    QString errorText;
    std::unique_ptr<CObject> object = ReadArchiveImage(bytes, &errorText);
    // The text is filled only when reading threw. A null object read without an exception is
    // therefore not reported.
    if (!errorText.isEmpty())
        ReportError(errorText);
    return object;
}

std::unique_ptr<CObject> Base64ToObject(const QString &text)
{
    const QByteArray bytes = DecodeBase64(text);
    // Text that decodes to no bytes is treated as no record, without starting an archive.
    if (bytes.isEmpty())
        return nullptr;
    return ReadArchiveImage(bytes);
}
