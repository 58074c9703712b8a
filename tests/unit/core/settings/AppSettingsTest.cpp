#include "core/settings/AppSettings.h"
#include "core/settings/LanguageResolution.h"
#include "support/PlatformFixture.h"

#include <QVariantList>

namespace {

const QString kLanguage = QStringLiteral("bf.language");
const QString kMode = QStringLiteral("bf.notchMountPromptMode");
const QString kHud = QStringLiteral("bf.notchHUDEnabled");

// Builds an external volume for the prompt rule, with only the format, network flag and dirty bit
// open to the caller. Naming the flags in that order matters, since both are plain bools.
DiskVolume volumeOf(FileSystemFormat format, bool network = false, bool dirty = false)
{
    return DiskVolume({.id = QStringLiteral("v"), .name = QStringLiteral("V"), .fileSystem = format,
                       .totalBytes = 10, .isExternal = true, .isNetworkShare = network,
                       .mountState = VolumeMountState::mountedReadOnly, .hasDirtyBit = dirty});
}

} // namespace

class AppSettingsTest : public PlatformFixture {};

TEST_F(AppSettingsTest, FirstStartTakesDefaultsAndWritesNothing)
{
    auto& s = AppSettings::shared();
    EXPECT_EQ(s.language(), AppLanguage::english);
    EXPECT_EQ(s.distributionTrack(), DistributionTrack::direct);
    EXPECT_TRUE(s.autoMountNTFSReadWrite());
    EXPECT_TRUE(s.autoCleanGhostOnEject());
    EXPECT_FALSE(s.preventNetworkDSStores());
    EXPECT_TRUE(s.sleepGuardEnabled());
    EXPECT_FALSE(s.launchAtLogin());
    EXPECT_TRUE(s.showInternalDrives());
    EXPECT_EQ(s.notchMountPromptMode(), NotchMountPromptMode::crossPlatformAndNetwork);
    EXPECT_TRUE(s.trustedAutoMountVolumeKeys().isEmpty());
    EXPECT_FALSE(s.isShowingSettings());
    EXPECT_EQ(s.selectedSettingsTab(), 0);
    EXPECT_FALSE(s.isEngineDetailsExpanded());
    // Loading must leave the store untouched, so that a default never looks like a choice the user
    // made. The same goes for the login item, which must not be registered or removed at start.
    EXPECT_TRUE(defaults->writes().isEmpty());
    EXPECT_TRUE(loginItem->calls.isEmpty());
}

TEST_F(AppSettingsTest, LanguageFromStoredValueElseFirstSystemLanguage)
{
    // A stored value counts only if it is exactly a known text; otherwise the first system
    // language decides. Stored "de" with system "zh-TW" gives Chinese, and stored "ZH-HANT" with
    // system "en" gives English. Any Chinese variant selects zhHant, including zh-CN, but a
    // Chinese entry in second place is ignored.
    struct Case { QVariant stored; QStringList system; AppLanguage expected; };
    const Case cases[] = {
        {{}, {QStringLiteral("zh-Hant-TW")}, AppLanguage::zhHant},
        {{}, {QStringLiteral("zh-CN"), QStringLiteral("en")}, AppLanguage::zhHant},
        {{}, {QStringLiteral("ZH_tw")}, AppLanguage::zhHant},
        {{}, {QStringLiteral("en-US"), QStringLiteral("zh-TW")}, AppLanguage::english},
        {{}, {QStringLiteral("fr-FR")}, AppLanguage::english},
        {{}, {}, AppLanguage::english},
        {QStringLiteral("de"), {QStringLiteral("zh-TW")}, AppLanguage::zhHant},
        {QStringLiteral("en"), {QStringLiteral("zh-TW")}, AppLanguage::english},
        {QStringLiteral("zh-Hant"), {QStringLiteral("en")}, AppLanguage::zhHant},
        {QStringLiteral("ZH-HANT"), {QStringLiteral("en")}, AppLanguage::english},
        {true, {QStringLiteral("zh")}, AppLanguage::zhHant},
    };
    for (const auto& c : cases) {
        QVariantMap stored;
        // An invalid QVariant stands for a key that is absent, which is different from a key
        // holding an unusable value.
        if (c.stored.isValid())
            stored.insert(kLanguage, c.stored);
        installPlatform(stored, c.system);
        EXPECT_EQ(AppSettings::shared().language(), c.expected) << c.stored.toString().toStdString() << " "
                                                                 << c.system.join(',').toStdString();
        // storedAppLanguage resolves the language by a separate call, and both must agree or texts
        // could appear in two languages at once.
        EXPECT_EQ(storedAppLanguage(), c.expected);
        // For an absent key, value() returns an invalid QVariant, which equals the invalid one in
        // the case.
        EXPECT_EQ(defaults->values().value(kLanguage), c.stored) << "creation must not write the language";
    }
}

