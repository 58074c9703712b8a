/*
 * Runs a private UDisks2 stack through a shell script and makes loop-backed volumes for it.
 * shared() starts the stack on first use and hands the same object to later callers; start()
 * brings the script up, reads the process id of its namespace and connects a client to its bus.
 * Commands and mount table reads then go through that process id, because the stack's mounts live
 * in its own namespace. A UDisksTestVolume keeps a reference to the bus and uses it in its
 * destructor, so it has to be gone before the bus is.
 */
#include "support/UDisksTestBus.h"

#include "platform/linux/DBusUDisksClient.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

// stop() closes the connection by this name, so it has to be the one start() opened it under.
const QString kConnectionName = QStringLiteral("brindleaf-udisks-test-bus");

QString scriptPath()
{
    return QStringLiteral(BRINDLEAF_TEST_SUPPORT_DIR "/udisks-test-bus.sh");
}

std::unique_ptr<UDisksTestBus>& instance()
{
    static std::unique_ptr<UDisksTestBus> bus;
    return bus;
}

// Stops the stack when the test program ends, while the application object still lives.
class StopAtProgramEnd final : public ::testing::EmptyTestEventListener {
    void OnTestProgramEnd(const ::testing::UnitTest&) override { instance().reset(); }
};

// The kernel writes blanks and some other characters in mount fields as a backslash and three
// octal digits: "My\040Disk" has 040 octal, which is 32, and becomes "My Disk". A backslash not
// followed by three octal digits is kept as it is.
QString unescapeMountField(const QString& field)
{
    QString out;
    for (int i = 0; i < field.size(); ++i) {
        if (field[i] == QLatin1Char('\\') && i + 3 < field.size()) {
            bool ok = false;
            const int code = field.mid(i + 1, 3).toInt(&ok, 8);
            if (ok) {
                out += QChar(code);
                i += 3;
                continue;
            }
        }
        out += field[i];
    }
    return out;
}

} // namespace

UDisksTestBus* UDisksTestBus::shared(QString* whyNot, bool* pieceMissing)
{
    // A failed start is remembered and not tried again, so later callers get the same reason at
    // once instead of waiting for the script each time.
    static std::optional<StartFailure> failure;
    if (instance())
        return instance().get();
    if (!failure) {
        if (auto reason = LoopVolume::unavailableReason()) {
            failure = StartFailure{*reason, true};
        } else {
            std::unique_ptr<UDisksTestBus> bus(new UDisksTestBus);
            failure = bus->start();
            if (!failure) {
                // The listener is added only after a successful start; a bus that failed is
                // destroyed here and cleans up through its destructor.
                instance() = std::move(bus);
                ::testing::UnitTest::GetInstance()->listeners().Append(new StopAtProgramEnd);
                return instance().get();
            }
        }
    }
    if (whyNot)
        *whyNot = failure->reason;
    if (pieceMissing)
        *pieceMissing = failure->pieceMissing;
    return nullptr;
}

std::optional<UDisksTestBus::StartFailure> UDisksTestBus::start()
{
    constexpr int kPieceMissingStatus = 3; // the script's word for "not installed here"
    if (!QFileInfo(scriptPath()).isReadable())
        return StartFailure{QStringLiteral("%1 is missing").arg(scriptPath())};
    // The process id in the folder name keeps test programs running side by side apart.
    const QString pid = QString::number(QCoreApplication::applicationPid());
    m_state = QStringLiteral("/tmp/bf-udisks-") + pid;
    const ToolRun up = runTool(QStringLiteral("/bin/bash"), {scriptPath(), QStringLiteral("up"), m_state, pid}, 60000);
    // m_state is already set, so the destructor still runs the script's "down" on a stack that
    // came up halfway.
    if (up.exitStatus != 0)
        return StartFailure{up.output.isEmpty() ? QStringLiteral("the stack did not start") : up.output,
                            up.exitStatus == kPieceMissingStatus};
    QFile nsFile(m_state + QStringLiteral("/ns.pid"));
    // Text that is not a number reads as 0, which the check below rejects.
    if (nsFile.open(QIODevice::ReadOnly))
        m_namespacePid = nsFile.readAll().trimmed().toLongLong();
    QDBusConnection connection = QDBusConnection::connectToBus(busAddress(), kConnectionName);
    if (!connection.isConnected() || m_namespacePid <= 0) {
        // Copied before stop(), which clears m_state and with it the path inside the address.
        const QString address = busAddress();
        stop();
        return StartFailure{QStringLiteral("cannot reach the private bus at %1").arg(address)};
    }
    m_client = std::make_shared<platform::DBusUDisksClient>(connection);
    return std::nullopt;
}

