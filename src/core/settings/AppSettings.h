/*
 * Holds the user's settings and the state of the settings window in one QObject, so that an
 * interface can bind to the properties and other code can call the getters. Language, distribution
 * track, prompt mode and trusted keys have no Q_PROPERTY and are reached through their C++
 * accessors. Setters emit their signal even for an unchanged value, so a slot that assigns the
 * same setting again without a check would recurse.
 */
#pragma once

#include "core/model/DiskVolume.h"
#include "core/model/NotchMountPromptMode.h"
#include "core/text/AppLanguage.h"
#include "core/text/DistributionTrack.h"
#include "core/text/L10n.h"

#include <QObject>
#include <QSet>
#include <QString>

#include <memory>

// The one settings object of the process, bound to the GUI thread. Every stored member is
// read from the user defaults at creation (nothing is written then) and written back under
// its "bf." key on every assignment, also when the value did not change.
class AppSettings final : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool autoMountNTFSReadWrite READ autoMountNTFSReadWrite WRITE setAutoMountNTFSReadWrite NOTIFY autoMountNTFSReadWriteChanged)
    Q_PROPERTY(bool autoCleanGhostOnEject READ autoCleanGhostOnEject WRITE setAutoCleanGhostOnEject NOTIFY autoCleanGhostOnEjectChanged)
    Q_PROPERTY(bool preventNetworkDSStores READ preventNetworkDSStores WRITE setPreventNetworkDSStores NOTIFY preventNetworkDSStoresChanged)
    Q_PROPERTY(bool sleepGuardEnabled READ sleepGuardEnabled WRITE setSleepGuardEnabled NOTIFY sleepGuardEnabledChanged)
    Q_PROPERTY(bool launchAtLogin READ launchAtLogin WRITE setLaunchAtLogin NOTIFY launchAtLoginChanged)
    Q_PROPERTY(bool showInternalDrives READ showInternalDrives WRITE setShowInternalDrives NOTIFY showInternalDrivesChanged)
    Q_PROPERTY(bool isShowingSettings READ isShowingSettings WRITE setIsShowingSettings NOTIFY isShowingSettingsChanged)
    Q_PROPERTY(int selectedSettingsTab READ selectedSettingsTab WRITE setSelectedSettingsTab NOTIFY selectedSettingsTabChanged)
    Q_PROPERTY(bool isEngineDetailsExpanded READ isEngineDetailsExpanded WRITE setIsEngineDetailsExpanded NOTIFY isEngineDetailsExpandedChanged)

public:
    // Creates the object on the first call. References obtained earlier dangle after
    // resetSharedForTesting().
    static AppSettings& shared();
    // Drops the shared instance so the next shared() reads the user defaults afresh.
    // Only for tests, which swap the platform underneath between cases.
    static void resetSharedForTesting();

    AppLanguage language() const { return m_language; }
    void setLanguage(AppLanguage language);
    DistributionTrack distributionTrack() const { return m_distributionTrack; }
    void setDistributionTrack(DistributionTrack track);
    bool autoMountNTFSReadWrite() const { return m_autoMountNTFSReadWrite; }
    void setAutoMountNTFSReadWrite(bool enabled);
    bool autoCleanGhostOnEject() const { return m_autoCleanGhostOnEject; }
    void setAutoCleanGhostOnEject(bool enabled);
    // Gives the value loaded at creation or set since; a later change of the system default from
    // outside is not picked up.
    bool preventNetworkDSStores() const { return m_preventNetworkDSStores; }
    void setPreventNetworkDSStores(bool enabled);
    bool sleepGuardEnabled() const { return m_sleepGuardEnabled; }
    void setSleepGuardEnabled(bool enabled);
    // A remembered choice, not the real registration state, which the constructor does not query.
    bool launchAtLogin() const { return m_launchAtLogin; }
    void setLaunchAtLogin(bool enabled);
    bool showInternalDrives() const { return m_showInternalDrives; }
    void setShowInternalDrives(bool enabled);
    NotchMountPromptMode notchMountPromptMode() const { return m_notchMountPromptMode; }
    void setNotchMountPromptMode(NotchMountPromptMode mode);
    // Returned by reference, so a later change shows through it. Copy the set before looping if
    // the loop may add keys.
    const QSet<QString>& trustedAutoMountVolumeKeys() const { return m_trustedAutoMountVolumeKeys; }
    void setTrustedAutoMountVolumeKeys(const QSet<QString>& keys);

    // The next three values are not stored; a new instance starts with the settings hidden, tab 0
    // and the details collapsed.
    bool isShowingSettings() const { return m_isShowingSettings; }
    void setIsShowingSettings(bool showing);
    int selectedSettingsTab() const { return m_selectedSettingsTab; }
    void setSelectedSettingsTab(int tab);
    bool isEngineDetailsExpanded() const { return m_isEngineDetailsExpanded; }
    void setIsEngineDetailsExpanded(bool expanded);

    // The catalogue carries its own copy of the language, so one fetched before languageChanged()
    // keeps giving the former language. Fetch it again after the signal.
    L10n l10n() const { return L10n{m_language}; }
    // Has no signal of its own; watch notchMountPromptModeChanged() instead.
    bool notchHUDEnabled() const { return m_notchMountPromptMode != NotchMountPromptMode::off; }
    bool shouldShowNotchPromptOnMount(const DiskVolume& volume) const;
    // An empty key is ignored.
    void rememberTrustedNTFSVolume(const QString& key);
    void toggleLanguage();

    // Waits until the queued system-default writes have run (tests and orderly shutdown).
    static void waitForSystemDefaultWrites();

Q_SIGNALS:
    // The signals carry no value: a slot calls the getter, which already returns the new one.
    void languageChanged();
    void distributionTrackChanged();
    void autoMountNTFSReadWriteChanged();
    void autoCleanGhostOnEjectChanged();
    void preventNetworkDSStoresChanged();
    void sleepGuardEnabledChanged();
    void launchAtLoginChanged();
    void showInternalDrivesChanged();
    void notchMountPromptModeChanged();
    void trustedAutoMountVolumeKeysChanged();
    void isShowingSettingsChanged();
    void selectedSettingsTabChanged();
    void isEngineDetailsExpandedChanged();

private:
    AppSettings();
    void applyPreventNetworkDSStores(bool enabled);
    // An empty result makes the constructor use the stored choice instead.
    static std::optional<bool> readSystemPreventNetworkDSStores();

    // The members down to the trusted keys have no default here, so the constructor must set each
    // one. They are initialised in this order, whatever the order of its list.
    AppLanguage m_language;
    DistributionTrack m_distributionTrack;
    bool m_autoMountNTFSReadWrite;
    bool m_autoCleanGhostOnEject;
    bool m_preventNetworkDSStores;
    bool m_sleepGuardEnabled;
    bool m_launchAtLogin;
    bool m_showInternalDrives;
    NotchMountPromptMode m_notchMountPromptMode;
    QSet<QString> m_trustedAutoMountVolumeKeys;
    bool m_isShowingSettings = false;
    int m_selectedSettingsTab = 0;
    bool m_isEngineDetailsExpanded = false;
};
