/*
 * Checks how lsof's field output is searched for the first open file on a mount, and the path rule
 * for what lies on a mount. Each output line starts with a letter: p gives a process, c its
 * command and n a name, and a name belongs to the process and command read before it. The recorded
 * samples run as one parameterized test, comparing the found process, command and path. The path
 * rule then gets its own table, with siblings and trailing slashes.
 */
#include "services/blocker/LsofFieldOutput.h"
#include "platform/VolumePaths.h"

#include <gtest/gtest.h>

namespace {

// The samples use "p500" for the program's own process, whose files must be passed over while the
// search goes on.
constexpr qint32 kOwnPid = 500;

struct ParseCase {
    // Becomes part of the test's name, so it must be unique and made of letters, digits and
    // underscores.
    const char* name;
    // Raw bytes, not yet decoded, so a sample can hold a name that is not valid UTF-8.
    QByteArray output;
    const char* mountPoint;
    // No value means that no open file on the mount may be reported.
    std::optional<LsofOpenFile> expected;
};

// The command is optional because a process can come without a c line before its first name.
LsofOpenFile found(qint32 pid, std::optional<QString> command, const char* path)
{
    return {.pid = pid, .command = std::move(command), .path = QString::fromUtf8(path)};
}

// Output as lsof 4.95 wrote it for "-n -P -F pcn -- <mount>" with LC_ALL=C.UTF-8, and
// variations of it.
const ParseCase kCases[] = {
    {"FileWithSpacesAndNonAsciiName",
     "p12686\ncsleep\nn/media/u/USB/dir with space/\xc3\xbc/f\xc3\xafle 1.txt\np12687\ncsleep\nn/media/u/USB\n",
     "/media/u/USB", found(12686, QStringLiteral("sleep"), "/media/u/USB/dir with space/\xc3\xbc/f\xc3\xafle 1.txt")},
    {"WorkingDirectoryIsTheMountItself", "p12687\ncbash\nn/media/u/USB\n", "/media/u/USB",
     found(12687, QStringLiteral("bash"), "/media/u/USB")},
    {"MountPathWithTrailingSlash", "p7\nctail\nn/media/u/USB/log\n", "/media/u/USB/",
     found(7, QStringLiteral("tail"), "/media/u/USB/log")},
    {"DeletedFileStillCounts", "p7\ncvlc\nn/media/u/USB/movie.mkv (deleted)\n", "/media/u/USB",
     found(7, QStringLiteral("vlc"), "/media/u/USB/movie.mkv (deleted)")},
    {"SiblingMountDoesNotBlock", "p41\nccp\nn/media/u/USB1/a.txt\nn/media/u/USB1\n", "/media/u/USB", std::nullopt},
    {"SiblingSkippedThenRealMatch", "p41\nccp\nn/media/u/USB1/a.txt\np42\ncvim\nn/media/u/USB/b.txt\n",
     "/media/u/USB", found(42, QStringLiteral("vim"), "/media/u/USB/b.txt")},
    {"NameBeforeAnyProcessIsSkipped", "n/media/u/USB/early\np9\ncsh\nn/media/u/USB/late\n", "/media/u/USB",
     found(9, QStringLiteral("sh"), "/media/u/USB/late")},
    {"OwnFilesSkippedAndSearchGoesOn", "p500\ncbrindleaf\nn/media/u/USB/mine\np501\ncless\nn/media/u/USB/theirs\n",
     "/media/u/USB", found(501, QStringLiteral("less"), "/media/u/USB/theirs")},
    {"OnlyOwnFiles", "p500\ncbrindleaf\nn/media/u/USB/mine\n", "/media/u/USB", std::nullopt},
    {"NoCommandSeen", "p33\nn/media/u/USB/x\n", "/media/u/USB", found(33, std::nullopt, "/media/u/USB/x")},
    {"CommandCarriesOverToNextProcess", "p1\ncfirst\nn/elsewhere\np2\nn/media/u/USB/x\n", "/media/u/USB",
     found(2, QStringLiteral("first"), "/media/u/USB/x")},
    {"UnparsablePidKeepsPrevious", "p77\ncmpv\npabc\nn/media/u/USB/x\n", "/media/u/USB",
     found(77, QStringLiteral("mpv"), "/media/u/USB/x")},
    {"PidBeyond32BitsKeepsPrevious", "p77\ncmpv\np99999999999\nn/media/u/USB/x\n", "/media/u/USB",
     found(77, QStringLiteral("mpv"), "/media/u/USB/x")},
    {"GroupIdsAreNeverAProcess", "p0\ncx\nn/media/u/USB/a\np-1\nn/media/u/USB/b\n", "/media/u/USB", std::nullopt},
    {"DescriptorAndOtherFieldsIgnored", "p5\ncfoo\nfcwd\nf3\ntREG\nn/media/u/USB/z\n", "/media/u/USB",
     found(5, QStringLiteral("foo"), "/media/u/USB/z")},
    {"BlankLinesIgnored", "\n\np5\n\ncfoo\n\nn/media/u/USB/z", "/media/u/USB", found(5, QStringLiteral("foo"), "/media/u/USB/z")},
    {"EmptyOutput", "", "/media/u/USB", std::nullopt},
    {"NoMatchingName", "p5\ncfoo\nn/home/u/file\n", "/media/u/USB", std::nullopt},
    {"NotUtf8", "p5\ncfoo\nn/media/u/USB/\xff\xfe\n", "/media/u/USB", std::nullopt},
    {"EmptyMountPathMatchesNothing", "p5\ncfoo\nn/media/u/USB/z\n", "", std::nullopt},
};

// Adds nothing to the base class; it ties the samples to the test, so each one runs and fails
// separately.
class LsofFieldOutputTest : public ::testing::TestWithParam<ParseCase> {};

} // namespace

