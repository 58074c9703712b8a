#pragma once

#include "MonitorFixture.h"

#include "menubar/notch/NotchHUDController.h"
#include "platform/ToolTable.h"
#include "platform/fake/FakeEngineEnvironment.h"
#include "platform/fake/FakeFullDiskAccessGate.h"
#include "platform/fake/FakeProcessInspector.h"
#include "platform/fake/InMemoryKeychain.h"
#include "platform/fake/InMemoryPrivilegedCommandLog.h"
#include "platform/fake/RecordingDeviceEjector.h"
#include "platform/fake/ScriptedBiometricAuthenticator.h"
#include "platform/fake/ScriptedModalAlert.h"
#include "platform/fake/ScriptedPasswordPrompt.h"
#include "services/diskutility/DiskUtilityService.h"
#include "services/permission/PermissionService.h"

#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QTemporaryDir>

#include <QCoroTask>

#include <mutex>

// A notch controller clock on which nothing ever comes due: cards are set as content but
// never put on screen, so a test reads what the monitor asked the panel to show.
class HeldScheduler final : public Scheduler {
public:
    std::shared_ptr<Pending> schedule(std::chrono::milliseconds, std::function<void()>) override
    {
        return std::make_shared<Never>();
    }

private:
    struct Never final : Pending {
        void cancel() override {}
    };
};

struct ShownToast {
    QString text;
    ToastKind kind;
};

// The disk monitor over the fake platform with every service underneath it faked at the
// platform level: tools under /tools, the administrator runner answering with a typed
// password, a permission gate, an NTFS engine that exists, the desktop's eject, the modal
// alert, and a notch panel that records what it was asked to show.
class ReadWriteEjectFixture : public MonitorFixture {
protected:
    void SetUp() override
    {
        MonitorFixture::SetUp();
        tools = std::make_shared<platform::ToolTable>(platform::ToolTable{
            .umount = QStringLiteral("/tools/umount"),
            .mount = QStringLiteral("/tools/mount"),
            .diskutil = QStringLiteral("/tools/diskutil"),
            .lsof = QStringLiteral("/tools/lsof"),
            .sudo = QStringLiteral("/tools/sudo"),
            .sh = QStringLiteral("/tools/sh"),
            .zsh = QStringLiteral("/tools/zsh"),
            .mkdir = QStringLiteral("/tools/mkdir"),
            .chown = QStringLiteral("/tools/chown"),
            .chmod = QStringLiteral("/tools/chmod"),
            .find = QStringLiteral("/tools/find"),
            .sleep = QStringLiteral("/tools/sleep"),
            .kill = QStringLiteral("/tools/kill"),
            .losetup = QStringLiteral("/tools/losetup"),
        });
        platform::ToolTable::install(tools);
        ejector = std::make_shared<platform::RecordingDeviceEjector>();
        platform::DeviceEjector::install(ejector);
        alert = std::make_shared<platform::ScriptedModalAlert>();
        platform::ModalAlert::install(alert);
        inspector = std::make_shared<platform::FakeProcessInspector>();
        platform::ProcessInspector::install(inspector);

        // The administrator runner: no saved password and no reader, so each command is
        // preceded by the password alert, which the user answers.
        platform::Keychain::install(std::make_shared<platform::InMemoryKeychain>());
        platform::BiometricAuthenticator::install(std::make_shared<platform::ScriptedBiometricAuthenticator>(false, false));
        passwordPrompt = std::make_shared<platform::ScriptedPasswordPrompt>();
        platform::PasswordPrompt::install(passwordPrompt);
        platform::PrivilegedCommandLog::install(std::make_shared<platform::InMemoryPrivilegedCommandLog>());
        DiskUtilityService::shared().clearCachedSessionPasswordForTesting();
        answerPasswordAlerts();

        engine = std::make_shared<platform::FakeEngineEnvironment>();
        engine->setExecutables({QStringLiteral("/usr/bin/ntfs-3g")});
        engine->setVolumesFolder(QStringLiteral("/media/alice"));
        platform::EngineEnvironment::install(engine);

        ASSERT_TRUE(home.isValid());
        permissionFiles = platform::ProtectedFileLocations::underHome(home.path(), home.path() + QStringLiteral("/system"));
        QDir().mkpath(QFileInfo(permissionFiles.files.first()).absolutePath());
        grantFullDiskAccess(true);

        NotchHUDController::resetSharedForTesting(std::make_shared<HeldScheduler>());
        QObject::connect(&NotchHUDController::shared(), &NotchHUDController::contentChanged, [this] {
            if (const auto& content = NotchHUDController::shared().content())
                hudContents.append(*content);
        });

        runner->setHandler([this](const platform::ProcessRequest& request) { return answer(request); });
    }

    void TearDown() override
    {
        NotchHUDController::resetSharedForTesting();
        PermissionService::resetSharedForTesting();
        DiskUtilityService::shared().clearCachedSessionPasswordForTesting();
        MonitorFixture::TearDown();
    }

    // A scan waits long for the fake volumes' answers: on a busy machine a short wait would
    // list a volume from the mount table alone, read-only, and the test would see that.
    DiskMonitorService& startMonitor() { return MonitorFixture::startMonitor(std::chrono::seconds(30)); }

    // ---- the commands ----------------------------------------------------------------

