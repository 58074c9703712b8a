#pragma once

#include "platform/PlatformSlot.h"

#include <QString>

namespace platform {

// What the user is shown while the fingerprint check waits for a finger.
struct BiometricPromptTexts {
    QString reason;
    QString cancelTitle;
};

// The biometrics-only owner check (a fingerprint). Safe from any thread; both calls block.
class BiometricAuthenticator {
public:
    virtual ~BiometricAuthenticator() = default;

    // True only when a reader exists and the current user has enrolled a finger on it.
    virtual bool canEvaluatePolicy() = 0;
    // Asks for a finger and waits, without a time limit, until it matched, failed or the
    // user cancelled. True only on a match.
    virtual bool evaluatePolicy(const BiometricPromptTexts& texts) = 0;

    static std::shared_ptr<BiometricAuthenticator> shared() { return PlatformSlot<BiometricAuthenticator>::get(); }
    static void install(std::shared_ptr<BiometricAuthenticator> b) { PlatformSlot<BiometricAuthenticator>::install(std::move(b)); }
};

} // namespace platform
