#include "platform/FontConfiguration.h"

#include <fontconfig/fontconfig.h>

namespace platform {

void loadFontConfiguration()
{
    // Qt's font database calls this too when it is first filled; done here first, the XML
    // configuration and the font caches are already read by then.
    FcInit();
}

} // namespace platform
