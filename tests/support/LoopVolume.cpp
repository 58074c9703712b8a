/*
 * Makes real NTFS, exFAT and FAT32 volumes for tests out of image files, loop devices and FUSE
 * drivers. create() makes, formats and attaches the image; mount() may then be called for one or
 * more places. The destructor goes the other way: unmount, detach, remove the directories made
 * here, delete the image. Mounts are looked up in the kernel's table by device path and not
 * remembered, because the code under test may mount, unmount or eject the volume itself. The
 * test_volumes records are updated along the way.
 */
#include "support/LoopVolume.h"

#include "platform/ProcessRunner.h"
#include "support/TestVolumeConfinement.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <QThread>

#include <unistd.h>

using namespace std::chrono_literals;

// Standard error is merged into the output, so a failure message can quote what the tool said, and
// the C locale keeps that text the same on every system. Trimming lets attach() use a printed
// device path as it is.
ToolRun runTool(const QString& program, const QStringList& arguments, int timeoutMs)
{
    platform::ProcessRequest request{.program = program,
                                     .arguments = arguments,
                                     .timeout = std::chrono::milliseconds(timeoutMs),
                                     .captureOutput = true,
                                     .mergeStandardError = true,
                                     .cLocale = true};
    const auto result = platform::ProcessRunner::shared()->run(request);
    return {result.exitStatus, QString::fromUtf8(result.standardOutput).trimmed()};
}

