/*
 * Covers code that is loaded only when needed, and the signature check for files. The loader is
 * tried with a missing file and a missing entry, then through the real HTTP transport, which has
 * to pull in its module to make a request. The signature test stands apart and uses freshly made
 * keys on a temporary file.
 */
#include "platform/FileSignature.h"
#include "platform/HttpTransport.h"
#include "platform/linux/OnDemandModule.h"

#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QTcpServer>
#include <QTemporaryDir>

#include "support/UpdateSigningKey.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

namespace {

// RTLD_NOLOAD gives a handle only if the module is already in the process, so asking does not load
// it. A handle obtained this way counts as a reference, which dlclose gives back.
bool isLoaded(const char* moduleFile)
{
    const QByteArray path = QFile::encodeName(QDir(platform::onDemandModuleFolder()).filePath(QString::fromLatin1(moduleFile)));
    void* handle = dlopen(path.constData(), RTLD_NOW | RTLD_NOLOAD);
    if (handle)
        dlclose(handle);
    return handle != nullptr;
}

} // namespace

TEST(OnDemandModule, AMissingModuleOrEntryIsRefusedWithItsName)
{
    struct Case {
        const char* file;
        const char* entry;
        const char* named;
    };
    // The second case names a real module, so only the entry lookup can fail. The message must
    // name whichever part was missing.
    const Case cases[] = {
        {"libbrindleaf-no-such-module.so", platform::modules::httpEntry, "libbrindleaf-no-such-module.so"},
        {platform::modules::httpFile, "brindleaf_no_such_entry", "brindleaf_no_such_entry"},
    };
    for (const Case& c : cases) {
        QString failure;
        EXPECT_EQ(platform::loadOnDemandEntry(c.file, c.entry, &failure), nullptr) << c.file;
        EXPECT_TRUE(failure.contains(QString::fromLatin1(c.named))) << failure.toStdString();
    }
}

TEST(OnDemandModule, TheSystemHttpTransportLoadsItsModuleAndReallySpeaks)
{
    // A port nobody listens on: the module is loaded and answers with the socket's refusal,
    // not with a missing module.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    // The system picked a free port; closing the listener leaves a number that refuses
    // connections.
    const quint16 port = closed.serverPort();
    closed.close();

    const auto transport = platform::makeSystemImplementation<platform::HttpTransport>();
    platform::HttpRequest request{.url = QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(port)),
                                  .timeout = std::chrono::milliseconds(5000)};
    auto fetch = transport->fetchCapped(request, 1024, {});
    // Runs the event loop until the fetch is finished, so the module must be loaded by the checks
    // below.
    const platform::HttpOutcome outcome = QCoro::waitFor(std::move(fetch));

    EXPECT_TRUE(isLoaded(platform::modules::httpFile));
    EXPECT_EQ(outcome.failure, platform::HttpOutcome::Failure::transport);
    EXPECT_FALSE(outcome.isHttp);
    EXPECT_FALSE(outcome.errorText.contains(QStringLiteral("could not be loaded"))) << outcome.errorText.toStdString();
}

TEST(OnDemandModule, TheSignatureCheckAcceptsOnlyTheRightKeysSignatureOfTheSameBytes)
{
    QTemporaryDir folder;
    const QString image = folder.filePath(QStringLiteral("image.sqfs"));
    QFile file(image);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(300000, 'i'));
    // Closing writes out buffered data, so the signature covers the complete file.
    file.close();
    const UpdateSigningKey key;
    const UpdateSigningKey otherKey;
    const QByteArray signature = key.signFile(image);
    QByteArray flipped = signature;
    // Flips the lowest bit of one byte; the length stays right and only the content is wrong.
    flipped[10] = static_cast<char>(flipped[10] ^ 1);

    struct Case {
        const char* what;
        QString path;
        QByteArray signature;
        QByteArray publicKey;
        bool valid;
    };
    // Each failing case changes one thing from the valid first one. The cuts to 63 and 31 bytes
    // must be refused as well, not read past their end.
    const Case cases[] = {
        {"signed by the key", image, signature, key.publicKey(), true},
        {"another key", image, signature, otherKey.publicKey(), false},
        {"one bit changed", image, flipped, key.publicKey(), false},
        {"short signature", image, signature.left(63), key.publicKey(), false},
        {"short key", image, signature, key.publicKey().left(31), false},
        {"no such file", folder.filePath(QStringLiteral("gone")), signature, key.publicKey(), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::isFileSignatureValid(c.path, c.signature, c.publicKey), c.valid) << c.what;
}
