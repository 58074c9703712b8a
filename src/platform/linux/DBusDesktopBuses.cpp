#include "platform/DesktopBuses.h"

#include <QDBusConnection>

namespace platform {

void connectDesktopBuses()
{
    // Qt keeps one shared connection per bus: later users on any thread get this one.
    QDBusConnection::systemBus().isConnected();
    QDBusConnection::sessionBus().isConnected();
}

} // namespace platform
