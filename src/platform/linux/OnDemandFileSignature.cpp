/*
 * Answers whether a file's signature is valid by handing the question to a module that is loaded
 * on the first call; if it cannot be loaded, the answer is no.
 */
#include "platform/FileSignature.h"

#include "platform/PlatformLog.h"
#include "platform/linux/OnDemandModule.h"

#include <QFile>

namespace platform {

bool isFileSignatureValid(const QString& filePath, const QByteArray& signature, const QByteArray& publicKey)
{
    using Check = bool (*)(const char*, const char*, size_t, const char*, size_t);
    // Static, so the lookup runs once per process: a failed load is kept as well, and later calls
    // return false without trying again.
    static OnDemandEntry<Check> entry(modules::signatureFile, modules::signatureEntry);
    const Check check = entry.get();
    if (!check) {
        // Without the check nothing counts as signed.
        qCWarning(lcPlatform) << "signature check unavailable; treating" << filePath << "as unsigned";
        return false;
    }
    const QByteArray path = QFile::encodeName(filePath);
    return check(path.constData(), signature.constData(), static_cast<size_t>(signature.size()), publicKey.constData(),
                 static_cast<size_t>(publicKey.size()));
}

} // namespace platform