TEST_F(AppSettingsTest, WrongTypesAndForeignValuesFallBack)
{
    // Booleans are accepted only as real booleans. The text "false" and the number 0 leave their
    // settings at the default true, while a real false is taken. One entry that is not a string
    // discards the entire trusted list, so "uuid:1" is lost along with the 7.
    installPlatform({
        {QStringLiteral("bf.distributionTrack"), QStringLiteral("beta")},
        {QStringLiteral("bf.autoMountNTFSReadWrite"), QStringLiteral("false")},
        {QStringLiteral("bf.autoCleanGhostOnEject"), 0},
        {QStringLiteral("bf.sleepGuardEnabled"), false},
        {QStringLiteral("bf.launchAtLogin"), QStringLiteral("yes")},
        {QStringLiteral("bf.showInternalDrives"), false},
        {QStringLiteral("bf.trustedAutoMountKeys"), QVariantList{QStringLiteral("uuid:1"), 7}},
    });
    auto& s = AppSettings::shared();
    EXPECT_EQ(s.distributionTrack(), DistributionTrack::direct);
    EXPECT_TRUE(s.autoMountNTFSReadWrite());
    EXPECT_TRUE(s.autoCleanGhostOnEject());
    EXPECT_FALSE(s.sleepGuardEnabled());
    EXPECT_FALSE(s.launchAtLogin());
    EXPECT_FALSE(s.showInternalDrives());
    EXPECT_TRUE(s.trustedAutoMountVolumeKeys().isEmpty());

    // With strings only, the list is accepted, and the repeated "uuid:1" collapses because the
    // keys are held as a set.
    installPlatform({{QStringLiteral("bf.distributionTrack"), QStringLiteral("mas")},
                     {QStringLiteral("bf.trustedAutoMountKeys"),
                      QVariantList{QStringLiteral("uuid:1"), QStringLiteral("uuid:1"), QStringLiteral("vol:A|9")}}});
    EXPECT_EQ(AppSettings::shared().distributionTrack(), DistributionTrack::appStore);
    EXPECT_EQ(AppSettings::shared().trustedAutoMountVolumeKeys(),
              (QSet<QString>{QStringLiteral("uuid:1"), QStringLiteral("vol:A|9")}));
}

TEST_F(AppSettingsTest, PromptModeFallbacks)
{
    // The boolean is consulted only when no mode is stored, and only a real false turns prompts
    // off. Once a mode key exists it decides alone: "sometimes" is unknown and gives the default
    // mode, even though the boolean beside it says false.
    struct Case { QVariant mode; QVariant hud; NotchMountPromptMode expected; };
    const Case cases[] = {
        {{}, {}, NotchMountPromptMode::crossPlatformAndNetwork},
        {{}, false, NotchMountPromptMode::off},
        {{}, true, NotchMountPromptMode::crossPlatformAndNetwork},
        {{}, QStringLiteral("false"), NotchMountPromptMode::crossPlatformAndNetwork},
        {QStringLiteral("all_external"), false, NotchMountPromptMode::allExternal},
        {QStringLiteral("off"), true, NotchMountPromptMode::off},
        {QStringLiteral("sometimes"), false, NotchMountPromptMode::crossPlatformAndNetwork},
        {42, false, NotchMountPromptMode::crossPlatformAndNetwork},
    };
    for (const auto& c : cases) {
        QVariantMap stored;
        if (c.mode.isValid())
            stored.insert(kMode, c.mode);
        if (c.hud.isValid())
            stored.insert(kHud, c.hud);
        installPlatform(stored);
        EXPECT_EQ(AppSettings::shared().notchMountPromptMode(), c.expected)
            << c.mode.toString().toStdString() << " / " << c.hud.toString().toStdString();
    }
}

TEST_F(AppSettingsTest, EveryAssignmentWritesAlsoUnchangedValues)
{
    auto& s = AppSettings::shared();
    s.setSleepGuardEnabled(true);
    s.setSleepGuardEnabled(true);
    s.setNotchMountPromptMode(NotchMountPromptMode::off);
    s.setNotchMountPromptMode(NotchMountPromptMode::allExternal);
    s.setDistributionTrack(DistributionTrack::appStore);
    s.setIsShowingSettings(true); // not stored

    // The comparison includes order and repeats. Setting the mode produces two writes, first the
    // mode text and then the matching boolean, which is false for off and true for all_external.
    // Showing the settings sheet adds no entry.
    const QList<QPair<QString, QVariant>> expected{
        {QStringLiteral("bf.sleepGuardEnabled"), true},
        {QStringLiteral("bf.sleepGuardEnabled"), true},
        {kMode, QStringLiteral("off")},
        {kHud, false},
        {kMode, QStringLiteral("all_external")},
        {kHud, true},
        {QStringLiteral("bf.distributionTrack"), QStringLiteral("mas")},
    };
    EXPECT_EQ(defaults->writes(), expected);
    // The boolean getter follows the last mode assigned, all_external, so it reads true without a
    // setter of its own being called.
    EXPECT_TRUE(s.notchHUDEnabled());
}

