#pragma once

#include <QByteArray>
#include <QString>

// True exactly when `signature` is a valid Ed25519 signature of the file's bytes under the
// raw 32-byte public key. Reads the whole file: call it off the GUI thread.
bool isImageSignatureValid(const QString& filePath, const QByteArray& signature, const QByteArray& publicKey);
