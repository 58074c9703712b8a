#pragma once

#include <QString>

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

private:
    DiskUtilityService() = default;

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