TEST_F(AppSettingsTest, LanguageToggleAndTrustedKeysWriteEachTime)
{
    auto& s = AppSettings::shared();
    s.toggleLanguage();
    EXPECT_EQ(s.language(), AppLanguage::zhHant);
    // The text provider must follow the toggle as well, not only the language value.
    EXPECT_EQ(s.l10n().lang, AppLanguage::zhHant);
    s.toggleLanguage();
    EXPECT_EQ(s.language(), AppLanguage::english);

    // An empty key is ignored without a write. Remembering the same key twice leaves one entry in
    // the set but writes the list both times, so two toggles and two accepted keys give four
    // writes.
    s.rememberTrustedNTFSVolume(QString());
    s.rememberTrustedNTFSVolume(QStringLiteral("uuid:ABC"));
    s.rememberTrustedNTFSVolume(QStringLiteral("uuid:ABC"));
    EXPECT_EQ(s.trustedAutoMountVolumeKeys().size(), 1);

    QStringList keys;
    for (const auto& w : defaults->writes())
        keys.append(w.first);
    EXPECT_EQ(keys, (QStringList{kLanguage, kLanguage, QStringLiteral("bf.trustedAutoMountKeys"),
                                 QStringLiteral("bf.trustedAutoMountKeys")}));
    EXPECT_EQ(defaults->values().value(QStringLiteral("bf.trustedAutoMountKeys")),
              QVariant(QVariantList{QStringLiteral("uuid:ABC")}));
}

TEST_F(AppSettingsTest, LoginItemAndSystemDefaultFollowAssignments)
{
    auto& s = AppSettings::shared();
    // Registration fails from here on, yet the calls are still recorded, so both attempts can be
    // checked below.
    loginItem->failing = true;
    s.setLaunchAtLogin(true);
    EXPECT_TRUE(s.launchAtLogin()); // a failed registration keeps the user's choice
    s.setLaunchAtLogin(false);
    EXPECT_EQ(loginItem->calls, (QList<bool>{true, false}));

    s.setPreventNetworkDSStores(true);
    s.setPreventNetworkDSStores(false);
    // The system default is written asynchronously. Without this wait the checks could run before
    // both writes have arrived; afterwards they must appear in the order assigned.
    AppSettings::waitForSystemDefaultWrites();
    EXPECT_EQ(networkStores->writes(), (QList<bool>{true, false}));
    EXPECT_EQ(networkStores->read(), false);
}

TEST_F(AppSettingsTest, SystemDefaultWinsOverStoredBoolean)
{
    // The last argument is the system's present value. A system false overrides the stored true,
    // and nullopt means the system has no value, so the stored one is used.
    installPlatform({{QStringLiteral("bf.preventNetworkDSStores"), true}}, {QStringLiteral("en")}, false);
    EXPECT_FALSE(AppSettings::shared().preventNetworkDSStores());
    installPlatform({{QStringLiteral("bf.preventNetworkDSStores"), true}}, {QStringLiteral("en")}, std::nullopt);
    EXPECT_TRUE(AppSettings::shared().preventNetworkDSStores());
}

TEST_F(AppSettingsTest, NotchPromptRule)
{
    // In the cross-platform mode an APFS volume is shown only when it is dirty, while network
    // shares and FAT32 are shown even when not. allExternal admits the plain APFS volume that the
    // first case refuses, and off wins even over a dirty NTFS volume.
    struct Case { NotchMountPromptMode mode; DiskVolume volume; bool shown; };
    const Case cases[] = {
        {NotchMountPromptMode::crossPlatformAndNetwork, volumeOf(FileSystemFormat::apfs), false},
        {NotchMountPromptMode::crossPlatformAndNetwork, volumeOf(FileSystemFormat::apfs, false, true), true},
        {NotchMountPromptMode::crossPlatformAndNetwork, volumeOf(FileSystemFormat::smb, true), true},
        {NotchMountPromptMode::crossPlatformAndNetwork, volumeOf(FileSystemFormat::fat32), true},
        {NotchMountPromptMode::crossPlatformAndNetwork, volumeOf(FileSystemFormat::other), false},
        {NotchMountPromptMode::allExternal, volumeOf(FileSystemFormat::apfs), true},
        {NotchMountPromptMode::off, volumeOf(FileSystemFormat::ntfs, false, true), false},
    };
    auto& s = AppSettings::shared();
    for (const auto& c : cases) {
        // All cases share one settings object, so the mode is set before each question and no case
        // depends on the one before it.
        s.setNotchMountPromptMode(c.mode);
        EXPECT_EQ(s.shouldShowNotchPromptOnMount(c.volume), c.shown)
            << rawValue(c.mode).toStdString() << " " << rawValue(c.volume.fileSystem).toStdString();
    }
}
