/*
 * Checks where the administrator runner gets its password from, in which order, and how it passes
 * password and command to sudo. The table test prepares a remembered password, a keychain item, a
 * reader and alert replies, makes one call and compares the traces left in the fakes. The
 * remembered password comes first, then the saved one released by a finger, then the alert; a
 * typed password is saved and remembered only after a call that succeeded. The other tests cover
 * the argument list, the log and two commands at once. The remembered password lives in the shared
 * service and not in the fakes, so the order of preparation matters.
 */
#include "AdminRunnerFixture.h"

#include <QThread>

#include <atomic>
#include <condition_variable>
#include <thread>

using platform::ProcessRequest;
using platform::ProcessResult;

namespace {

// The defaults describe a call in which nothing happens, so a row names only what differs: without
// `tried`, sudo must not have run, and without `savedAfter`, the keychain must be empty.
// Designated initializers have to follow the order of the members, so moving a member breaks the
// table.
struct RoadCase {
    const char* name;
    // Before the call
    std::optional<QString> cached;   // remembered from an earlier call that worked
    // Bytes rather than text, since one row holds an item that is not valid UTF-8.
    std::optional<QByteArray> saved; // the keychain item
    bool fingerprintAvailable = false;
    bool fingerprintMatches = false;
    // A reply may be left over on purpose: the row with the wrong password scripts "right" as a
    // second reply, and alerts = 1 shows that it was never asked for.
    QList<std::optional<QString>> replies; // what the user types into each alert; nothing = Cancel
    QString loginPassword = QStringLiteral("right");
    // After the call
    bool result = false;
    QStringList tried;            // password lines given to sudo, in order
    int alerts = 0;
    int fingerprintRequests = 0;
    // In order, without the call that seeds the item. Saving a typed password shows as "delete",
    // "add". With "old" saved and "right" typed, the list is "read", "delete" when sudo refuses
    // "old", then "delete", "add" for the new one.
    QStringList keychainCalls;
    std::optional<QByteArray> savedAfter;
    // No value means nothing is remembered, while an empty string means that the empty password
    // is. The row with the empty password depends on this difference, here and in `savedAfter`.
    std::optional<QString> rememberedAfter;
};

void PrintTo(const RoadCase& c, std::ostream* os)
{
    *os << c.name;
}

class AdminRunnerRoad : public AdminRunnerFixture, public ::testing::WithParamInterface<RoadCase> {};

const RoadCase kRoadCases[] = {
    {.name = "a remembered password is used first and nothing else is asked",
     .cached = QStringLiteral("right"), .saved = "right", .fingerprintAvailable = true, .fingerprintMatches = true,
     .result = true, .tried = {QStringLiteral("right")},
     .savedAfter = "right", .rememberedAfter = QStringLiteral("right")},
    {.name = "a remembered password that stopped working is dropped and the alert asks in the same call",
     .cached = QStringLiteral("old"), .replies = {QStringLiteral("right")},
     .result = true, .tried = {QStringLiteral("old"), QStringLiteral("right")}, .alerts = 1,
     .keychainCalls = {QStringLiteral("read"), QStringLiteral("delete"), QStringLiteral("add")},
     .savedAfter = "right", .rememberedAfter = QStringLiteral("right")},
    {.name = "after a stale remembered password the saved one is released by a finger",
     .cached = QStringLiteral("old"), .saved = "right", .fingerprintAvailable = true, .fingerprintMatches = true,
     .result = true, .tried = {QStringLiteral("old"), QStringLiteral("right")}, .fingerprintRequests = 1,
     .keychainCalls = {QStringLiteral("read")},
     .savedAfter = "right", .rememberedAfter = QStringLiteral("right")},
    {.name = "a saved password without a usable reader is kept and not asked for by finger",
     .saved = "right", .replies = {std::nullopt},
     .result = false, .alerts = 1,
     .keychainCalls = {QStringLiteral("read")}, .savedAfter = "right"},
    {.name = "a finger that does not match keeps the saved password and falls back to the alert",
     .saved = "right", .fingerprintAvailable = true, .fingerprintMatches = false, .replies = {QStringLiteral("right")},
     .result = true, .tried = {QStringLiteral("right")}, .alerts = 1, .fingerprintRequests = 1,
     .keychainCalls = {QStringLiteral("read"), QStringLiteral("delete"), QStringLiteral("add")},
     .savedAfter = "right", .rememberedAfter = QStringLiteral("right")},
    {.name = "a saved password changed on the machine is deleted and the typed one saved again",
     .saved = "old", .fingerprintAvailable = true, .fingerprintMatches = true, .replies = {QStringLiteral("right")},
     .result = true, .tried = {QStringLiteral("old"), QStringLiteral("right")}, .alerts = 1, .fingerprintRequests = 1,
     .keychainCalls = {QStringLiteral("read"), QStringLiteral("delete"), QStringLiteral("delete"), QStringLiteral("add")},
     .savedAfter = "right", .rememberedAfter = QStringLiteral("right")},
    {.name = "cancel runs nothing and keeps nothing",
     .replies = {std::nullopt},
     .result = false, .alerts = 1, .keychainCalls = {QStringLiteral("read")}},
    {.name = "a wrong typed password fails once without asking again or keeping it",
     .replies = {QStringLiteral("wrong"), QStringLiteral("right")},
     .result = false, .tried = {QStringLiteral("wrong")}, .alerts = 1, .keychainCalls = {QStringLiteral("read")}},
    {.name = "an empty password is passed on as an empty line",
     .replies = {QString()}, .loginPassword = QString(),
     .result = true, .tried = {QString()}, .alerts = 1,
     .keychainCalls = {QStringLiteral("read"), QStringLiteral("delete"), QStringLiteral("add")},
     .savedAfter = "", .rememberedAfter = QString()},
    {.name = "a saved item that is not UTF-8 counts as no saved password",
     .saved = QByteArray("\xff\xfe\x80", 3), .fingerprintAvailable = true, .fingerprintMatches = true,
     .replies = {std::nullopt},
     .result = false, .alerts = 1, .keychainCalls = {QStringLiteral("read")}, .savedAfter = QByteArray("\xff\xfe\x80", 3)},
};

std::string roadCaseName(const ::testing::TestParamInfo<RoadCase>& testCase)
{
    return caseNameFromSentence(testCase.param.name);
}

} // namespace

