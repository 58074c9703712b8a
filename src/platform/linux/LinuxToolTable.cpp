/*
 * Builds the table of absolute paths to the external programs used on Linux, and lists the
 * standard tool folders separately. Every table entry is a fixed string stored without a check
 * that the program exists, except the disk utility, which is searched for on disk each time a
 * table is built. A table is therefore a snapshot: a disk utility installed later shows up only in
 * a table made after that.
 */
#include "platform/ToolTable.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace platform {

namespace {

// Our disk utility is installed beside the application; a system-wide copy is the fallback.
QString diskUtilityPath()
{
    // applicationDirPath() needs the application object. Without it the folder comes back empty
    // and the test would look for the utility in the root folder.
    if (QCoreApplication::instance()) {
        const QString beside = QCoreApplication::applicationDirPath() + QStringLiteral("/brindleaf-diskutil");
        if (QFileInfo(beside).isExecutable())
            return beside;
    }
    // The first executable match wins, so a copy under /usr/local hides one under /usr/bin.
    for (const char* candidate : {"/usr/local/bin/brindleaf-diskutil", "/usr/bin/brindleaf-diskutil"})
        if (QFileInfo(QLatin1String(candidate)).isExecutable())
            return QLatin1String(candidate);
    // With no copy found the result is still a full path, never empty, so running it fails as a
    // missing program.
    return QStringLiteral("/usr/local/bin/brindleaf-diskutil");
}

} // namespace

QStringList systemToolFolders()
{
    return {QStringLiteral("/usr/local/bin"), QStringLiteral("/usr/local/sbin"), QStringLiteral("/usr/bin"),
            QStringLiteral("/usr/sbin"),      QStringLiteral("/bin"),            QStringLiteral("/sbin")};
}

template <>
std::shared_ptr<ToolTable> makeSystemImplementation<ToolTable>()
{
    auto table = std::make_shared<ToolTable>();
    table->umount = QStringLiteral("/usr/bin/umount");
    table->mount = QStringLiteral("/usr/bin/mount");
    table->diskutil = diskUtilityPath();
    table->lsof = QStringLiteral("/usr/bin/lsof");
    table->sudo = QStringLiteral("/usr/bin/sudo");
    table->sh = QStringLiteral("/bin/sh");
    table->zsh = QStringLiteral("/usr/bin/zsh");
    table->mkdir = QStringLiteral("/usr/bin/mkdir");
    table->chown = QStringLiteral("/usr/bin/chown");
    table->chmod = QStringLiteral("/usr/bin/chmod");
    table->find = QStringLiteral("/usr/bin/find");
    table->sleep = QStringLiteral("/usr/bin/sleep");
    table->kill = QStringLiteral("/usr/bin/kill");
    table->losetup = QStringLiteral("/usr/sbin/losetup");
    table->findmnt = QStringLiteral("/usr/bin/findmnt");
    table->ntfs3g = QStringLiteral("/usr/bin/ntfs-3g");
    table->mountExfatFuse = QStringLiteral("/usr/sbin/mount.exfat-fuse");
    table->fusefat = QStringLiteral("/usr/bin/fusefat");
    table->mkfsExfat = QStringLiteral("/usr/sbin/mkfs.exfat");
    table->mkfsFat = QStringLiteral("/usr/sbin/mkfs.fat");
    table->exfatlabel = QStringLiteral("/usr/sbin/exfatlabel");
    table->fatlabel = QStringLiteral("/usr/sbin/fatlabel");
    table->ntfslabel = QStringLiteral("/usr/sbin/ntfslabel");

    return table;
}

} // namespace platform
