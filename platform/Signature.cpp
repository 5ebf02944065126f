/*
 * Signs and verifies a name together with its content using libsodium's multi-part Ed25519 calls.
 * The public functions check the key sizes first, then start a state of their own, feed it the
 * name, a zero byte and the content, and finish by creating or checking the signature. The file
 * and memory variants feed the same byte stream, so what one signs the other verifies.
 */
#include "Signature.h"

#include <QFile>
#include <sodium.h>

namespace {

bool ready()
{
    // sodium_init gives 0 the first time, 1 when already initialised and -1 on failure, hence the
    // >= 0. The static runs it once, even with several threads.
    static const bool ok = sodium_init() >= 0;
    return ok;
}

void feed(crypto_sign_state &state, const char *data, qint64 size)
{
    crypto_sign_update(&state, reinterpret_cast<const unsigned char *>(data), size_t(size));
}

// Feeds the name and a zero byte into the prehashed state.
void absorbName(crypto_sign_state &state, const QString &name)
{
    // The zero byte marks where the name ends: without it, name "ab" with data "c" would sign the
    // same bytes as "a" with "bc".
    const QByteArray header = name.toUtf8() + QByteArray(1, '\0');
    feed(state, header.constData(), header.size());
}

// Feeds the name, a zero byte and the file's bytes into the prehashed state.
bool absorb(crypto_sign_state &state, const QString &name, const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    absorbName(state, name);
    // The block size has no effect on the signature, since the state hashes one continuous stream.
    QByteArray buffer(256 * 1024, Qt::Uninitialized);
    for (;;) {
        const qint64 n = file.read(buffer.data(), buffer.size());
        // A read error must not pass for the end of the file, or the signature would cover just
        // the part read so far.
        if (n < 0)
            return false;
        if (n == 0)
            return true;
        feed(state, buffer.constData(), n);
    }
}

QByteArray create(crypto_sign_state &state, const QByteArray &secretKey)
{
    QByteArray signature(crypto_sign_BYTES, Qt::Uninitialized);
    crypto_sign_final_create(&state, reinterpret_cast<unsigned char *>(signature.data()), nullptr,
        reinterpret_cast<const unsigned char *>(secretKey.constData()));
    return signature;
}

bool check(crypto_sign_state &state, const QByteArray &publicKey, const QByteArray &signature)
{
    QByteArray copy = signature; // the call takes a non-const pointer
    return crypto_sign_final_verify(&state, reinterpret_cast<unsigned char *>(copy.data()),
               reinterpret_cast<const unsigned char *>(publicKey.constData()))
        == 0;
}

// libsodium takes a bare pointer and reads a fixed number of bytes, so a shorter key would be read
// past its end.
bool canSign(const QByteArray &secretKey) { return ready() && secretKey.size() == crypto_sign_SECRETKEYBYTES; }

bool canVerify(const QByteArray &publicKey, const QByteArray &signature)
{
    return ready() && publicKey.size() == crypto_sign_PUBLICKEYBYTES && signature.size() == crypto_sign_BYTES;
}

} // namespace

namespace signature {

KeyPair generateKeyPair()
{
    // Both keys stay empty when libsodium cannot start, which callers can test for.
    KeyPair pair;
    if (!ready())
        return pair;
    pair.PublicKey.resize(crypto_sign_PUBLICKEYBYTES);
    pair.SecretKey.resize(crypto_sign_SECRETKEYBYTES);
    crypto_sign_keypair(reinterpret_cast<unsigned char *>(pair.PublicKey.data()),
        reinterpret_cast<unsigned char *>(pair.SecretKey.data()));
    return pair;
}

QByteArray signFile(const QByteArray &secretKey, const QString &name, const QString &path)
{
    if (!canSign(secretKey))
        return {};
    crypto_sign_state state;
    crypto_sign_init(&state);
    if (!absorb(state, name, path))
        return {};
    return create(state, secretKey);
}

QByteArray signData(const QByteArray &secretKey, const QString &name, const QByteArray &data)
{
    if (!canSign(secretKey))
        return {};
    crypto_sign_state state;
    crypto_sign_init(&state);
    absorbName(state, name);
    feed(state, data.constData(), data.size());
    return create(state, secretKey);
}

bool verifyFile(const QByteArray &publicKey, const QString &name, const QString &path, const QByteArray &signature)
{
    if (!canVerify(publicKey, signature))
        return false;
    crypto_sign_state state;
    crypto_sign_init(&state);
    if (!absorb(state, name, path))
        return false;
    return check(state, publicKey, signature);
}

bool verifyData(const QByteArray &publicKey, const QString &name, const QByteArray &data, const QByteArray &signature)
{
    if (!canVerify(publicKey, signature))
        return false;
    crypto_sign_state state;
    crypto_sign_init(&state);
    absorbName(state, name);
    feed(state, data.constData(), data.size());
    return check(state, publicKey, signature);
}

QString toText(const QByteArray &bytes) { return QString::fromLatin1(bytes.toBase64()); }

QByteArray fromText(const QString &text)
{
    // Surrounding blanks are dropped, but any other bad character fails the whole text instead of
    // being skipped. Characters outside Latin-1 become '?', which is not Base64 and so fails too.
    auto decoded = QByteArray::fromBase64Encoding(text.trimmed().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    return decoded ? *decoded : QByteArray();
}

} // namespace signature
