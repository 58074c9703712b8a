/*
 * Makes an Ed25519 key pair in memory with OpenSSL when the object is constructed. Signing, the
 * raw public key and the PEM export all read that one pair, so signatures verify against
 * publicKey() of the same object.
 */
#include "UpdateSigningKey.h"

#include <QFile>

#include <openssl/evp.h>
#include <openssl/pem.h>

struct UpdateSigningKey::Key {
    EVP_PKEY* pkey = nullptr;
    ~Key() { EVP_PKEY_free(pkey); }
};

UpdateSigningKey::UpdateSigningKey()
    : m_key(std::make_unique<Key>())
{
    m_key->pkey = EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519");
}

// Defined here because unique_ptr can delete Key only where its full type is known.
UpdateSigningKey::~UpdateSigningKey() = default;

QByteArray UpdateSigningKey::publicKey() const
{
    QByteArray raw(32, '\0');
    // Goes in as the buffer's size and comes back as the bytes written.
    size_t length = 32;
    EVP_PKEY_get_raw_public_key(m_key->pkey, reinterpret_cast<unsigned char*>(raw.data()), &length);
    raw.resize(static_cast<qsizetype>(length));
    return raw;
}

QByteArray UpdateSigningKey::sign(const QByteArray& data) const
{
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    QByteArray signature(64, '\0');
    size_t length = 64;
    // No digest is named: Ed25519 does its own hashing and takes the data in one call.
    EVP_DigestSignInit(context, nullptr, nullptr, nullptr, m_key->pkey);
    EVP_DigestSign(context, reinterpret_cast<unsigned char*>(signature.data()), &length,
                   reinterpret_cast<const unsigned char*>(data.constData()), static_cast<size_t>(data.size()));
    EVP_MD_CTX_free(context);
    signature.resize(static_cast<qsizetype>(length));
    return signature;
}

QByteArray UpdateSigningKey::signFile(const QString& path) const
{
    QFile file(path);
    // An unreadable file gives an empty array.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return sign(file.readAll());
}

bool UpdateSigningKey::writePrivateKeyPem(const QString& path) const
{
    BIO* bio = BIO_new(BIO_s_mem());
    PEM_write_bio_PrivateKey(bio, m_key->pkey, nullptr, nullptr, 0, nullptr, nullptr);
    char* data = nullptr;
    const long length = BIO_get_mem_data(bio, &data);
    QFile file(path);
    const bool ok = file.open(QIODevice::WriteOnly) && file.write(data, length) == length;
    // data points into the BIO's own memory, so the BIO is freed only after the write.
    BIO_free(bio);
    return ok;
}
