/*
 * Takes the user's languages from Qt's system locale, asked anew on each call, and plugs that into
 * the makeSystemImplementation factory as a specialization.
 */
#include "platform/PreferredLanguages.h"

#include <QLocale>

namespace platform {

namespace {

class SystemPreferredLanguages final : public PreferredLanguages {
public:
    QStringList preferredLanguages() const override { return QLocale::system().uiLanguages(); }
};

} // namespace

template <>
std::shared_ptr<PreferredLanguages> makeSystemImplementation<PreferredLanguages>()
{
    return std::make_shared<SystemPreferredLanguages>();
}

} // namespace platform
