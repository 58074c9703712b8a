/*
 * Checks the language of the password alert and of the fingerprint request, and which explanation
 * the alert gives. Each case combines a stored language, a system language and the presence of a
 * reader, then makes one privileged call that ends in a cancelled alert. The recorded dialogs are
 * compared with texts written out here. A stored language the program knows wins; otherwise the
 * system language decides.
 */
#include "AdminRunnerFixture.h"

#include "core/settings/SettingsKeys.h"

namespace {

const QString kEnglishMessage = QStringLiteral("Brindleaf Requires Administrator Access");
const QString kChineseMessage = QStringLiteral("Brindleaf 需要管理員權限以掛載可讀寫 NTFS");
const QString kEnglishWithFinger = QStringLiteral("Enter your Mac login password once; future mounts will support Touch ID:");
const QString kChineseWithFinger = QStringLiteral("首次授權請輸入您的 Mac 登入密碼；驗證成功後，未來將支援 Touch ID 指紋快速授權：");
const QString kEnglishWithoutFinger = QStringLiteral("Please enter your Mac login password to enable full NTFS Read/Write:");
const QString kChineseWithoutFinger = QStringLiteral("請輸入您的 Mac 開機登入密碼以啟用外接硬碟完整讀寫：");
const QString kEnglishReason = QStringLiteral("Authenticate with Touch ID to enable NTFS Read/Write in Brindleaf");
const QString kChineseReason = QStringLiteral("驗證 Touch ID 以授權 Brindleaf 啟用外接硬碟 NTFS 讀寫");

struct TextCase {
    const char* name;
    QVariant storedLanguage; // "bf.language"; invalid = absent
    QString systemLanguage;
    bool fingerprintAvailable;
    // The expected outcome, not an input. One flag is enough because Traditional and mainland
    // system languages both lead to the same Chinese texts.
    bool chinese;
};

// GoogleTest finds this overload through the type's namespace and uses it in failure messages;
// without it the struct would be printed as raw bytes.
void PrintTo(const TextCase& c, std::ostream* os)
{
    *os << c.name;
}

class AdminAlertTexts : public AdminRunnerFixture, public ::testing::WithParamInterface<TextCase> {};

// The last two rows cover the fallback. A stored "fr" is no known language, so "ZH-tw" decides,
// whatever its letter case, and the texts are Chinese; a stored number 1 is passed over in the
// same way and "en-US" gives English.
const TextCase kTextCases[] = {
    {"nothing stored on an English system", {}, QStringLiteral("en-US"), false, false},
    {"nothing stored on an English system with a reader", {}, QStringLiteral("en-GB"), true, false},
    {"nothing stored on a Taiwanese system", {}, QStringLiteral("zh-Hant-TW"), true, true},
    {"nothing stored on a mainland system", {}, QStringLiteral("zh-Hans-CN"), false, true},
    {"English stored on a Chinese system", QStringLiteral("en"), QStringLiteral("zh-TW"), true, false},
    {"Traditional Chinese stored on an English system", QStringLiteral("zh-Hant"), QStringLiteral("en-US"), false, true},
    {"an unknown stored value follows the system", QStringLiteral("fr"), QStringLiteral("ZH-tw"), false, true},
    {"a stored value of the wrong type follows the system", 1, QStringLiteral("en-US"), true, false},
};

// GoogleTest accepts only letters, digits and underscores here and needs unique names, so two
// sentences must differ in more than their punctuation.
std::string textCaseName(const ::testing::TestParamInfo<TextCase>& testCase)
{
    return caseNameFromSentence(testCase.param.name);
}

} // namespace

TEST_P(AdminAlertTexts, FollowTheLanguageAndTheReader)
{
    const TextCase& c = GetParam();
    QVariantMap stored;
    // Leaving the key out is what "absent" means; inserting an invalid value would be a different
    // case.
    if (c.storedLanguage.isValid())
        stored.insert(QLatin1String(SettingsKeys::language), c.storedLanguage);
    installPlatform(stored, {c.systemLanguage});
    // A saved password and a finger that does not match: both the fingerprint request and
    // the alert come up in one call.
    installFingerprint(c.fingerprintAvailable, false);
    // The single empty reply cancels the alert, which is why the call below returns false.
    resetRecorders(QByteArray("saved"), {std::nullopt});

    EXPECT_FALSE(DiskUtilityService::shared().runWithAdminPrivileges(QStringLiteral("true")));

    // Fatal, because first() on an empty list is undefined.
    ASSERT_EQ(prompt->shown().size(), 1);
    const auto alert = prompt->shown().first();
    EXPECT_EQ(alert.messageText, c.chinese ? kChineseMessage : kEnglishMessage);
    if (c.fingerprintAvailable)
        EXPECT_EQ(alert.informativeText, c.chinese ? kChineseWithFinger : kEnglishWithFinger);
    else
        EXPECT_EQ(alert.informativeText, c.chinese ? kChineseWithoutFinger : kEnglishWithoutFinger);
    EXPECT_EQ(alert.okTitle, c.chinese ? QStringLiteral("確定") : QStringLiteral("OK"));
    EXPECT_EQ(alert.cancelTitle, c.chinese ? QStringLiteral("取消") : QStringLiteral("Cancel"));
    EXPECT_EQ(alert.placeholder, c.chinese ? QStringLiteral("Mac 登入密碼") : QStringLiteral("Password"));

    if (c.fingerprintAvailable) {
        ASSERT_EQ(fingerprint->requests().size(), 1);
        EXPECT_EQ(fingerprint->requests().first().reason, c.chinese ? kChineseReason : kEnglishReason);
        EXPECT_EQ(fingerprint->requests().first().cancelTitle, alert.cancelTitle);
    } else {
        // A password is saved in this case too, but without a reader no finger may be asked for.
        EXPECT_TRUE(fingerprint->requests().isEmpty());
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, AdminAlertTexts, ::testing::ValuesIn(kTextCases), textCaseName);