TEST_P(AdminRunnerRoad, TakesThePasswordsInOrder)
{
    const RoadCase& c = GetParam();
    // Has to come first: rememberPassword makes a privileged call of its own and replaces runner,
    // keychain and alert. Done later, it would discard c.saved and c.replies.
    if (c.cached)
        rememberPassword(*c.cached);
    installFingerprint(c.fingerprintAvailable, c.fingerprintMatches);
    resetRecorders(c.saved, c.replies);
    // Set after rememberPassword, which needs sudo to accept the cached password for its own call.
    // With "old" cached, the service now remembers "old" while sudo takes only "right", as after a
    // password change.
    loginPassword = c.loginPassword;
    log->replaceContents("earlier\n");
    // The replacement above counts as a write, and so may the call in rememberPassword, so only
    // the difference belongs to the call under test.
    const int logWritesBefore = log->writeCount();

    EXPECT_EQ(DiskUtilityService::shared().runWithAdminPrivileges(QStringLiteral("echo hi")), c.result);

    EXPECT_EQ(passwordsTried(), c.tried);
    EXPECT_EQ(prompt->shown().size(), c.alerts);
    EXPECT_EQ(fingerprint->requests().size(), c.fingerprintRequests);
    EXPECT_EQ(keychain->calls(), c.keychainCalls);
    EXPECT_EQ(savedItem(), c.savedAfter);
    // Each command that started replaces the log; a call that ran none leaves it alone.
    EXPECT_EQ(log->writeCount() - logWritesBefore, c.tried.size());
    if (c.tried.isEmpty()) {
        EXPECT_EQ(log->contents(), QByteArray("earlier\n"));
    }
    // Must stay last, because rememberedPassword() makes another call on new recorders and would
    // wipe what the checks above read.
    EXPECT_EQ(rememberedPassword(), c.rememberedAfter);
}

INSTANTIATE_TEST_SUITE_P(Cases, AdminRunnerRoad, ::testing::ValuesIn(kRoadCases), roadCaseName);

TEST_F(AdminRunnerFixture, SudoGetsTheCommandAsArgumentsAndThePasswordOnlyOnStandardInput)
{
    // Spaces, quotes, shell syntax and a letter outside ASCII: a password that would not survive
    // being parsed by a shell or sent in the wrong encoding.
    const QString password = QStringLiteral("pä ss'wörd $(id) \"x\"");
    const QString command = QStringLiteral("echo 'it'\\''s' && /usr/bin/id -u");
    loginPassword = password;
    commandOutput = "it's\n0\n";
    prompt->setReplies({password});

    ASSERT_TRUE(DiskUtilityService::shared().runWithAdminPrivileges(command));

    ASSERT_EQ(runner->requests().size(), 1);
    const ProcessRequest request = runner->requests().first();
    EXPECT_EQ(request.program, QStringLiteral("/test/bin/sudo"));
    // With -S sudo reads the password from standard input and writes its prompt to standard error.
    // As that is merged into the captured output, the empty text after -p keeps the prompt out of
    // the log. The command is one argument after -c, so only sh parses it.
    EXPECT_EQ(request.arguments, (QStringList{QStringLiteral("-S"), QStringLiteral("-p"), QString(),
                                              QStringLiteral("/test/bin/sh"), QStringLiteral("-c"), command}));
    EXPECT_EQ(request.standardInput, password.toUtf8() + '\n');
    EXPECT_TRUE(request.captureOutput);
    EXPECT_TRUE(request.mergeStandardError);
    EXPECT_FALSE(request.timeout.has_value());
    // Looks for a piece without special characters, which would still be found if the password had
    // been quoted or escaped on its way into an argument.
    for (const QString& argument : request.arguments)
        EXPECT_FALSE(argument.contains(QStringLiteral("wörd"))) << argument.toStdString();
    for (auto it = request.environment.cbegin(); it != request.environment.cend(); ++it)
        EXPECT_FALSE(it.key().contains(QStringLiteral("wörd")) || it.value().contains(QStringLiteral("wörd")));
    // The log holds what the command printed, nothing more.
    EXPECT_EQ(log->contents(), QByteArray("it's\n0\n"));
    EXPECT_EQ(DiskUtilityService::shared().lastPrivilegedCommandLog(), QStringLiteral("it's\n0\n"));
}

