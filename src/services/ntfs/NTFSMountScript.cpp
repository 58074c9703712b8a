#include "services/ntfs/NTFSMountScript.h"

#include "core/shell/ShellQuote.h"
#include "platform/VolumePaths.h"

#include <QStringList>

#include <algorithm>

namespace {

// A tool path written as it stands when the shell cannot read it as anything else, and
// quoted otherwise: an application installed under a folder with a blank in its name must
// not make the root shell run a truncated path.
QString toolWord(const QString& path)
{
    const bool plain = !path.isEmpty() && std::all_of(path.begin(), path.end(), [](QChar c) {
        return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            || (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || QStringLiteral("/._+-").contains(c);
    });
    return plain ? path : shellQuote(path);
}

} // namespace

NTFSMountTarget ntfsMountTarget(const DiskVolume& volume, const QString& volumesFolder)
{
    NTFSMountTarget target;
    target.device = platform::deviceNodePath(volume.bsdName);
    target.base = volume.name.isEmpty() ? volume.bsdName : QString(volume.name).replace(QLatin1Char('/'), QLatin1Char('_'));
    // "." and ".." would name the volumes folder or its parent, which the script would then
    // hand to the user and open to everyone.
    if (target.base == QLatin1String(".") || target.base == QLatin1String(".."))
        target.base.replace(QLatin1Char('.'), QLatin1Char('_'));
    target.volumeLabel = target.base;
    target.volumeLabel.replace(QLatin1Char(' '), QLatin1Char('_')).replace(QLatin1Char(','), QLatin1Char('_'));
    target.mountPoint = volume.mountPoint && !volume.mountPoint->isEmpty()
                            ? *volume.mountPoint
                            : volumesFolder + QLatin1Char('/') + target.base;
    return target;
}

QString ntfsMountOptions(unsigned uid, unsigned gid, const QString& volumeLabel)
{
    return QStringLiteral("rw,nodev,nosuid,allow_other,recover,remove_hiberfile,uid=%1,gid=%2,umask=000,volname=")
               .arg(uid)
               .arg(gid)
        + volumeLabel;
}

QString buildNTFSMountScript(const NTFSMountScriptInput& in)
{
    const auto& t = in.tools;
    const QString mountPoint = shellQuote(in.mountPoint);
    const QString device = shellQuote(in.device);
    const QString owner = QStringLiteral("%1:%2").arg(in.uid).arg(in.gid);
    const QString ntfs3gRun = shellQuote(in.ntfs3gPath) + QStringLiteral(" -o ") + shellQuote(in.options)
        + QLatin1Char(' ') + device + QLatin1Char(' ') + mountPoint + QStringLiteral(" </dev/null");
    const QString ntfsfix = shellQuote(in.ntfsfixPath);

    const QStringList lines{
        QStringLiteral("export FUSE_NFSSRV_PATH=") + shellQuote(in.goNfsv4Path),
        // Never forced: a forced unmount cuts a FUSE volume off from its driver under the
        // programs that use it. A volume still mounted afterwards is in use, and the script
        // ends before anything else touches the device.
        QStringLiteral("unmount_vol() {"),
        QStringLiteral("    ") + toolWord(t.umount) + QLatin1Char(' ') + mountPoint + QStringLiteral(" 2>/dev/null || true"),
        QStringLiteral("    ") + toolWord(t.diskutil) + QStringLiteral(" unmount ") + device + QStringLiteral(" 2>/dev/null || true"),
        QStringLiteral("    if ") + toolWord(t.findmnt) + QStringLiteral(" --source ") + device + QStringLiteral(" >/dev/null 2>&1; then"),
        QStringLiteral("        echo ") + shellQuote(kNTFSMountScriptBusyLine),
        QStringLiteral("        exit ") + QString::number(kNTFSMountScriptBusyStatus),
        QStringLiteral("    fi"),
        QStringLiteral("}"),
        QStringLiteral("unmount_vol"),
        toolWord(t.mkdir) + QStringLiteral(" -p ") + mountPoint,
        toolWord(t.chown) + QLatin1Char(' ') + owner + QLatin1Char(' ') + mountPoint,
        toolWord(t.chmod) + QStringLiteral(" 777 ") + mountPoint,
        QStringLiteral("if ! ") + ntfs3gRun + QStringLiteral("; then"),
        QStringLiteral("    if [ -n ") + ntfsfix + QStringLiteral(" ] && [ -x ") + ntfsfix + QStringLiteral(" ]; then"),
        QStringLiteral("        ") + ntfsfix + QStringLiteral(" -d ") + device + QStringLiteral(" || true"),
        QStringLiteral("        ") + toolWord(t.sleep) + QStringLiteral(" 0.3"),
        QStringLiteral("    fi"),
        QStringLiteral("    unmount_vol"),
        QStringLiteral("    ") + toolWord(t.mkdir) + QStringLiteral(" -p ") + mountPoint,
        QStringLiteral("    ") + toolWord(t.chown) + QLatin1Char(' ') + owner + QLatin1Char(' ') + mountPoint,
        QStringLiteral("    ") + toolWord(t.chmod) + QStringLiteral(" 777 ") + mountPoint,
        QStringLiteral("    ") + ntfs3gRun,
        QStringLiteral("fi"),
    };
    return lines.join(QLatin1Char('\n'));
}