// Takes each sample through the search. For "p1, cfirst, n/elsewhere, p2, n/media/u/USB/x" the
// first name is off the mount and the second matches under process 2, with "first" still the
// command as no new c line came. A p line that cannot be read as a 32-bit number leaves the
// previous process in force, while 0 and -1 replace it and can never be reported.
TEST_P(LsofFieldOutputTest, FirstOpenFileOnMount)
{
    const auto& c = GetParam();
    const auto actual = firstOpenFileOnMount(c.output, QString::fromUtf8(c.mountPoint), kOwnPid);
    // Must be fatal: the block below reads the expected value whenever a result was found.
    ASSERT_EQ(actual.has_value(), c.expected.has_value());
    if (actual) {
        EXPECT_EQ(actual->pid, c.expected->pid);
        EXPECT_EQ(actual->command, c.expected->command);
        // Compared as std::string, so that a mismatch prints as readable text.
        EXPECT_EQ(actual->path.toStdString(), c.expected->path.toStdString());
    }
}

// The last argument names each test after its sample instead of its index.
INSTANTIATE_TEST_SUITE_P(RecordedOutput, LsofFieldOutputTest, ::testing::ValuesIn(kCases),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST(PathOnMount, OnlyTheMountAndWhatLiesBelowIt)
{
    struct Case {
        const char* path;
        const char* mount;
        bool onMount;
    };
    // A plain prefix test would wrongly accept "/media/u/USB1" for "/media/u/USB", so the match
    // has to end at a path separator. Extra slashes after the mount make no difference, "/" takes
    // in "/anything", and an empty mount matches nothing.
    const Case cases[] = {
        {"/media/u/USB", "/media/u/USB", true},
        {"/media/u/USB/", "/media/u/USB", true},
        {"/media/u/USB/a/b", "/media/u/USB", true},
        {"/media/u/USB/a", "/media/u/USB//", true},
        {"/media/u/USB1", "/media/u/USB", false},
        {"/media/u/USB1/a", "/media/u/USB", false},
        {"/media/u/US", "/media/u/USB", false},
        {"/media/u", "/media/u/USB", false},
        {"/anything", "/", true},
        {"/media/u/USB/a", "", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::isPathAtOrBelow(QString::fromUtf8(c.path), QString::fromUtf8(c.mount)), c.onMount)
            << c.path << " on " << c.mount;
}
