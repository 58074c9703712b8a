/*
 * Gets a shell command run as root by trying up to three sources of the login password in turn:
 * session memory, the keychain entry behind a fingerprint, then the alert. Each attempt goes
 * through executeSudoProcess, whose result decides whether that password is kept or dropped and
 * whether the next source is tried. The session password is shared between threads and is touched
 * only under its mutex, while the keychain entry outlives the process.
 */
#include "services/diskutility/DiskUtilityService.h"

#include "services/ServicesLog.h"
#include "core/settings/LanguageResolution.h"
#include "platform/BiometricAuthenticator.h"
#include "platform/Keychain.h"
#include "platform/PasswordPrompt.h"
#include "platform/PrivilegedCommandLog.h"
#include "platform/PrivilegedShell.h"
#include "platform/ProcessRunner.h"
#include "platform/ToolTable.h"
#include "services/diskutility/AdminPrivilegesTexts.h"

#include <QStringDecoder>

namespace {

QString keychainService()
{
    return QLatin1String(DiskUtilityService::adminKeychainService);
}

QString keychainAccount()
{
    return QLatin1String(DiskUtilityService::adminKeychainAccount);
}

} // namespace

// A false from executeSudoProcess does not tell a refused password from a command that exited
// non-zero, so shellCommand can run up to three times in one call and must bear being repeated.
bool DiskUtilityService::runWithAdminPrivileges(const QString& shellCommand)
{
    if (const auto cached = cachedSessionPassword()) {
        if (executeSudoProcess(*cached, shellCommand))
            return true;
        qCInfo(lcServices) << "privileged command: failed with the password of this session; asking again";
        forgetSessionPassword(*cached);
    }

    // The entry is read first, so no fingerprint is asked for when nothing is saved. A refused
    // fingerprint leaves the entry in place and goes on to the alert.
    if (const auto saved = loadSavedAdminPassword(); saved && authenticateWithTouchID()) {
        if (executeSudoProcess(*saved, shellCommand)) {
            rememberSessionPassword(*saved);
            return true;
        }
        // The login password changed since it was saved; the alert asks for the new one.
        qCInfo(lcServices) << "privileged command: failed with the saved password; it is forgotten and asked for";
        deleteSavedAdminPassword();
    }

    const auto typed = promptPasswordOnMainThread();
    if (!typed) {
        qCInfo(lcServices) << "privileged command: the password prompt was cancelled";
        return false;
    }
    if (!executeSudoProcess(*typed, shellCommand)) {
        qCInfo(lcServices) << "privileged command: failed (wrong password, or the command itself failed)";
        return false;
    }
    // Reached only once the typed password has worked, so a mistyped one enters neither memory nor
    // the keychain.
    rememberSessionPassword(*typed);
    saveAdminPasswordToKeychain(*typed);
    return true;
}

QString DiskUtilityService::lastPrivilegedCommandLog() const
{
    return QString::fromUtf8(platform::PrivilegedCommandLog::shared()->contents().value_or(QByteArray()));
}

void DiskUtilityService::clearCachedSessionPasswordForTesting()
{
    std::lock_guard lock(m_sessionPasswordMutex);
    m_cachedSessionPassword.reset();
}

std::optional<QString> DiskUtilityService::loadSavedAdminPassword()
{
    const auto data = platform::Keychain::shared()->readGenericPassword(keychainService(), keychainAccount());
    if (!data)
        return std::nullopt;
    // Stateless makes a multi-byte character cut off at the end count as an error instead of
    // waiting for more input. The decoding happens while the QString is built, so hasError has to
    // be asked after that.
    auto decoder = QStringDecoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString password = decoder.decode(*data);
    if (decoder.hasError())
        return std::nullopt;
    return password;
}

void DiskUtilityService::saveAdminPasswordToKeychain(const QString& password)
{
    // Removing the old entry first lets the new one take the same service and account. No outcome
    // is checked here, and a failed save leaves the session password usable.
    auto keychain = platform::Keychain::shared();
    keychain->deleteGenericPassword(keychainService(), keychainAccount());
    keychain->addGenericPassword(keychainService(), keychainAccount(), password.toUtf8());
}

void DiskUtilityService::deleteSavedAdminPassword()
{
    platform::Keychain::shared()->deleteGenericPassword(keychainService(), keychainAccount());
}

bool DiskUtilityService::authenticateWithTouchID()
{
    auto authenticator = platform::BiometricAuthenticator::shared();
    if (!authenticator->canEvaluatePolicy())
        return false;
    return authenticator->evaluatePolicy(adminTouchIDPromptTexts(storedAppLanguage()));
}

std::optional<QString> DiskUtilityService::promptPasswordOnMainThread()
{
    // A fresh look at the reader: a finger enrolled since the last check changes the text.
    const bool canEvaluate = platform::BiometricAuthenticator::shared()->canEvaluatePolicy();
    return platform::PasswordPrompt::shared()->askForPassword(adminPasswordAlertTexts(storedAppLanguage(), canEvaluate));
}

bool DiskUtilityService::executeSudoProcess(const QString& password, const QString& command)
{
    const auto request = platform::privilegedShellRequest(*platform::ToolTable::shared(), password, command);
    const auto result = platform::ProcessRunner::shared()->run(request);
    if (!result.started)
        return false;
    // Recorded before the status is judged, since formatExternalVolume searches this output after
    // a failed run. A process that did not start leaves the previous record.
    platform::PrivilegedCommandLog::shared()->replaceContents(result.standardOutput);
    return result.exitStatus == 0;
}

std::optional<QString> DiskUtilityService::cachedSessionPassword() const
{
    std::lock_guard lock(m_sessionPasswordMutex);
    return m_cachedSessionPassword;
}

void DiskUtilityService::rememberSessionPassword(const QString& password)
{
    std::lock_guard lock(m_sessionPasswordMutex);
    m_cachedSessionPassword = password;
}

// An empty cache equals no string, so a second rejection of the same password changes nothing.
void DiskUtilityService::forgetSessionPassword(const QString& rejected)
{
    std::lock_guard lock(m_sessionPasswordMutex);
    // Another call may have remembered a newer password that works meanwhile; only the one
    // that was just rejected goes.
    if (m_cachedSessionPassword == rejected)
        m_cachedSessionPassword.reset();
}
