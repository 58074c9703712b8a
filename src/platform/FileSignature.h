#pragma once

#include <QByteArray>
#include <QString>

namespace platform {

// True exactly when `signature` is a valid Ed25519 signature of the file's bytes under the
// raw 32-byte public key; false as well when the check itself cannot run. Reads the whole
// file: call it off the GUI thread.
bool isFileSignatureValid(const QString& filePath, const QByteArray& signature, const QByteArray& publicKey);

} // namespace platform
