#include "platform/linux/LinuxDeviceEjector.h"

#include "platform/MountTable.h"
#include "platform/ProcessRunner.h"
#include "platform/ToolTable.h"
#include "platform/VolumePaths.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QFileInfo>
#include <QVariantMap>

namespace platform {

namespace {

const QString kService = QStringLiteral("org.freedesktop.UDisks2");
const QString kBlockDevicesPath = QStringLiteral("/org/freedesktop/UDisks2/block_devices/");
constexpr int kUnmountCallTimeoutMs = 60000; // a large write cache may take a while to flush
constexpr int kCallTimeoutMs = 10000;

// The block device a mount lives on ("/dev/sdb1", links resolved), or nothing for mounts
// without one (network shares, some FUSE file systems).
QString deviceNodeOf(const QString& mountPath)
{
    const auto entry = MountTable::shared()->entryAt(mountPath);
    if (!entry || !isDeviceNodePath(entry->source))
        return {};
    const QString resolved = QFileInfo(entry->source).canonicalFilePath();
    return resolved.isEmpty() ? entry->source : resolved;
}

// UDisks2 names each block device's object after its kernel name, writing every character
// other than a letter or a digit as "_" and two hex digits.
QString objectPathFor(const QString& kernelName)
{
    QString path = kBlockDevicesPath;
    for (const char c : kernelName.toUtf8()) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (plain)
            path += QLatin1Char(c);
        else
            path += QStringLiteral("_%1").arg(static_cast<unsigned char>(c), 2, 16, QLatin1Char('0'));
    }
    return path;
}

QDBusMessage call(QDBusConnection& bus, const QString& objectPath, const QString& interface, const QString& method,
                  const QVariantList& arguments, int timeoutMs = kCallTimeoutMs)
{
    QDBusMessage message = QDBusMessage::createMethodCall(kService, objectPath, interface, method);
    message.setArguments(arguments);
    return bus.call(message, QDBus::Block, timeoutMs);
}

bool failed(const QDBusMessage& reply)
{
    return reply.type() != QDBusMessage::ReplyMessage;
}

// The daemon has no such object or does not offer that call on it.
bool isUnknownTarget(const QDBusMessage& reply)
{
    const QString name = reply.errorName();
    return name == QLatin1String("org.freedesktop.DBus.Error.UnknownObject")
        || name == QLatin1String("org.freedesktop.DBus.Error.UnknownInterface")
        || name == QLatin1String("org.freedesktop.DBus.Error.UnknownMethod")
        || name == QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown");
}

std::optional<QString> objectPathProperty(QDBusConnection& bus, const QString& objectPath, const QString& interface,
                                          const QString& property)
{
    const QDBusMessage reply = call(bus, objectPath, QStringLiteral("org.freedesktop.DBus.Properties"),
                                    QStringLiteral("Get"), {interface, property});
    if (failed(reply) || reply.arguments().isEmpty())
        return std::nullopt;
    const QVariant value = reply.arguments().first().value<QDBusVariant>().variant();
    const QString path = value.value<QDBusObjectPath>().path();
    if (path.isEmpty() || path == QLatin1String("/"))
        return std::nullopt;
    return path;
}

// After the unmount: a loop device (or the loop device a partition belongs to) is
// detached, any other drive powered off. Failures leave the device as it is.
void letGoOfDevice(QDBusConnection& bus, const QString& blockPath)
{
    const QVariantList noOptions{QVariant::fromValue(QVariantMap())};
    const QString loop = QStringLiteral("org.freedesktop.UDisks2.Loop");
    if (!failed(call(bus, blockPath, loop, QStringLiteral("Delete"), noOptions)))
        return;
    if (const auto table = objectPathProperty(bus, blockPath, QStringLiteral("org.freedesktop.UDisks2.Partition"),
                                              QStringLiteral("Table"))) {
        if (!failed(call(bus, *table, loop, QStringLiteral("Delete"), noOptions)))
            return;
    }
    if (const auto drive = objectPathProperty(bus, blockPath, QStringLiteral("org.freedesktop.UDisks2.Block"),
                                              QStringLiteral("Drive")))
        call(bus, *drive, QStringLiteral("org.freedesktop.UDisks2.Drive"), QStringLiteral("PowerOff"), noOptions);
}

} // namespace

bool LinuxDeviceEjector::unmountAndEjectDevice(const QString& mountPath)
{
    const QString node = deviceNodeOf(mountPath);
    if (m_udisks == UDisksUse::whenRunning && !node.isEmpty()) {
        if (const auto answer = ejectThroughUDisks(node))
            return *answer;
    }
    return ejectWithTools(mountPath, node);
}

std::optional<bool> LinuxDeviceEjector::ejectThroughUDisks(const QString& deviceNode)
{
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected() || !bus.interface() || !bus.interface()->isServiceRegistered(kService).value())
        return std::nullopt;
    const QString blockPath = objectPathFor(QFileInfo(deviceNode).fileName());
    // No "force" option: for UDisks2 that means a lazy unmount, which would report a volume
    // as gone while programs still write to it.
    const QDBusMessage reply = call(bus, blockPath, QStringLiteral("org.freedesktop.UDisks2.Filesystem"),
                                    QStringLiteral("Unmount"), {QVariant::fromValue(QVariantMap())},
                                    kUnmountCallTimeoutMs);
    if (failed(reply)) {
        if (isUnknownTarget(reply))
            return std::nullopt;
        return false;
    }
    letGoOfDevice(bus, blockPath);
    return true;
}

bool LinuxDeviceEjector::ejectWithTools(const QString& mountPath, const QString& deviceNode)
{
    const auto tools = ToolTable::shared();
    const auto runner = ProcessRunner::shared();
    if (!runner->run({.program = tools->umount, .arguments = {mountPath}, .timeout = unmountTimeout}).succeeded())
        return false;
    // A folder made for the drive goes with it, as the desktop's own unmount does.
    removeEmptyMountFolder(mountPath);
    // The volume is off the system now; whether the device lets go as well is best effort.
    if (!deviceNode.isEmpty())
        runner->run({.program = tools->diskutil, .arguments = {QStringLiteral("eject"), deviceNode}, .timeout = ejectTimeout});
    return true;
}

template <>
std::shared_ptr<DeviceEjector> makeSystemImplementation<DeviceEjector>()
{
    return std::make_shared<LinuxDeviceEjector>();
}

} // namespace platform
