#pragma once
// Password digests: MD5 of a text's bytes in the ANSI code page (GBK) as 32 lowercase hexadecimal
// characters. Passwords are stored and sent only in this form.
#include <QByteArray>
#include <QString>

class CMd5Digest {
public:
    // The digest of the text; empty when it could not be made.
    QString HexDigest(const QString &text);

private:
    void DigestText(const QString &text);
    QString HexString() const;

    QByteArray m_digest; // 16 bytes after a successful digest
};
