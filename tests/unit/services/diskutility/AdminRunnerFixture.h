#pragma once

#include "platform/fake/InMemoryKeychain.h"
#include "platform/fake/InMemoryPrivilegedCommandLog.h"
#include "platform/fake/RecordingProcessRunner.h"
#include "platform/fake/ScriptedBiometricAuthenticator.h"
#include "platform/fake/ScriptedPasswordPrompt.h"
#include "platform/ToolTable.h"
#include "services/diskutility/DiskUtilityService.h"
#include "support/PlatformFixture.h"

#include <cctype>
#include <string>

// The administrator runner over fakes: a sudo that accepts exactly `loginPassword` on its
// first input line and then "runs" the command (exit status and output chosen by the test),
// a keychain, a fingerprint reader and an alert that answer as scripted.
class AdminRunnerFixture : public PlatformFixture {
protected:
    void SetUp() override
    {
        PlatformFixture::SetUp();
        tools = std::make_shared<platform::ToolTable>();
        tools->sudo = QStringLiteral("/test/bin/sudo");
        tools->sh = QStringLiteral("/test/bin/sh");
        platform::ToolTable::install(tools);
        log = std::make_shared<platform::InMemoryPrivilegedCommandLog>();
        platform::PrivilegedCommandLog::install(log);
        resetRecorders();
        installFingerprint(false, false);
        DiskUtilityService::shared().clearCachedSessionPasswordForTesting();
    }

    void TearDown() override
    {
        DiskUtilityService::shared().clearCachedSessionPasswordForTesting();
        PlatformFixture::TearDown();
    }

    // Fresh process runner, keychain (holding `saved` when given) and alert (answering
    // `replies`); the cached password of the service stays as it is.
    void resetRecorders(std::optional<QByteArray> saved = std::nullopt, QList<std::optional<QString>> replies = {})
    {
        runner = std::make_shared<platform::RecordingProcessRunner>(
            [this](const platform::ProcessRequest& request) { return fakeSudo(request); });
        platform::ProcessRunner::install(runner);
        keychain = std::make_shared<platform::InMemoryKeychain>();
        if (saved)
            keychain->setItem(QLatin1String(DiskUtilityService::adminKeychainService),
                              QLatin1String(DiskUtilityService::adminKeychainAccount), *saved);
        platform::Keychain::install(keychain);
        prompt = std::make_shared<platform::ScriptedPasswordPrompt>(std::move(replies));
        platform::PasswordPrompt::install(prompt);
    }

    void installFingerprint(bool available, bool matches)
    {
        fingerprint = std::make_shared<platform::ScriptedBiometricAuthenticator>(available, matches);
        platform::BiometricAuthenticator::install(fingerprint);
    }

    // Makes the service remember `password` the way the program does: a call in which the
    // user typed it and sudo accepted it.
    void rememberPassword(const QString& password)
    {
        const QString login = loginPassword;
        loginPassword = password;
        resetRecorders({}, {password});
        ASSERT_TRUE(DiskUtilityService::shared().runWithAdminPrivileges(QStringLiteral("true")));
        loginPassword = login;
    }

    // The password lines sudo was given, in order.
    QStringList passwordsTried() const
    {
        QStringList tried;
        for (const auto& request : runner->requests()) {
            QByteArray line = request.standardInput.value_or(QByteArray());
            if (line.endsWith('\n'))
                line.chop(1);
            tried.append(QString::fromUtf8(line));
        }
        return tried;
    }

    std::optional<QByteArray> savedItem() const
    {
        return keychain->item(QLatin1String(DiskUtilityService::adminKeychainService),
                              QLatin1String(DiskUtilityService::adminKeychainAccount));
    }

    // Which password the service tries first on its own, found with a call that has no
    // saved item and an alert that is cancelled; undoes nothing else.
    std::optional<QString> rememberedPassword()
    {
        resetRecorders();
        DiskUtilityService::shared().runWithAdminPrivileges(QStringLiteral("true"));
        const QStringList tried = passwordsTried();
        if (tried.isEmpty())
            return std::nullopt;
        return tried.first();
    }

    platform::ProcessResult fakeSudo(const platform::ProcessRequest& request)
    {
        if (request.standardInput == loginPassword.toUtf8() + '\n')
            return platform::RecordingProcessRunner::exited(commandExitStatus, commandOutput);
        return platform::RecordingProcessRunner::exited(1, "Sorry, try again.\nsudo: no password was provided\n");
    }

    QString loginPassword = QStringLiteral("right");
    int commandExitStatus = 0;
    QByteArray commandOutput = "done\n";

    std::shared_ptr<platform::ToolTable> tools;
    std::shared_ptr<platform::RecordingProcessRunner> runner;
    std::shared_ptr<platform::InMemoryKeychain> keychain;
    std::shared_ptr<platform::ScriptedBiometricAuthenticator> fingerprint;
    std::shared_ptr<platform::ScriptedPasswordPrompt> prompt;
    std::shared_ptr<platform::InMemoryPrivilegedCommandLog> log;
};

// A readable test name from a case's sentence.
inline std::string caseNameFromSentence(const char* sentence)
{
    std::string name;
    for (const char* c = sentence; *c; ++c)
        name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
    return name;
}
