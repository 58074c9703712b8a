#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

// An Ed25519 key pair made for one test run: signs images the way a release is signed.
class UpdateSigningKey {
public:
    UpdateSigningKey();
    ~UpdateSigningKey();

    QByteArray publicKey() const;              // the raw 32 bytes
    QByteArray sign(const QByteArray& data) const;
    QByteArray signFile(const QString& path) const;
    // The private key as PEM, for the packaging script's openssl call.
    bool writePrivateKeyPem(const QString& path) const;

private:
    struct Key;
    std::unique_ptr<Key> m_key;
};