namespace {

QString unescapeMountField(const QString& field)
{
    // Mount table fields escape blanks and a few other characters as \ooo.
    QString out;
    for (int i = 0; i < field.size(); ++i) {
        // In /mnt/My\040Disk the digits 040 are octal for 32, a blank, so the result is /mnt/My
        // Disk. A backslash without three octal digits after it is kept as it stands.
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

// Gives the first reason why volumes cannot be made here, or nothing when they can. Tests can ask
// this first and skip.
std::optional<QString> LoopVolume::unavailableReason()
{
    if (geteuid() != 0)
        return QStringLiteral("not running as root");
    if (!QFileInfo::exists(QStringLiteral("/dev/loop-control")))
        return QStringLiteral("/dev/loop-control is missing");
    if (!QFileInfo::exists(QStringLiteral("/dev/fuse")))
        return QStringLiteral("/dev/fuse is missing");
    // These are the full paths that create(), attach() and mount() run, so a tool added there
    // belongs in this list too.
    for (const char* tool : {"/usr/sbin/losetup", "/usr/sbin/mkntfs", "/usr/sbin/mkfs.exfat", "/usr/sbin/mkfs.fat",
                             "/usr/bin/ntfs-3g", "/usr/sbin/mount.exfat-fuse", "/usr/bin/fusefat"})
        if (!QFileInfo(QLatin1String(tool)).isExecutable())
            return QStringLiteral("%1 is not installed").arg(QLatin1String(tool));
    return std::nullopt;
}

std::unique_ptr<LoopVolume> LoopVolume::create(Kind kind, const QString& label, int sizeMiB, QString* error)
{
    // Returning null also destroys the half-made volume, whose destructor cleans up whatever
    // exists by then. That is why m_imagePath is set as soon as the file is there.
    auto fail = [error](const QString& why) -> std::unique_ptr<LoopVolume> {
        if (error)
            *error = why;
        return nullptr;
    };
    std::unique_ptr<LoopVolume> volume(new LoopVolume);
    volume->m_kind = kind;
    {
        QTemporaryFile image(QDir::tempPath() + QStringLiteral("/brindleaf-test-XXXXXX.img"));
        // The file must outlive this block, which closes it before the formatting tool runs. The
        // volume's destructor removes it.
        image.setAutoRemove(false);
        if (!image.open())
            return fail(QStringLiteral("cannot create an image file"));
        volume->m_imagePath = image.fileName();
        test_volumes::rememberImage(volume->m_imagePath);
        // Widened before multiplying: 2048 MiB is 2147483648 bytes, one more than a 32-bit int can
        // hold.
        if (!image.resize(qint64(sizeMiB) * 1024 * 1024))
            return fail(QStringLiteral("cannot size the image"));
    }

    ToolRun made;
    switch (kind) {
    case Kind::ntfs:
        // -F makes mkntfs accept a plain file where it expects a block device, and -Q skips
        // zeroing the whole volume.
        made = runTool(QStringLiteral("/usr/sbin/mkntfs"),
                       {QStringLiteral("-F"), QStringLiteral("-Q"), QStringLiteral("-L"), label, volume->m_imagePath});
        break;
    case Kind::exfat:
        made = runTool(QStringLiteral("/usr/sbin/mkfs.exfat"), {QStringLiteral("-L"), label, volume->m_imagePath});
        break;
    case Kind::fat32:
        // Here -F gives the width of the FAT and does not mean force, as it does for mkntfs.
        made = runTool(QStringLiteral("/usr/sbin/mkfs.fat"),
                       {QStringLiteral("-F"), QStringLiteral("32"), QStringLiteral("-n"), label, volume->m_imagePath});
        break;
    }
    if (made.exitStatus != 0)
        return fail(QStringLiteral("making the file system failed: ") + made.output);
    QString attachError;
    if (!volume->attach(&attachError))
        return fail(attachError);
    return volume;
}

// The order matters: a directory cannot be removed while something is mounted on it, and the
// device is backed by the image until it is detached. rmdir() removes empty directories only.
LoopVolume::~LoopVolume()
{
    detach();
    for (const auto& point : m_createdMountPoints)
        QDir().rmdir(point);
    if (!m_imagePath.isEmpty()) {
        QFile::remove(m_imagePath);
        test_volumes::forgetImage(m_imagePath);
    }
}

// Takes the image and the present mount points out of the test_volumes records, and the flag keeps
// mount() from adding later ones. The volume stays attached, and the destructor still cleans it
// up.
void LoopVolume::behaveAsAnotherProgramsVolume()
{
    m_isAnotherProgramsVolume = true;
    test_volumes::forgetImage(m_imagePath);
    for (const auto& point : currentMountPoints())
        test_volumes::forgetMountPoint(point);
}

// /dev/loop7 gives loop7, and a detached volume gives an empty name.
QString LoopVolume::kernelName() const
{
    return m_devicePath.section(QLatin1Char('/'), -1);
}

bool LoopVolume::attach(QString* error)
{
    if (isAttached())
        return true;
    const auto run = runTool(QStringLiteral("/usr/sbin/losetup"),
                             {QStringLiteral("--find"), QStringLiteral("--show"), m_imagePath});
    // Standard error is part of the output, so the text is taken as a device path only if it
    // begins like one.
    if (run.exitStatus != 0 || !run.output.startsWith(QLatin1String("/dev/loop"))) {
        if (error)
            *error = QStringLiteral("losetup failed: ") + run.output;
        return false;
    }
    m_devicePath = run.output;
    return true;
}

bool LoopVolume::stillOwnsDevice() const
{
    // The code under test may eject our device, and another test may get the same number
    // right after: only the device still backed by our image is ours to unmount or detach.
    const auto backing = runTool(QStringLiteral("/usr/sbin/losetup"),
                                 {QStringLiteral("--noheadings"), QStringLiteral("--output"),
                                  QStringLiteral("BACK-FILE"), m_devicePath});
    return backing.exitStatus == 0 && backing.output.trimmed() == m_imagePath;
}

void LoopVolume::detach()
{
    if (!isAttached())
        return;
    // The number may belong to someone else by now, so the path is only forgotten and nothing is
    // unmounted or detached.
    if (!stillOwnsDevice()) {
        m_devicePath.clear();
        return;
    }
    unmountAll();
    // Detaching can fail while the device is still busy, so it is tried up to 20 times, 100 ms
    // apart, about two seconds in all. The path is cleared afterwards whatever the outcome.
    for (int attempt = 0; attempt < 20; ++attempt) {
        if (runTool(QStringLiteral("/usr/sbin/losetup"), {QStringLiteral("-d"), m_devicePath}).exitStatus == 0)
            break;
        // A loop device already detached by the code under test is gone from the list.
        if (runTool(QStringLiteral("/usr/sbin/losetup"), {m_devicePath}).exitStatus != 0)
            break;
        QThread::msleep(100);
    }
    m_devicePath.clear();
}

bool LoopVolume::mount(const QString& mountPoint, bool readOnly, QString* error)
{
    // Only directories made here are noted for removal; one that existed before is left alone by
    // the destructor.
    if (!QFileInfo::exists(mountPoint)) {
        QDir().mkpath(mountPoint);
        m_createdMountPoints.append(mountPoint);
    }
    ToolRun run;
    switch (m_kind) {
    case Kind::ntfs:
        run = runTool(QStringLiteral("/usr/bin/ntfs-3g"),
                      {QStringLiteral("-o"), readOnly ? QStringLiteral("ro") : QStringLiteral("rw"), m_devicePath, mountPoint});
        break;
    case Kind::exfat:
        run = runTool(QStringLiteral("/usr/sbin/mount.exfat-fuse"),
                      readOnly ? QStringList{QStringLiteral("-o"), QStringLiteral("ro"), m_devicePath, mountPoint}
                               : QStringList{m_devicePath, mountPoint});
        break;
    case Kind::fat32:
        // fusefat takes rw+ and not rw as its option for a writable mount.
        run = runTool(QStringLiteral("/usr/bin/fusefat"),
                      {QStringLiteral("-o"), readOnly ? QStringLiteral("ro") : QStringLiteral("rw+"), m_devicePath, mountPoint});
        break;
    }
    if (run.exitStatus != 0) {
        if (error)
            *error = run.output;
        return false;
    }
    if (!m_isAnotherProgramsVolume)
        test_volumes::rememberMountPoint(mountPoint);
    // FUSE drivers return before the kernel lists the mount on some systems.
    for (int i = 0; i < 50 && !currentMountPoints().contains(mountPoint); ++i)
        QThread::msleep(20);
    return currentMountPoints().contains(mountPoint);
}

QStringList LoopVolume::currentMountPoints() const
{
    QStringList points;
    if (!isAttached())
        return points;
    QFile table(QStringLiteral("/proc/self/mountinfo"));
    if (!table.open(QIODevice::ReadOnly))
        return points;
    const auto lines = QString::fromUtf8(table.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const auto& line : lines) {
        // Optional fields make the left part vary in length, so the line is split at the lone dash
        // first. In "36 25 0:50 / /mnt/a rw - fuseblk /dev/loop3 rw", left[4] is /mnt/a and
        // right[1] is /dev/loop3.
        const auto halves = line.split(QStringLiteral(" - "));
        if (halves.size() != 2)
            continue;
        const auto left = halves[0].split(QLatin1Char(' '));
        const auto right = halves[1].split(QLatin1Char(' '));
        if (left.size() >= 5 && right.size() >= 2 && unescapeMountField(right[1]) == m_devicePath)
            points.append(unescapeMountField(left[4]));
    }
    return points;
}

void LoopVolume::unmountAll()
{
    // A device can be mounted in several places, or twice on the same one, so the table is read
    // again in each round. After three rounds this gives up without an error, and detach() goes on
    // to try the device.
    for (int round = 0; round < 3; ++round) {
        const auto points = currentMountPoints();
        if (points.isEmpty())
            return;
        for (const auto& point : points)
            if (runTool(QStringLiteral("/usr/bin/umount"), {point}).exitStatus != 0)
                // Only the test's own clean-up may detach lazily: a test that failed with a
                // file still open must not leave the device behind for the next one.
                runTool(QStringLiteral("/usr/bin/umount"), {QStringLiteral("-l"), point});
        QThread::msleep(50);
    }
}
