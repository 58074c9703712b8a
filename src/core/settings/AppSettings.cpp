/*
 * Loads the settings from the user defaults into members once, at construction, and afterwards
 * answers reads from those members. A setter for a stored value updates the member, writes the
 * defaults and then emits its signal, so a directly connected slot finds the new value in both
 * places. Two settings also reach beyond the defaults: launch at login is passed to the platform
 * at once, while the network-store choice is written on a single background thread. The state of
 * the settings window lives in members only.
 */
#include "core/settings/AppSettings.h"

#include "core/settings/LanguageResolution.h"
#include "core/settings/SettingsKeys.h"
#include "platform/LoginItem.h"
#include "platform/NetworkStoresDefault.h"
#include "platform/PreferredLanguages.h"
#include "platform/UserDefaults.h"

#include <QThreadPool>
#include <QVariantList>

namespace {

// Returns the pointer by reference, so that resetSharedForTesting() empties the same slot that
// shared() fills.
std::unique_ptr<AppSettings>& sharedSlot()
{
    static std::unique_ptr<AppSettings> instance;
    return instance;
}

QString key(const char* k)
{
    return QLatin1String(k);
}

QVariant stored(const char* k)
{
    return platform::UserDefaults::shared()->object(key(k));
}

void write(const char* k, const QVariant& value)
{
    platform::UserDefaults::shared()->setObject(key(k), value);
}

bool storedBool(const char* k, bool fallback)
{
    const auto value = stored(k);
    // The type check is strict: a stored number 1 or text "true" is not converted but gives the
    // fallback.
    return value.typeId() == QMetaType::Bool ? value.toBool() : fallback;
}

// One thread, so the system-default writes run one at a time in the order of the changes.
QThreadPool& systemDefaultsQueue()
{
    // The pool is created on first use and never deleted, so nothing waits for it at exit. Writes
    // that must finish need waitForSystemDefaultWrites() first.
    static QThreadPool* pool = [] {
        auto* p = new QThreadPool;
        p->setMaxThreadCount(1);
        p->setThreadPriority(QThread::LowPriority);
        return p;
    }();
    return *pool;
}

// The on/off key counts only when no mode is stored: with no mode and notchHUDEnabled false the
// result is off. A stored mode that cannot be parsed gives crossPlatformAndNetwork, even if
// notchHUDEnabled is false.
NotchMountPromptMode storedPromptMode()
{
    const auto mode = stored(SettingsKeys::notchMountPromptMode);
    if (mode.isValid()) {
        if (mode.typeId() == QMetaType::QString)
            if (auto parsed = notchMountPromptModeFromRawValue(mode.toString()))
                return *parsed;
        return NotchMountPromptMode::crossPlatformAndNetwork;
    }
    const auto enabled = stored(SettingsKeys::notchHUDEnabled);
    if (enabled.typeId() == QMetaType::Bool && !enabled.toBool())
        return NotchMountPromptMode::off;
    return NotchMountPromptMode::crossPlatformAndNetwork;
}

// All or nothing: one element that is not a string discards the whole list, so ["a", 5] gives an
// empty set, not {"a"}.
QSet<QString> storedTrustedKeys()
{
    const auto value = stored(SettingsKeys::trustedAutoMountKeys);
    if (value.typeId() != QMetaType::QVariantList && value.typeId() != QMetaType::QStringList)
        return {};
    QSet<QString> keys;
    for (const auto& element : value.toList()) {
        if (element.typeId() != QMetaType::QString)
            return {};
        keys.insert(element.toString());
    }
    return keys;
}

} // namespace

AppSettings& AppSettings::shared()
{
    auto& instance = sharedSlot();
    // The constructor is private, so std::make_unique could not call it.
    if (!instance)
        instance.reset(new AppSettings);
    return *instance;
}

void AppSettings::resetSharedForTesting()
{
    // Queued writes look up the platform object only when they run, so they must finish before a
    // test swaps it.
    waitForSystemDefaultWrites();
    sharedSlot().reset();
}

void AppSettings::waitForSystemDefaultWrites()
{
    systemDefaultsQueue().waitForDone();
}

// Members are filled directly and not through the setters, so loading emits no signal and does not
// touch the login item. A network-store value read from the system takes precedence over the
// stored one.
AppSettings::AppSettings()
    : m_language(resolveAppLanguage(stored(SettingsKeys::language),
                                    platform::PreferredLanguages::shared()->preferredLanguages()))
    , m_distributionTrack(
          distributionTrackFromRawValue(stored(SettingsKeys::distributionTrack).typeId() == QMetaType::QString
                                            ? stored(SettingsKeys::distributionTrack).toString()
                                            : QString())
              .value_or(DistributionTrack::direct))
    , m_autoMountNTFSReadWrite(storedBool(SettingsKeys::autoMountNTFSReadWrite, true))
    , m_autoCleanGhostOnEject(storedBool(SettingsKeys::autoCleanGhostOnEject, true))
    , m_preventNetworkDSStores(
          readSystemPreventNetworkDSStores().value_or(storedBool(SettingsKeys::preventNetworkDSStores, false)))
    , m_sleepGuardEnabled(storedBool(SettingsKeys::sleepGuardEnabled, true))
    , m_launchAtLogin(storedBool(SettingsKeys::launchAtLogin, false))
    , m_showInternalDrives(storedBool(SettingsKeys::showInternalDrives, true))
    , m_notchMountPromptMode(storedPromptMode())
    , m_trustedAutoMountVolumeKeys(storedTrustedKeys())
{
}

