#pragma once

#include "platform/UDisksClient.h"

#include <QDBusConnection>

#include <chrono>

namespace platform {

// UDisks2 over the system D-Bus (the bus named by DBUS_SYSTEM_BUS_ADDRESS, else the
// standard socket).
class DBusUDisksClient final : public UDisksClient {
public:
    DBusUDisksClient();
    // On another bus than the system's (tests bring their own daemon).
    explicit DBusUDisksClient(QDBusConnection bus) : m_bus(std::move(bus)) {}

    bool isRunning() override;
    UDisksAnswer<UDisksBlock> blockDevice(const QString& kernelName) override;
    UDisksAnswer<QString> mount(const QString& kernelName, const QString& options) override;
    std::optional<UDisksFailure> unmount(const QString& kernelName) override;
    std::optional<UDisksFailure> setLabel(const QString& kernelName, const QString& label) override;
    std::optional<UDisksFailure> format(const QString& kernelName, const QString& type, const QString& label) override;
    std::optional<UDisksFailure> letGoOfDevice(const QString& kernelName) override;

    // UDisks2 names each block device's object after its kernel name, writing every
    // character other than a letter or a digit as "_" and two hex digits.
    static QString objectPathFor(const QString& kernelName);

    // Time-outs of the calls: answers about devices come at once; an unmount may have to
    // write a large cache out first, and a format runs the whole mkfs.
    static constexpr std::chrono::milliseconds queryTimeout{5000};
    static constexpr std::chrono::milliseconds mountTimeout{30000};
    static constexpr std::chrono::milliseconds unmountTimeout{60000};
    static constexpr std::chrono::milliseconds relabelTimeout{30000};
    static constexpr std::chrono::milliseconds formatTimeout{300000};
    static constexpr std::chrono::milliseconds letGoTimeout{30000};

private:
    QDBusConnection m_bus;
};

} // namespace platform
