#include "platform/Keychain.h"

#include "platform/linux/GuiThreadCall.h"

#include <QEventLoop>
#include <qt6keychain/keychain.h>

namespace platform {

namespace {

// Starts a prepared job and waits for its answer. QtKeychain queues its jobs on one
// executor object that belongs to the thread of the first job, so every job runs on the
// GUI thread; a worker hands over and waits.
bool runToCompletion(QKeychain::Job& job)
{
    job.setAutoDelete(false);
    // Without a secret service the library could keep the item in a plain settings file;
    // nothing is kept then instead.
    job.setInsecureFallback(false);
    bool finished = false;
    QEventLoop loop;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, [&finished, &loop] {
        finished = true;
        loop.quit();
    });
    job.start();
    if (!finished)
        loop.exec();
    return job.error() == QKeychain::NoError;
}

class QtKeychainStore final : public Keychain {
public:
    std::optional<QByteArray> readGenericPassword(const QString& service, const QString& account) override
    {
        return callOnGuiThread(
            [&]() -> std::optional<QByteArray> {
                QKeychain::ReadPasswordJob job(service);
                job.setKey(account);
                if (!runToCompletion(job))
                    return std::nullopt;
                return job.binaryData();
            },
            std::optional<QByteArray>());
    }

    bool addGenericPassword(const QString& service, const QString& account, const QByteArray& data) override
    {
        return callOnGuiThread(
            [&] {
                QKeychain::WritePasswordJob job(service);
                job.setKey(account);
                job.setBinaryData(data);
                return runToCompletion(job);
            },
            false);
    }

    bool deleteGenericPassword(const QString& service, const QString& account) override
    {
        return callOnGuiThread(
            [&] {
                QKeychain::DeletePasswordJob job(service);
                job.setKey(account);
                return runToCompletion(job);
            },
            false);
    }
};

} // namespace

} // namespace platform

// Loaded on first use by the program's stand-in (platform/linux/OnDemandKeychain.cpp).
extern "C" Q_DECL_EXPORT platform::Keychain* brindleaf_make_keychain()
{
    return new platform::QtKeychainStore();
}