UDisksTestBus::~UDisksTestBus()
{
    stop();
}

void UDisksTestBus::stop()
{
    // An empty m_state means nothing was started or it was stopped before, so the destructor may
    // follow an earlier stop().
    if (m_state.isEmpty())
        return;
    // The client and its connection go first, while the bus they talk to is still up.
    m_client.reset();
    QDBusConnection::disconnectFromBus(kConnectionName);
    runTool(QStringLiteral("/bin/bash"), {scriptPath(), QStringLiteral("down"), m_state}, 60000);
    m_state.clear();
}

QString UDisksTestBus::busAddress() const
{
    return QStringLiteral("unix:path=") + m_state + QStringLiteral("/bus/system_bus_socket");
}

ToolRun UDisksTestBus::runAs(const QString& user, const QString& program, const QStringList& arguments,
                             int timeoutMs) const
{
    // nsenter joins the mount and network namespaces of the stack. For another user the order is
    // nsenter, runuser, env, program: runuser comes after nsenter, which needs root, and env comes
    // last so that its variables reach the program.
    QStringList words{QStringLiteral("-t"), QString::number(m_namespacePid), QStringLiteral("-m"), QStringLiteral("-n"),
                      QStringLiteral("--")};
    if (user != QLatin1String("root"))
        words << QStringLiteral("/usr/sbin/runuser") << QStringLiteral("-u") << user << QStringLiteral("--");
    words << QStringLiteral("/usr/bin/env") << QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS=") + busAddress()
          << QStringLiteral("HOME=") + m_state + QStringLiteral("/home")
          << QStringLiteral("XDG_RUNTIME_DIR=") + m_state + QStringLiteral("/home/run-") + user << program
          << arguments;
    return runTool(QStringLiteral("/usr/bin/nsenter"), words, timeoutMs);
}

QList<platform::MountEntry> UDisksTestBus::mounts() const
{
    QList<platform::MountEntry> entries;
    QFile table(QStringLiteral("/proc/%1/mountinfo").arg(m_namespacePid));
    if (!table.open(QIODevice::ReadOnly))
        return entries;
    for (const QByteArray& line : table.readAll().split('\n')) {
        const QStringList fields = QString::fromUtf8(line).split(QLatin1Char(' '));
        // The number of optional fields before the "-" varies, so the later ones are counted from
        // it. In "36 35 7:3 / /mnt rw shared:1 - ntfs /dev/loop3 rw" the separator is 7, the type
        // 8, the source 9 and the file system's own options 10.
        const auto separator = fields.indexOf(QStringLiteral("-"));
        // Also skips the empty piece after the last newline.
        if (fields.size() < 6 || separator < 6 || separator + 2 >= fields.size())
            continue;
        platform::MountEntry entry;
        entry.mountPoint = unescapeMountField(fields[4]);
        entry.options = fields[5] + QLatin1Char(',') + fields.value(separator + 3);
        entry.readOnly = fields[5].split(QLatin1Char(',')).contains(QStringLiteral("ro"));
        entry.fileSystemType = fields[separator + 1];
        entry.source = unescapeMountField(fields[separator + 2]);
        entries.append(entry);
    }
    return entries;
}

std::optional<platform::MountEntry> UDisksTestBus::mountAt(const QString& mountPoint) const
{
    std::optional<platform::MountEntry> found;
    for (const auto& entry : mounts())
        if (entry.mountPoint == mountPoint)
            found = entry;
    return found;
}

QStringList UDisksTestBus::mountPointsOf(const QString& devicePath) const
{
    QStringList points;
    for (const auto& entry : mounts())
        if (entry.source == devicePath)
            points.append(entry.mountPoint);
    return points;
}

std::optional<platform::UDisksBlock> UDisksTestBus::block(const QString& kernelName) const
{
    if (!m_client)
        return std::nullopt;
    // The answer is a variant; whatever it holds other than a block counts as no block.
    auto answer = m_client->blockDevice(kernelName);
    if (auto* block = std::get_if<platform::UDisksBlock>(&answer))
        return *block;
    return std::nullopt;
}

std::optional<QString> UDisksTestBus::loopDeviceOf(const QString& imagePath) const
{
    const auto listed = runTool(QStringLiteral("/usr/sbin/losetup"),
                                {QStringLiteral("--noheadings"), QStringLiteral("--output"), QStringLiteral("NAME"),
                                 QStringLiteral("--associated"), imagePath});
    // losetup prints nothing for an image that is not attached, so the prefix check is what turns
    // that into no device.
    const QString first = listed.output.section(QLatin1Char('\n'), 0, 0).trimmed();
    if (listed.exitStatus != 0 || !first.startsWith(QLatin1String("/dev/loop")))
        return std::nullopt;
    return first;
}