    // Every command succeeds unless a test made it fail; the open-files lister prints
    // `lsofOutput`. A command line is the program and its arguments joined by blanks; the
    // administrator runner's command is matched by the shell text it runs.
    platform::ProcessResult answer(const platform::ProcessRequest& request)
    {
        std::function<void(const platform::ProcessRequest&)> hook;
        {
            std::lock_guard lock(m_answerMutex);
            hook = onCommand;
        }
        if (hook)
            hook(request);
        std::lock_guard lock(m_answerMutex);
        if (request.program == tools->lsof)
            return platform::RecordingProcessRunner::exited(0, lsofOutput);
        const QString line = request.program == tools->sudo ? request.arguments.value(5)
                                                             : (QStringList{request.program} + request.arguments).join(QLatin1Char(' '));
        for (const auto& failing : failingCommands)
            if (line.startsWith(failing))
                return platform::RecordingProcessRunner::exited(1);
        for (const auto& hanging : hangingCommands)
            if (line.startsWith(hanging)) {
                platform::ProcessResult killed;
                killed.started = true;
                killed.timedOut = true;
                return killed;
            }
        return platform::RecordingProcessRunner::exited(0);
    }

    void failCommands(QStringList prefixes)
    {
        std::lock_guard lock(m_answerMutex);
        failingCommands = std::move(prefixes);
    }
    // Commands the runner ends at their time-out.
    void hangCommands(QStringList prefixes)
    {
        std::lock_guard lock(m_answerMutex);
        hangingCommands = std::move(prefixes);
    }
    void setLsofOutput(QByteArray output)
    {
        std::lock_guard lock(m_answerMutex);
        lsofOutput = std::move(output);
    }
    // Runs on the worker thread before each command is answered.
    void setOnCommand(std::function<void(const platform::ProcessRequest&)> hook)
    {
        std::lock_guard lock(m_answerMutex);
        onCommand = std::move(hook);
    }

    // What ran, one line per command; the administrator runner's shell text as "root: ...".
    QStringList ranCommands() const
    {
        QStringList lines;
        for (const auto& r : runner->requests())
            lines.append(r.program == tools->sudo ? QStringLiteral("root: ") + r.arguments.value(5)
                                                   : (QStringList{r.program} + r.arguments).join(QLatin1Char(' ')));
        return lines;
    }

    void answerPasswordAlerts()
    {
        passwordPrompt->setReplies(QList<std::optional<QString>>(50, QStringLiteral("secret")));
    }

    // ---- permission ------------------------------------------------------------------

    // The probe opens the first protected file: a socket in its place cannot be opened, even
    // by root, which reads as access missing.
    void grantFullDiskAccess(bool granted)
    {
        PermissionService::resetSharedForTesting();
        gate = std::make_shared<platform::FakeFullDiskAccessGate>(permissionFiles);
        platform::FullDiskAccessGate::install(gate);
        permissionGuard.close();
        QFile::remove(permissionFiles.files.first());
        if (granted) {
            QFile file(permissionFiles.files.first());
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        } else {
            ASSERT_TRUE(permissionGuard.listen(permissionFiles.files.first()));
        }
    }

    // ---- what the user saw -------------------------------------------------------------

    // Records each toast once it is on the line (it appears on the next turn of the loop).
    void recordToasts(DiskMonitorService& m)
    {
        QObject::connect(&m, &DiskMonitorService::statusToastKindChanged, &m, [this, &m] {
            if (m.statusToast())
                toasts.append({*m.statusToast(), m.statusToastKind()});
        });
    }

    QStringList toastTexts() const
    {
        QStringList texts;
        for (const auto& toast : toasts)
            texts.append(toast.text);
        return texts;
    }

    template <typename Case>
    QList<Case> shown() const
    {
        QList<Case> cards;
        for (const auto& content : hudContents)
            if (const auto* card = content.as<Case>())
                cards.append(*card);
        return cards;
    }

    // Waits for the task and lets queued toasts reach the line.
    template <typename T>
    static void finish(QCoro::Task<T>&& task)
    {
        QCoro::waitFor(std::move(task));
        settle();
    }

    // The listed record at the path, as a surface would hand it to an operation.
    DiskVolume recordAt(const QString& path) const
    {
        for (const auto& volume : monitor->volumes())
            if (volume.mountPoint == path)
                return volume;
        ADD_FAILURE() << "nothing listed at " << path.toStdString();
        return DiskVolume({.id = QStringLiteral("missing")});
    }

    std::optional<DiskVolume> listed(const QString& id) const
    {
        for (const auto& volume : monitor->volumes())
            if (volume.id() == id)
                return volume;
        return std::nullopt;
    }

    std::shared_ptr<platform::ToolTable> tools;
    std::shared_ptr<platform::RecordingDeviceEjector> ejector;
    std::shared_ptr<platform::ScriptedModalAlert> alert;
    std::shared_ptr<platform::FakeProcessInspector> inspector;
    std::shared_ptr<platform::ScriptedPasswordPrompt> passwordPrompt;
    std::shared_ptr<platform::FakeEngineEnvironment> engine;
    std::shared_ptr<platform::FakeFullDiskAccessGate> gate;
    QTemporaryDir home;
    platform::ProtectedFileLocations permissionFiles;
    QLocalServer permissionGuard;
    QList<NotchHUDContent> hudContents;
    QList<ShownToast> toasts;

private:
    mutable std::mutex m_answerMutex;
    QStringList failingCommands;
    QStringList hangingCommands;
    QByteArray lsofOutput;
    std::function<void(const platform::ProcessRequest&)> onCommand;
};
