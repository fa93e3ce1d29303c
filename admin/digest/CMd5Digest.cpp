/*
 * Hashes a text's GBK bytes and returns the hash as hexadecimal text.
 */
#include "admin/digest/CMd5Digest.h"

#include "platform/TextConvert.h"

#include <QCryptographicHash>

void CMd5Digest::DigestText(const QString &text)
{
    m_digest = QCryptographicHash::hash(toGbk(text), QCryptographicHash::Md5);
}

QString CMd5Digest::HexString() const
{
    return QString::fromLatin1(m_digest.toHex());
}

QString CMd5Digest::HexDigest(const QString &text)
{
    DigestText(text);
    // Sixteen bytes make the 32 characters; another size yields an empty string.
    if (m_digest.size() != 16)
        return {};
    return HexString();
}
