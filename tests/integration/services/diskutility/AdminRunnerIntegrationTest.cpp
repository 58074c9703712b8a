#include "AdminRunnerChild.h"

#include "platform/linux/FilePrivilegedCommandLog.h"
#include "platform/ProcessRunner.h"
#include "support/LoopVolume.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

const QString kUserAdd = QStringLiteral("/usr/sbin/useradd");
const QString kUserDel = QStringLiteral("/usr/sbin/userdel");
const QString kChpasswd = QStringLiteral("/usr/sbin/chpasswd");
const QString kVisudo = QStringLiteral("/usr/sbin/visudo");
const QString kSetpriv = QStringLiteral("/usr/bin/setpriv");
const QString kEnv = QStringLiteral("/usr/bin/env");
const QString kSudo = QStringLiteral("/usr/bin/sudo");
const QString kId = QStringLiteral("/usr/bin/id");

std::optional<QString> unavailableReason()
{
    if (::geteuid() != 0)
        return QStringLiteral("needs root to create a throw-away user and a sudoers rule");
    for (const QString& tool : {kUserAdd, kUserDel, kChpasswd, kVisudo, kSetpriv, kEnv, kSudo, kId})
        if (!QFileInfo(tool).isExecutable())
            return tool + QStringLiteral(" is missing");
    if (!QFileInfo(QStringLiteral("/etc/sudoers.d")).isDir())
        return QStringLiteral("sudo reads no /etc/sudoers.d");
    return std::nullopt;
}

QString randomPassword()
{
    // Blanks, quotes and shell characters: the password must survive any of them.
    return QStringLiteral("bf %1 '\"$(x)").arg(QRandomGenerator::global()->generate64(), 16, 16, QLatin1Char('0'));
}

bool setLoginPassword(const QString& user, const QString& password)
{
    const auto result = platform::ProcessRunner::shared()->run(
        {.program = kChpasswd, .standardInput = (user + QLatin1Char(':') + password + QLatin1Char('\n')).toUtf8(),
         .timeout = 30s});
    return result.succeeded();
}

QByteArray fileContents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

struct ChildCall {
    bool result = false;
    int alerts = 0;
    int sudoRuns = 0;
    bool operator==(const ChildCall&) const = default;
};

void PrintTo(const ChildCall& call, std::ostream* os)
{
    *os << "{result " << call.result << ", alerts " << call.alerts << ", sudo runs " << call.sudoRuns << "}";
}

// A user that exists only for these tests, with a sudoers rule that asks for the password
// on every call (no remembered sudo ticket) and a folder layout the user may use. Everything
// is undone when the object goes away, also after a failed assertion.
class ThrowAwayAdmin {
public:
    static std::unique_ptr<ThrowAwayAdmin> create(QString* error)
    {
        auto admin = std::unique_ptr<ThrowAwayAdmin>(new ThrowAwayAdmin);
        if (!admin->setUp(error))
            return nullptr;
        return admin;
    }

    ~ThrowAwayAdmin()
    {
        if (!m_sudoersPath.isEmpty())
            QFile::remove(m_sudoersPath);
        if (m_userCreated)
            runTool(kUserDel, {m_name});
    }

    const QString& name() const { return m_name; }
    QString home() const { return m_root.filePath(QStringLiteral("home")); }
    // Root's own folder: what the privileged commands write for the test to read.
    QString out() const { return m_root.filePath(QStringLiteral("out")); }
    QString logPath() const { return home() + QStringLiteral("/brindleaf-osascript.log"); }
    QString runtimeDir() const { return home() + QStringLiteral("/runtime"); }
    uid_t uid() const { return m_uid; }