TEST_F(AdminRunnerFixture, ACommandThatFailsReturnsFalseWithItsOutputInTheLog)
{
    commandExitStatus = 32;
    commandOutput = "mount: /dev/sdz1: Operation not permitted\n";
    prompt->setReplies({QStringLiteral("right")});

    EXPECT_FALSE(DiskUtilityService::shared().runWithAdminPrivileges(QStringLiteral("mount")));
    EXPECT_EQ(DiskUtilityService::shared().lastPrivilegedCommandLog(), QStringLiteral("mount: /dev/sdz1: Operation not permitted\n"));
    // Status 32 is the command's own, so sudo did accept the password. Even so, a typed password
    // is not saved when the call fails.
    EXPECT_FALSE(savedItem().has_value());
}

TEST_F(AdminRunnerFixture, SudoThatCannotStartLeavesTheLogAndKeepsNothing)
{
    // A default result stands for a process that never started, in contrast to the exit results
    // that fakeSudo returns.
    runner->setHandler([](const ProcessRequest&) { return ProcessResult{}; });
    log->replaceContents("from the last command\n");
    prompt->setReplies({QStringLiteral("right")});

    EXPECT_FALSE(DiskUtilityService::shared().runWithAdminPrivileges(QStringLiteral("true")));
    EXPECT_EQ(log->contents(), QByteArray("from the last command\n"));
    // The one write is the replaceContents call above.
    EXPECT_EQ(log->writeCount(), 1);
    EXPECT_FALSE(savedItem().has_value());
    EXPECT_EQ(prompt->shown().size(), 1);
}

TEST_F(AdminRunnerFixture, NoLogMeansAnEmptyLogText)
{
    EXPECT_EQ(DiskUtilityService::shared().lastPrivilegedCommandLog(), QString());
}

// Two privileged commands may run at once; the lock around the remembered password must
// not be held while a command runs, or the second would wait for the first.
TEST_F(AdminRunnerFixture, ConcurrentCommandsRunSideBySide)
{
    // Lets both threads go straight to sudo. The recorders installed next have no saved item and
    // no replies, so a thread that found no remembered password would end up at the alert.
    rememberPassword(QStringLiteral("right"));
    resetRecorders();
    std::mutex mutex;
    std::condition_variable changed;
    int inside = 0;
    // The highest count so far, which never goes down. The wait tests this and not `inside`,
    // because the thread that wakes first may leave and bring `inside` back to 1 before the other
    // has looked.
    int mostInside = 0;
    runner->setHandler([&](const ProcessRequest& request) {
        std::unique_lock lock(mutex);
        ++inside;
        mostInside = std::max(mostInside, inside);
        changed.notify_all();
        // Waiting releases the mutex, so the second command can enter. If the service ran commands
        // one after the other, the first would give up after 5 seconds with mostInside still 1,
        // and the test would fail instead of hanging.
        changed.wait_for(lock, std::chrono::seconds(5), [&] { return mostInside >= 2; });
        --inside;
        return fakeSudo(request);
    });

    std::atomic<bool> first = false;
    std::atomic<bool> second = false;
    std::thread a([&] { first = DiskUtilityService::shared().runWithAdminPrivileges(QStringLiteral("a")); });
    std::thread b([&] { second = DiskUtilityService::shared().runWithAdminPrivileges(QStringLiteral("b")); });
    // Both threads must end before the checks and before the locals captured by reference go out
    // of scope.
    a.join();
    b.join();

    EXPECT_TRUE(first);
    EXPECT_TRUE(second);
    EXPECT_EQ(mostInside, 2);
    EXPECT_TRUE(prompt->shown().isEmpty());
}
