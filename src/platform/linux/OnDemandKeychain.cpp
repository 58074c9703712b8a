#include "platform/Keychain.h"

#include "platform/linux/OnDemandModule.h"

#include <memory>
#include <mutex>

namespace platform {

namespace {

// Stands in for the secret-store module until its first use, which loads it. Without the
// module the store cannot be reached: it reads as empty and keeps nothing.
class OnDemandKeychain final : public Keychain {
public:
    std::optional<QByteArray> readGenericPassword(const QString& service, const QString& account) override
    {
        Keychain* real = loaded();
        return real ? real->readGenericPassword(service, account) : std::nullopt;
    }

    bool addGenericPassword(const QString& service, const QString& account, const QByteArray& data) override
    {
        Keychain* real = loaded();
        return real && real->addGenericPassword(service, account, data);
    }

    bool deleteGenericPassword(const QString& service, const QString& account) override
    {
        Keychain* real = loaded();
        return real && real->deleteGenericPassword(service, account);
    }

private:
    Keychain* loaded()
    {
        std::call_once(m_once, [this] {
            if (auto make = m_make.get())
                m_real.reset(make());
        });
        return m_real.get();
    }

    OnDemandEntry<Keychain* (*)()> m_make{modules::keychainFile, modules::keychainEntry};
    std::once_flag m_once;
    std::unique_ptr<Keychain> m_real;
};

} // namespace

template <>
std::shared_ptr<Keychain> makeSystemImplementation<Keychain>()
{
    return std::make_shared<OnDemandKeychain>();
}

} // namespace platform
