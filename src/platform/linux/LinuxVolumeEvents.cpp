#include "platform/VolumeEvents.h"

#include "platform/linux/VisibleMounts.h"

#include <QFile>
#include <QHash>
#include <QSocketNotifier>

#include <libmount/libmount.h>
#include <libudev.h>

namespace platform {

namespace {

// Mount and unmount events from the kernel's mount table (a libmount monitor, woken by the
// kernel when /proc/self/mountinfo changes), each diffed against the table seen before, and
// disk-disappeared events from the kernel's block-device uevents (no udev daemon needed).
// Nothing polls: both wait on file descriptors in the event loop.
class LinuxVolumeEvents final : public VolumeEvents {
public:
    LinuxVolumeEvents()
    {
        m_visible = visibleMounts();
        startMountMonitor();
        startDeviceMonitor();
    }

    ~LinuxVolumeEvents() override
    {
        delete m_mountNotifier;
        delete m_deviceNotifier;
        if (m_mountMonitor)
            mnt_unref_monitor(m_mountMonitor);
        if (m_deviceMonitor)
            udev_monitor_unref(m_deviceMonitor);
        if (m_udev)
            udev_unref(m_udev);
    }

private:
    // Every visible mount by its identity (mount id, mount point, source) to its mount point.
    // The kernel hands a freed mount id to the next mount, so the id alone could make a new
    // mount elsewhere look like the old one; with the id, a path unmounted and mounted again
    // between two reads still shows both events.
    static QHash<QString, QString> visibleMounts()
    {
        QHash<QString, QString> visible;
        for (const auto& line : readMountTable().value_or(QList<MountTableLine>{}))
            if (isVisibleVolume(line))
                visible.insert(QString::number(line.id) + QLatin1Char('\n') + line.target + QLatin1Char('\n') + line.source,
                               line.target);
        return visible;
    }

    void startMountMonitor()
    {
        m_mountMonitor = mnt_new_monitor();
        if (!m_mountMonitor)
            return;
        if (mnt_monitor_enable_kernel(m_mountMonitor, 1) != 0) {
            mnt_unref_monitor(m_mountMonitor);
            m_mountMonitor = nullptr;
            return;
        }
        const int fd = mnt_monitor_get_fd(m_mountMonitor);
        if (fd < 0) {
            mnt_unref_monitor(m_mountMonitor);
            m_mountMonitor = nullptr;
            return;
        }
        m_mountNotifier = new QSocketNotifier(fd, QSocketNotifier::Read);
        QObject::connect(m_mountNotifier, &QSocketNotifier::activated, this, [this] { mountTableChanged(); });
    }

    void mountTableChanged()
    {
        // Drain every pending change first; one read of the table answers them all.
        const char* filename = nullptr;
        int type = 0;
        while (mnt_monitor_next_change(m_mountMonitor, &filename, &type) == 0) {
        }

        const QHash<QString, QString> now = visibleMounts();
        QList<QString> unmounted;
        QList<QString> mounted;
        for (auto it = m_visible.cbegin(); it != m_visible.cend(); ++it)
            if (!now.contains(it.key()))
                unmounted.append(it.value());
        for (auto it = now.cbegin(); it != now.cend(); ++it)
            if (!m_visible.contains(it.key()))
                mounted.append(it.value());
        m_visible = now;

        for (const auto& path : unmounted)
            Q_EMIT didUnmount(path);
        for (const auto& path : mounted)
            Q_EMIT didMount(path);
    }

    void startDeviceMonitor()
    {
        m_udev = udev_new();
        if (!m_udev)
            return;
        m_deviceMonitor = udev_monitor_new_from_netlink(m_udev, "kernel");
        if (!m_deviceMonitor)
            return;
        udev_monitor_filter_add_match_subsystem_devtype(m_deviceMonitor, "block", nullptr);
        if (udev_monitor_enable_receiving(m_deviceMonitor) < 0) {
            udev_monitor_unref(m_deviceMonitor);
            m_deviceMonitor = nullptr;
            return;
        }
        const int fd = udev_monitor_get_fd(m_deviceMonitor);
        m_deviceNotifier = new QSocketNotifier(fd, QSocketNotifier::Read);
        QObject::connect(m_deviceNotifier, &QSocketNotifier::activated, this, [this] { deviceEvent(); });
    }

    void deviceEvent()
    {
        while (udev_device* device = udev_monitor_receive_device(m_deviceMonitor)) {
            const QString action = QString::fromUtf8(udev_device_get_action(device));
            const QString name = QString::fromUtf8(udev_device_get_sysname(device));
            udev_device_unref(device);
            if (name.isEmpty())
                continue;
            // A loop device is never removed; detaching its image changes its size to 0.
            const bool detachedLoop = action == QLatin1String("change") && name.startsWith(QLatin1String("loop")) &&
                                      loopSize(name) == 0;
            if (action == QLatin1String("remove") || detachedLoop)
                Q_EMIT diskDisappeared(name);
        }
    }

    static qint64 loopSize(const QString& name)
    {
        QFile size(QStringLiteral("/sys/class/block/") + name + QStringLiteral("/size"));
        if (!size.open(QIODevice::ReadOnly))
            return 0;
        return size.readLine().trimmed().toLongLong();
    }

    libmnt_monitor* m_mountMonitor = nullptr;
    QSocketNotifier* m_mountNotifier = nullptr;
    udev* m_udev = nullptr;
    udev_monitor* m_deviceMonitor = nullptr;
    QSocketNotifier* m_deviceNotifier = nullptr;
    QHash<QString, QString> m_visible;
};

} // namespace

template <>
std::shared_ptr<VolumeEvents> makeSystemImplementation<VolumeEvents>()
{
    return std::make_shared<LinuxVolumeEvents>();
}

} // namespace platform
