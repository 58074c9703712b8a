/*
 * Checks an Ed25519 signature over a whole file with OpenSSL and answers yes or no. A wrong key or
 * signature length, an unreadable file, a failed mapping and an OpenSSL error all give false, just
 * like a signature that does not match.
 */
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

// Loaded on first use by the program's stand-in (platform/linux/OnDemandFileSignature.cpp).
// Plain C values cross the module's edge.
extern "C" Q_DECL_EXPORT bool brindleaf_is_file_signature_valid(const char* filePath, const char* signature,
                                                                size_t signatureSize, const char* publicKey,
                                                                size_t publicKeySize)
{
    if (publicKeySize != 32 || signatureSize != 64)
        return false;
    QFile file(QFile::decodeName(filePath));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const qint64 size = file.size();
    // Mapped, not copied: a large image is never held in the heap.
    const uchar* data = size > 0 ? file.map(0, size) : nullptr;
    if (size > 0 && !data)
        return false;
    // An empty file has no mapping, so this byte supplies a valid address to go with a length of
    // zero.
    static const uchar empty = 0;

    std::unique_ptr<EVP_PKEY, PkeyFree> key(EVP_PKEY_new_raw_public_key(
        EVP_PKEY_ED25519, nullptr, reinterpret_cast<const unsigned char*>(publicKey), publicKeySize));
    std::unique_ptr<EVP_MD_CTX, MdContextFree> context(EVP_MD_CTX_new());
    // No digest is named because Ed25519 does its own hashing; it also needs the whole message in
    // one call.
    if (!key || !context || EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1)
        return false;
    // Compared with 1 because errors can be negative, which would convert to true.
    return EVP_DigestVerify(context.get(), reinterpret_cast<const unsigned char*>(signature), signatureSize, data ? data : &empty,
                            static_cast<size_t>(size))
        == 1;
}
