#pragma once

#include "core/model/DiskVolume.h"
#include "core/model/FileSystemFormat.h"
#include "core/model/SpeedTestResult.h"
#include "services/common/ServiceResult.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <mutex>
#include <optional>

// The disk utility operations and the one way this system runs a command as root. One
// instance per process, created on first use and never released.
class DiskUtilityService final {
public:
    static DiskUtilityService& shared();

    DiskUtilityService(const DiskUtilityService&) = delete;
    DiskUtilityService& operator=(const DiskUtilityService&) = delete;

    // ---- Administrator runner (AdminPrivileges.cpp) ----

    // Runs shellCommand as root with /bin/sh through sudo, giving sudo the user's login
    // password on standard input: the password that last worked in this process, else the
    // saved one once a fingerprint released it, else what the user types into the password
    // alert. True exactly when the command ran as root and exited with status 0. Blocks
    // (alert, fingerprint, command); callable from any thread but meant for worker threads.
    // Values interpolated into shellCommand must already be quoted with shellQuote.
    bool runWithAdminPrivileges(const QString& shellCommand);

    // What the last privileged command that could be started printed (standard output and
    // error together); empty when there is no such record.
    QString lastPrivilegedCommandLog() const;

    // Forgets the password remembered in memory, so that each test starts from nothing.
    void clearCachedSessionPasswordForTesting();

    static constexpr char adminKeychainService[] = "com.ashbysystemworks.brindleaf.admin";
    static constexpr char adminKeychainAccount[] = "touchid_sudo_v1";

    // ---- Drive tools (DiskUtilityOperations*.cpp) ----
    // The asynchronous operations run their blocking part (child processes, file work,
    // pauses) on the user-initiated pool; they keep no state, so several may run at once on
    // different volumes. Errors carry the domain "Brindleaf.DiskUtility" (DiskUtilityErrors.h).

    // True only for an external drive that is no network share, is not mounted at one of the
    // system's mount points, and lies on no disk that carries the running system (the disks
    // holding /, /boot, /boot/efi, /usr, /var, /home or an active swap, and each of their
    // partitions, whatever their names). A drive whose device cannot be found counts as
    // unsafe; demo drives name no device and are judged by the first two tests. Reads the
    // platform's block-device topology; quick, fine on the GUI thread.
    bool isSafeExternalTarget(const DiskVolume& volume) const;

    // Relabels the volume and succeeds with the new name (trimmed of white space and line
    // breaks). Errors: 400 for an empty name (no message) or a name the file system does not
    // allow (with a message), 403 for an unsafe target, else the disk utility's exit status.
    QCoro::Task<ServiceResult<QString>> renameVolume(DiskVolume volume, QString newName);

    // Erases the whole volume in the target format and succeeds with its new name (the given
    // one trimmed, or the volume's current name when that is empty). NTFS is made by mkntfs
    // through the administrator runner; when that fails or mkntfs is missing, the volume is
    // erased as exFAT under the same name instead. APFS and Mac OS Extended cannot be made
    // here: the disk utility refuses them. Errors: 403 with the safety-lock message, 400 with
    // a message for a name the file system does not allow, else the exit status.
    QCoro::Task<ServiceResult<QString>> formatExternalVolume(DiskVolume volume, FileSystemFormat targetFormat,
                                                             QString newVolumeName);

    // Writes and reads back a 16 MiB file at the volume's root; never fails (fixed figures
    // for demo, read-only and unwritable volumes). The file is always removed afterwards.
    QCoro::Task<SpeedTestResult> runQuickSpeedTest(DiskVolume volume);

private:
    DiskUtilityService() = default;

    // Runs the disk utility with its output discarded; the exit status, -1 when it cannot start.
    static int runProcess(const QString& program, const QStringList& arguments);

    // Steps of the administrator runner.
    std::optional<QString> loadSavedAdminPassword();
    void saveAdminPasswordToKeychain(const QString& password);
    void deleteSavedAdminPassword();
    bool authenticateWithTouchID();
    std::optional<QString> promptPasswordOnMainThread();
    bool executeSudoProcess(const QString& password, const QString& command);

    std::optional<QString> cachedSessionPassword() const;
    void rememberSessionPassword(const QString& password);
    void forgetSessionPassword(const QString& rejected);

    // Guards only the cached password; never held while a command, the fingerprint check
    // or the alert runs, so concurrent privileged commands do not wait on each other.
    mutable std::mutex m_sessionPasswordMutex;
    std::optional<QString> m_cachedSessionPassword; // memory only, never written anywhere
};
