/*
 * Checks a file against a detached Ed25519 signature with OpenSSL. Key and signature lengths are
 * tested first, then the file is mapped and verified in a single call; a failure on the way
 * answers false. The two deleters free the OpenSSL objects on each return path.
 */
#include "updates/ImageSignature.h"

#include <QFile>

#include <openssl/evp.h>

#include <memory>

namespace {

struct PkeyFree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct MdContextFree {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};

} // namespace

bool isImageSignatureValid(const QString& filePath, const QByteArray& signature, const QByteArray& publicKey)
{
    if (publicKey.size() != 32 || signature.size() != 64)
        return false;
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const qint64 size = file.size();
    // Mapped, not copied: a large image is never held in the heap.
    const uchar* data = size > 0 ? file.map(0, size) : nullptr;
    if (size > 0 && !data)
        return false;
    // An empty file has no mapping, so the address of this byte is passed with length 0 instead of
    // a null pointer.
    static const uchar empty = 0;

    std::unique_ptr<EVP_PKEY, PkeyFree> key(EVP_PKEY_new_raw_public_key(
        EVP_PKEY_ED25519, nullptr, reinterpret_cast<const unsigned char*>(publicKey.constData()),
        static_cast<size_t>(publicKey.size())));
    std::unique_ptr<EVP_MD_CTX, MdContextFree> context(EVP_MD_CTX_new());
    // The digest argument stays null because Ed25519 does its own hashing.
    if (!key || !context || EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1)
        return false;
    // Errors can come back as negative numbers, so only exactly 1 counts as valid.
    return EVP_DigestVerify(context.get(), reinterpret_cast<const unsigned char*>(signature.constData()),
                            static_cast<size_t>(signature.size()), data ? data : &empty,
                            static_cast<size_t>(size))
        == 1;
}
