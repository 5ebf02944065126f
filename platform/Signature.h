#pragma once
// Ed25519 signatures of published files (libsodium). A signature covers the file's name and
// its bytes (prehashed Ed25519, so a file of any size is read in blocks), so a signed file
// cannot be passed off under another name. Keys and signatures travel as Base64 text.

#include <QByteArray>
#include <QString>

namespace signature {

struct KeyPair {
    QByteArray PublicKey; // 32 bytes
    QByteArray SecretKey; // 64 bytes
};

KeyPair generateKeyPair();

// Empty when the file cannot be read or the key is not a secret key.
QByteArray signFile(const QByteArray &secretKey, const QString &name, const QString &path);

// True only for a 64-byte signature made by the holder of the public key over this name and
// these bytes.
bool verifyFile(const QByteArray &publicKey, const QString &name, const QString &path, const QByteArray &signature);

// The same over bytes held in memory: what signFile/verifyFile give for a file of these bytes.
QByteArray signData(const QByteArray &secretKey, const QString &name, const QByteArray &data);
bool verifyData(const QByteArray &publicKey, const QString &name, const QByteArray &data, const QByteArray &signature);

// Base64 text of a key or a signature, and back (empty on bad text).
QString toText(const QByteArray &bytes);
QByteArray fromText(const QString &text);

} // namespace signature
