#include "platform/Keychain.h"

#include "platform/linux/OnDemandModule.h"

namespace platform {

namespace {

// Stands in for the secret-store module until its first use, which loads it. Without the
// module the store cannot be reached: it reads as empty and keeps nothing.
class OnDemandKeychain final : public Keychain {
public:
    std::optional<QByteArray> readGenericPassword(const QString& service, const QString& account) override
    {
        Keychain* real = m_real.get();
        return real ? real->readGenericPassword(service, account) : std::nullopt;
    }

    bool addGenericPassword(const QString& service, const QString& account, const QByteArray& data) override
    {
        Keychain* real = m_real.get();
        return real && real->addGenericPassword(service, account, data);
    }

    bool deleteGenericPassword(const QString& service, const QString& account) override
    {
        Keychain* real = m_real.get();
        return real && real->deleteGenericPassword(service, account);
    }

private:
    OnDemandObject<Keychain> m_real{modules::keychainFile, modules::keychainEntry};
};

} // namespace

template <>
std::shared_ptr<Keychain> makeSystemImplementation<Keychain>()
{
    return std::make_shared<OnDemandKeychain>();
}

} // namespace platform