    // Runs this test program again as the user, in the role of the application: each
    // command through the runner in turn, the alert answered with `answers` in order.
    std::optional<QList<ChildCall>> runAsApplication(const QStringList& commands, const QStringList& answers,
                                                     QString* diagnostics)
    {
        const QByteArray commandsJson = QJsonDocument(QJsonArray::fromStringList(commands)).toJson(QJsonDocument::Compact);
        const auto result = platform::ProcessRunner::shared()->run({
            .program = kEnv,
            .arguments = {QStringLiteral("-i"),
                          QStringLiteral("HOME=") + home(),
                          // Qt would otherwise make a runtime folder for the user in /tmp.
                          QStringLiteral("XDG_RUNTIME_DIR=") + runtimeDir(),
                          QStringLiteral("PATH=/usr/sbin:/usr/bin:/sbin:/bin"),
                          QStringLiteral("QT_QPA_PLATFORM=offscreen"),
                          QLatin1String(admin_runner_child::kModeVariable) + QStringLiteral("=1"),
                          QLatin1String(admin_runner_child::kCommandsVariable) + QLatin1Char('=') + QString::fromUtf8(commandsJson),
                          QLatin1String(admin_runner_child::kLogVariable) + QLatin1Char('=') + logPath(),
                          kSetpriv, QStringLiteral("--reuid=") + QString::number(m_uid),
                          QStringLiteral("--regid=") + QString::number(m_gid), QStringLiteral("--init-groups"),
                          QStringLiteral("--"), m_program, QStringLiteral("--gtest_filter=AdminRunnerIntegration.*")},
            .standardInput = (answers.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8(),
            .timeout = 60s,
            .captureOutput = true,
        });
        *diagnostics = QStringLiteral("exit %1\nout: %2\nerr: %3")
                           .arg(result.exitStatus)
                           .arg(QString::fromUtf8(result.standardOutput), QString::fromUtf8(result.standardError));
        if (!result.succeeded())
            return std::nullopt;
        QList<ChildCall> calls;
        // The test framework prints its own lines too; the report is the marked one.
        QJsonObject report;
        for (const QByteArray& line : result.standardOutput.split('\n'))
            if (line.startsWith(admin_runner_child::kReportMarker))
                report = QJsonDocument::fromJson(line.mid(qstrlen(admin_runner_child::kReportMarker))).object();
        for (const auto& entry : report.value(QStringLiteral("calls")).toArray()) {
            const auto call = entry.toObject();
            calls.append({call.value(QStringLiteral("result")).toBool(), call.value(QStringLiteral("alerts")).toInt(),
                          call.value(QStringLiteral("sudoRuns")).toInt()});
        }
        return calls;
    }

private:
    ThrowAwayAdmin() = default;

    bool setUp(QString* error)
    {
        auto fail = [error](const QString& why) {
            *error = why;
            return false;
        };
        if (!m_root.isValid())
            return fail(QStringLiteral("no temporary folder"));
        // The user must reach the program copy and its home through the folder.
        ::chmod(QFile::encodeName(m_root.path()).constData(), 0755);
        m_name = QStringLiteral("bfadm%1").arg(::getpid());
        const auto added = runTool(kUserAdd, {QStringLiteral("--no-create-home"), QStringLiteral("--home-dir"), home(),
                                              QStringLiteral("--shell"), QStringLiteral("/usr/sbin/nologin"), m_name});
        if (added.exitStatus != 0)
            return fail(QStringLiteral("useradd: ") + added.output);
        m_userCreated = true;
        const auto uid = runTool(kId, {QStringLiteral("-u"), m_name});
        const auto gid = runTool(kId, {QStringLiteral("-g"), m_name});
        m_uid = uid.output.toUInt();
        m_gid = gid.output.toUInt();
        if (uid.exitStatus != 0 || gid.exitStatus != 0 || m_uid == 0)
            return fail(QStringLiteral("id: ") + uid.output + gid.output);

        if (!QDir().mkpath(runtimeDir()) || !QDir().mkpath(out()))
            return fail(QStringLiteral("cannot make the test folders"));
        for (const QString& folder : {home(), runtimeDir()}) {
            if (::chown(QFile::encodeName(folder).constData(), m_uid, m_gid) != 0)
                return fail(QStringLiteral("cannot hand the home folder to the user"));
            ::chmod(QFile::encodeName(folder).constData(), 0700);
        }

        // Our own program, copied where the user can run it whatever the build folder's rights.
        m_program = m_root.filePath(QStringLiteral("brindleaf-admin-child"));
        if (!QFile::copy(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath(), m_program))
            return fail(QStringLiteral("cannot copy the test program"));
        ::chmod(QFile::encodeName(m_program).constData(), 0755);

        const QString rule = QStringLiteral("Defaults:%1 timestamp_timeout=0, lecture=never\n%1 ALL=(root) ALL\n").arg(m_name);
        const QString draft = m_root.filePath(QStringLiteral("sudoers"));
        QFile draftFile(draft);
        if (!draftFile.open(QIODevice::WriteOnly) || draftFile.write(rule.toUtf8()) < 0)
            return fail(QStringLiteral("cannot write the sudoers rule"));
        draftFile.close();
        const auto checked = runTool(kVisudo, {QStringLiteral("-cf"), draft});
        if (checked.exitStatus != 0)
            return fail(QStringLiteral("visudo: ") + checked.output);
        // sudo skips names with a dot, so the rule's name has none.
        m_sudoersPath = QStringLiteral("/etc/sudoers.d/brindleaf-admin-test-%1").arg(::getpid());
        if (!QFile::copy(draft, m_sudoersPath)) {
            m_sudoersPath.clear();
            return fail(QStringLiteral("cannot install the sudoers rule"));
        }
        ::chmod(QFile::encodeName(m_sudoersPath).constData(), 0440);
        return true;
    }

    QTemporaryDir m_root{QDir::tempPath() + QStringLiteral("/brindleaf-admin-XXXXXX")};
    QString m_name;
    QString m_program;
    QString m_sudoersPath;
    bool m_userCreated = false;
    uid_t m_uid = 0;
    gid_t m_gid = 0;
};

// Writes every process's command line and environment, as root sees them at that moment
// (sudo and its shell included), into `file`.
QString dumpProcessesInto(const QString& file)
{
    return QStringLiteral("for f in /proc/[0-9]*/cmdline /proc/[0-9]*/environ; do cat \"$f\"; echo; done > '%1' 2>/dev/null")
        .arg(file);
}

} // namespace