std::unique_ptr<UDisksTestVolume> UDisksTestVolume::create(UDisksTestBus& bus, LoopVolume::Kind kind,
                                                           const QString& label, QString* error, int sizeMiB)
{
    // Returning through fail() also destroys the half-made volume, whose destructor detaches the
    // loop device and removes the image.
    auto fail = [error](const QString& why) -> std::unique_ptr<UDisksTestVolume> {
        if (error)
            *error = why;
        return nullptr;
    };
    static int counter = 0;
    std::unique_ptr<UDisksTestVolume> volume(new UDisksTestVolume(bus));
    volume->m_imagePath = bus.stateFolder() + QStringLiteral("/img/volume-%1.img").arg(++counter);
    {
        QFile image(volume->m_imagePath);
        // Widened to 64 bits before multiplying, since 2048 MiB is already 2147483648 bytes, one
        // more than an int holds. The inner block closes the file before the mkfs tool opens it.
        if (!image.open(QIODevice::WriteOnly) || !image.resize(qint64(sizeMiB) * 1024 * 1024))
            return fail(QStringLiteral("cannot make the image ") + volume->m_imagePath);
    }
    ToolRun made;
    switch (kind) {
    case LoopVolume::Kind::ntfs:
        made = runTool(QStringLiteral("/usr/sbin/mkntfs"),
                       {QStringLiteral("-F"), QStringLiteral("-Q"), QStringLiteral("-L"), label, volume->m_imagePath});
        break;
    case LoopVolume::Kind::exfat:
        made = runTool(QStringLiteral("/usr/sbin/mkfs.exfat"), {QStringLiteral("-L"), label, volume->m_imagePath});
        break;
    case LoopVolume::Kind::fat32:
        made = runTool(QStringLiteral("/usr/sbin/mkfs.fat"),
                       {QStringLiteral("-F"), QStringLiteral("32"), QStringLiteral("-n"), label, volume->m_imagePath});
        break;
    }
    if (made.exitStatus != 0)
        return fail(QStringLiteral("making the file system failed: ") + made.output);
    const auto attached = runTool(QStringLiteral("/usr/sbin/losetup"),
                                  {QStringLiteral("--find"), QStringLiteral("--show"), volume->m_imagePath});
    if (attached.exitStatus != 0 || !attached.output.startsWith(QLatin1String("/dev/loop")))
        return fail(QStringLiteral("losetup failed: ") + attached.output);
    volume->m_devicePath = attached.output;
    bus.runAs(QStringLiteral("root"), QStringLiteral("/usr/bin/udevadm"), {QStringLiteral("settle")}, 20000);
    // UDisks2 learns of the device on its own time, and may know the block before its file system
    // type. The pauses add up to 200 times 25 ms, or 5 seconds, besides the calls themselves.
    for (int check = 0; check < 200; ++check) {
        if (const auto block = bus.block(volume->kernelName()); block && !block->fileSystemType.isEmpty())
            return volume;
        QThread::msleep(25);
    }
    return fail(QStringLiteral("UDisks2 did not see the file system on ") + volume->m_devicePath);
}

UDisksTestVolume::~UDisksTestVolume()
{
    // Only the device still backed by our image is ours: the code under test may have let
    // go of it, and the number may belong to someone else by now.
    if (const auto device = m_bus.loopDeviceOf(m_imagePath)) {
        // Unmounting comes before detaching, as a mounted loop device stays in use. A busy mount
        // is taken off lazily with -l.
        for (const QString& point : m_bus.mountPointsOf(*device))
            if (m_bus.runAs(QStringLiteral("root"), QStringLiteral("/usr/bin/umount"), {point}).exitStatus != 0)
                m_bus.runAs(QStringLiteral("root"), QStringLiteral("/usr/bin/umount"), {QStringLiteral("-l"), point});
        // A lazily unmounted device can stay busy for a while, so detaching is repeated, with
        // pauses of up to a second in all, until the image has no loop device.
        for (int attempt = 0; attempt < 20 && m_bus.loopDeviceOf(m_imagePath); ++attempt) {
            runTool(QStringLiteral("/usr/sbin/losetup"), {QStringLiteral("-d"), *device});
            QThread::msleep(50);
        }
    }
    QFile::remove(m_imagePath);
}
