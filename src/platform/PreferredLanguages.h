#pragma once

#include "platform/PlatformSlot.h"

#include <QStringList>

namespace platform {

// The user's preferred interface languages, most preferred first (BCP 47 names).
class PreferredLanguages {
public:
    virtual ~PreferredLanguages() = default;
    virtual QStringList preferredLanguages() const = 0;

    static std::shared_ptr<PreferredLanguages> shared() { return PlatformSlot<PreferredLanguages>::get(); }
    static void install(std::shared_ptr<PreferredLanguages> p) { PlatformSlot<PreferredLanguages>::install(std::move(p)); }
};

} // namespace platform