class AdminRunnerIntegration : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        if (unavailableReason())
            return;
        QString error;
        s_admin = ThrowAwayAdmin::create(&error);
        s_setUpError = error;
    }
    static void TearDownTestSuite() { s_admin.reset(); }

    void SetUp() override
    {
        if (auto reason = unavailableReason())
            GTEST_SKIP() << reason->toStdString();
        ASSERT_TRUE(s_admin) << s_setUpError.toStdString();
        password = randomPassword();
        ASSERT_TRUE(setLoginPassword(s_admin->name(), password));
        QFile::remove(s_admin->logPath());
    }

    QString outFile(const QString& name) const { return s_admin->out() + QLatin1Char('/') + name; }

    // No process's command line or environment, and no file the runner wrote, holds it.
    void expectSecretNowhere(const QString& secret, const QString& processDump)
    {
        const QByteArray dump = fileContents(processDump);
        // The dump must have caught our sudo at work, or it proves nothing.
        static constexpr char kSudoAtWork[] = "sudo\0-S\0-p\0\0/bin/sh\0-c\0";
        EXPECT_TRUE(dump.contains(QByteArray(kSudoAtWork, sizeof kSudoAtWork - 1)));
        EXPECT_FALSE(dump.contains(secret.toUtf8()));
        QDirIterator files(s_admin->home(), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString path = files.next();
            EXPECT_FALSE(fileContents(path).contains(secret.toUtf8())) << path.toStdString();
        }
    }

    static inline std::unique_ptr<ThrowAwayAdmin> s_admin;
    static inline QString s_setUpError;
    QString password;
};