void AppSettings::setLanguage(AppLanguage language)
{
    m_language = language;
    write(SettingsKeys::language, rawValue(language));
    Q_EMIT languageChanged();
}

void AppSettings::setDistributionTrack(DistributionTrack track)
{
    m_distributionTrack = track;
    write(SettingsKeys::distributionTrack, rawValue(track));
    Q_EMIT distributionTrackChanged();
}

void AppSettings::setAutoMountNTFSReadWrite(bool enabled)
{
    m_autoMountNTFSReadWrite = enabled;
    write(SettingsKeys::autoMountNTFSReadWrite, enabled);
    Q_EMIT autoMountNTFSReadWriteChanged();
}

void AppSettings::setAutoCleanGhostOnEject(bool enabled)
{
    m_autoCleanGhostOnEject = enabled;
    write(SettingsKeys::autoCleanGhostOnEject, enabled);
    Q_EMIT autoCleanGhostOnEjectChanged();
}

void AppSettings::setPreventNetworkDSStores(bool enabled)
{
    m_preventNetworkDSStores = enabled;
    write(SettingsKeys::preventNetworkDSStores, enabled);
    applyPreventNetworkDSStores(enabled);
    Q_EMIT preventNetworkDSStoresChanged();
}

void AppSettings::setSleepGuardEnabled(bool enabled)
{
    m_sleepGuardEnabled = enabled;
    write(SettingsKeys::sleepGuardEnabled, enabled);
    Q_EMIT sleepGuardEnabledChanged();
}

void AppSettings::setLaunchAtLogin(bool enabled)
{
    m_launchAtLogin = enabled;
    write(SettingsKeys::launchAtLogin, enabled);
    platform::LoginItem::shared()->setRegistered(enabled); // best effort: a failure keeps the choice
    Q_EMIT launchAtLoginChanged();
}

void AppSettings::setShowInternalDrives(bool enabled)
{
    m_showInternalDrives = enabled;
    write(SettingsKeys::showInternalDrives, enabled);
    Q_EMIT showInternalDrivesChanged();
}

void AppSettings::setNotchMountPromptMode(NotchMountPromptMode mode)
{
    m_notchMountPromptMode = mode;
    write(SettingsKeys::notchMountPromptMode, rawValue(mode));
    // The on/off key is derived from the mode and written with it, so the two stored values agree.
    write(SettingsKeys::notchHUDEnabled, mode != NotchMountPromptMode::off);
    Q_EMIT notchMountPromptModeChanged();
}

void AppSettings::setTrustedAutoMountVolumeKeys(const QSet<QString>& keys)
{
    m_trustedAutoMountVolumeKeys = keys;
    // storedTrustedKeys() expects a list of strings, so the set is unpacked into one. Its order
    // follows the hash and carries no meaning.
    QVariantList array;
    for (const auto& k : keys)
        array.append(k);
    write(SettingsKeys::trustedAutoMountKeys, array);
    Q_EMIT trustedAutoMountVolumeKeysChanged();
}

void AppSettings::setIsShowingSettings(bool showing)
{
    m_isShowingSettings = showing;
    Q_EMIT isShowingSettingsChanged();
}

void AppSettings::setSelectedSettingsTab(int tab)
{
    m_selectedSettingsTab = tab;
    Q_EMIT selectedSettingsTabChanged();
}

void AppSettings::setIsEngineDetailsExpanded(bool expanded)
{
    m_isEngineDetailsExpanded = expanded;
    Q_EMIT isEngineDetailsExpandedChanged();
}

bool AppSettings::shouldShowNotchPromptOnMount(const DiskVolume& volume) const
{
    switch (m_notchMountPromptMode) {
    case NotchMountPromptMode::allExternal:
        return true;
    case NotchMountPromptMode::off:
        return false;
    case NotchMountPromptMode::crossPlatformAndNetwork:
        break;
    }
    // Only crossPlatformAndNetwork gets this far. A network share prompts whatever its file
    // system; a local volume in a format not listed below prompts only when its dirty bit is set.
    if (volume.isNetworkShare)
        return true;
    switch (volume.fileSystem) {
    case FileSystemFormat::ntfs:
    case FileSystemFormat::exfat:
    case FileSystemFormat::fat32:
        return true;
    default:
        return volume.hasDirtyBit;
    }
}

void AppSettings::rememberTrustedNTFSVolume(const QString& trustedKey)
{
    if (trustedKey.isEmpty())
        return;
    // Changes a copy and hands it to the setter, which stores and announces it. A key that is
    // already present is therefore written and announced again.
    auto keys = m_trustedAutoMountVolumeKeys;
    keys.insert(trustedKey);
    setTrustedAutoMountVolumeKeys(keys);
}

void AppSettings::toggleLanguage()
{
    setLanguage(m_language == AppLanguage::zhHant ? AppLanguage::english : AppLanguage::zhHant);
}

std::optional<bool> AppSettings::readSystemPreventNetworkDSStores()
{
    return platform::NetworkStoresDefault::shared()->read();
}

// The value is captured by copy and the single thread keeps the order, so switching on and then
// off leaves the system with off.
void AppSettings::applyPreventNetworkDSStores(bool enabled)
{
    systemDefaultsQueue().start([enabled] { platform::NetworkStoresDefault::shared()->write(enabled); });
}
