/*
 * Checks how NTFS driver failures become errors with a code and a message. A mount failure is
 * sorted by the text of its log, a missing engine has a fixed code, and a failed read-only switch
 * passes its exit status through. Messages come in the chosen language.
 */
#include "support/QStringPrinting.h"
#include "services/ntfs/NTFSDriverErrors.h"

#include <gtest/gtest.h>

TEST(NTFSDriverErrors, MountFailureTellsMissingPermissionFromEverythingElse)
{
    struct Case {
        const char* log;
        AppLanguage language;
        int code;
        const char* message;
    };
    const char* fda = "Please enable Brindleaf in System Settings > Privacy & Security > Full Disk Access and restart Brindleaf.";
    const char* fdaZh = "請於「系統設定 ➔ 隱私權與安全性 ➔ 完全取用磁碟」確認已開啟 Brindleaf 並重開本程式。";
    // The exact phrase "Operation not permitted" anywhere in the log gives 403. Everything else,
    // an empty log included, gives 1 and the password message.
    const Case cases[] = {
        {"mkdir: cannot create directory '/media/u/X': Operation not permitted\n", AppLanguage::english, 403, fda},
        {"Operation not permitted", AppLanguage::zhHant, 403, fdaZh},
        {"operation not permitted", AppLanguage::english, 1, "Please verify your Mac login password."}, // case matters
        {"Sorry, try again.\nsudo: 1 incorrect password attempt\n", AppLanguage::english, 1,
         "Please verify your Mac login password."},
        {"", AppLanguage::zhHant, 1, "請確認輸入的 Mac 登入密碼正確。"},
    };
    for (const auto& c : cases) {
        const auto error = ntfsMountFailedError(QString::fromUtf8(c.log), c.language);
        EXPECT_EQ(error.domain, QStringLiteral("Brindleaf.NTFSDriver"));
        EXPECT_EQ(error.code, c.code) << c.log;
        EXPECT_EQ(error.message, QString::fromUtf8(c.message)) << c.log;
        EXPECT_EQ(error.localizedDescription(), QString::fromUtf8(c.message));
    }
}

TEST(NTFSDriverErrors, EngineMissingAndReadOnlySwitch)
{
    EXPECT_EQ(ntfsEngineNotFoundError(AppLanguage::english),
              (ServiceError{QStringLiteral("Brindleaf.NTFSDriver"), 404, QStringLiteral("Built-in ntfs-3g read/write engine not found")}));
    EXPECT_EQ(ntfsEngineNotFoundError(AppLanguage::zhHant).message, QStringLiteral("找不到內建 ntfs-3g 讀寫核心"));

    const auto readOnly = ntfsReadOnlySwitchError(32);
    // There is no message here, so the description falls back to the domain followed by "error"
    // and the code.
    EXPECT_EQ(readOnly, (ServiceError{QStringLiteral("Brindleaf.NTFSDriver"), 32, std::nullopt}));
    EXPECT_EQ(readOnly.localizedDescription(), QStringLiteral("Brindleaf.NTFSDriver error 32"));
    // Negative values pass through unchanged too; -1 is the code for a command that could not
    // start.
    EXPECT_EQ(ntfsReadOnlySwitchError(-1).code, -1);
}