TEST_F(AdminRunnerIntegration, TheRightPasswordRunsTheCommandAsRootAndStaysSecret)
{
    const QString command = QStringLiteral("/usr/bin/id -u > '%1'; echo printed by the command; %2")
                                .arg(outFile(QStringLiteral("uid")), dumpProcessesInto(outFile(QStringLiteral("procs"))));
    QString diagnostics;
    const auto calls = s_admin->runAsApplication({command}, {password}, &diagnostics);
    ASSERT_TRUE(calls) << diagnostics.toStdString();

    EXPECT_EQ(*calls, (QList<ChildCall>{{.result = true, .alerts = 1, .sudoRuns = 1}})) << diagnostics.toStdString();
    EXPECT_EQ(fileContents(outFile(QStringLiteral("uid"))), QByteArray("0\n"));
    EXPECT_EQ(fileContents(s_admin->logPath()), QByteArray("printed by the command\n"));
    struct stat status {};
    ASSERT_EQ(::stat(QFile::encodeName(s_admin->logPath()).constData(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0600u);
    EXPECT_EQ(status.st_uid, s_admin->uid());
    // The runner also offered the password to the keychain; with no secret service running
    // here nothing may have been kept, in the home folder or anywhere else it can reach.
    expectSecretNowhere(password, outFile(QStringLiteral("procs")));
}

TEST_F(AdminRunnerIntegration, AWrongPasswordGivesFalseAndRunsNothing)
{
    const QString command = QStringLiteral("/usr/bin/id -u > '%1'").arg(outFile(QStringLiteral("uid-wrong")));
    QString diagnostics;
    const auto calls = s_admin->runAsApplication({command}, {password + QStringLiteral("x")}, &diagnostics);
    ASSERT_TRUE(calls) << diagnostics.toStdString();

    EXPECT_EQ(*calls, (QList<ChildCall>{{.result = false, .alerts = 1, .sudoRuns = 1}})) << diagnostics.toStdString();
    EXPECT_FALSE(QFileInfo::exists(outFile(QStringLiteral("uid-wrong"))));
    // What sudo said about it is there; the typed text is not.
    const QByteArray log = fileContents(s_admin->logPath());
    EXPECT_FALSE(log.isEmpty());
    EXPECT_FALSE(log.contains(password.toUtf8()));
}

// The first command changes the user's login password (as root can): the second call's
// remembered password is then rejected, dropped, and the alert asks for the new one.
TEST_F(AdminRunnerIntegration, ARememberedPasswordThatStopsWorkingIsDropped)
{
    const QString newPassword = randomPassword();
    const QString newPasswordFile = outFile(QStringLiteral("new-password"));
    {
        QFile file(newPasswordFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        file.write((s_admin->name() + QLatin1Char(':') + newPassword + QLatin1Char('\n')).toUtf8());
    }
    const QStringList commands{
        QStringLiteral("/usr/bin/id -u > '%1'; /usr/sbin/chpasswd < '%2'")
            .arg(outFile(QStringLiteral("first")), newPasswordFile),
        QStringLiteral("/usr/bin/id -u > '%1'; %2")
            .arg(outFile(QStringLiteral("second")), dumpProcessesInto(outFile(QStringLiteral("procs-second")))),
    };
    QString diagnostics;
    const auto calls = s_admin->runAsApplication(commands, {password, newPassword}, &diagnostics);
    QFile::remove(newPasswordFile);
    ASSERT_TRUE(calls) << diagnostics.toStdString();

    EXPECT_EQ(*calls, (QList<ChildCall>{{.result = true, .alerts = 1, .sudoRuns = 1},
                                        {.result = true, .alerts = 1, .sudoRuns = 2}}))
        << diagnostics.toStdString();
    EXPECT_EQ(fileContents(outFile(QStringLiteral("first"))), QByteArray("0\n"));
    EXPECT_EQ(fileContents(outFile(QStringLiteral("second"))), QByteArray("0\n"));
    expectSecretNowhere(password, outFile(QStringLiteral("procs-second")));
    expectSecretNowhere(newPassword, outFile(QStringLiteral("procs-second")));
}

// Root writes nothing into, and reads nothing from, a log file someone else owns.
TEST_F(AdminRunnerIntegration, TheLogOfAnotherUserIsLeftAlone)
{
    const QString path = s_admin->logPath();
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("planted\n");
    }
    ASSERT_EQ(::chown(QFile::encodeName(path).constData(), s_admin->uid(), static_cast<gid_t>(-1)), 0);

    EXPECT_FALSE(platform::replaceOwnedPrivateFile(path, "root's output\n"));
    EXPECT_FALSE(platform::readOwnedPrivateFile(path).has_value());
    EXPECT_EQ(fileContents(path), QByteArray("planted\n"));
}
