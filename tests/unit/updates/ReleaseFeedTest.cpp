/*
 * Runs JSON release feeds through the parser and compares the resulting version, tag, notes, links
 * and signature with what is expected. The tests pass the same root page and set of trusted hosts,
 * so a link is judged against those two hosts alone. A feed without a usable version gives no
 * release at all, while a bad link only makes the parser fall back to the page. The last test
 * covers the version comparison, which takes plain strings and needs no feed.
 */
#include "updates/ReleaseFeed.h"

#include "support/QStringPrinting.h"

#include <gtest/gtest.h>

namespace {

const QUrl kRoot(QStringLiteral("https://brindleaf.invalid/"));
const QSet<QString> kHosts{QStringLiteral("brindleaf.invalid"), QStringLiteral("code.brindleaf.invalid")};

std::optional<AppReleaseInfo> parse(const char* json)
{
    return parseReleaseFeed(QByteArray(json), {kRoot, kHosts});
}

} // namespace

TEST(ReleaseFeedTest, OnlyTagNameGivesVersionTagAndRootPage)
{
    // The leading V is dropped from the version but kept in the tag. With no links in the feed,
    // both the page and the download fall back to the root.
    const auto release = parse(R"({"tag_name": "V2.3.0"})");
    ASSERT_TRUE(release);
    EXPECT_EQ(release->version, QStringLiteral("2.3.0"));
    EXPECT_EQ(release->tagName, QStringLiteral("V2.3.0"));
    EXPECT_TRUE(release->releaseNotes.isEmpty());
    EXPECT_FALSE(release->publishedAt);
    EXPECT_EQ(release->htmlURL, kRoot);
    EXPECT_EQ(release->downloadURL, release->htmlURL);
}

TEST(ReleaseFeedTest, FieldsAndFallbacks)
{
    // Each row gives a feed and the fields expected from it. Without a tag_name the tag is "v"
    // plus the raw version text, so " \n\tV3.1 \n" yields version "3.1" but keeps its white space
    // and its own V in the tag. When both notes fields are present, release_notes wins over body.
    struct Case {
        const char* json;
        const char* version;
        const char* tag;
        const char* notes;
        const char* download; // empty: equal to the page
    } cases[] = {
        {R"({"version": "1.5.0", "tag_name": "release-7"})", "1.5.0", "release-7", "", ""},
        {R"({"version": "1.5.0"})", "1.5.0", "v1.5.0", "", ""},
        {R"({"version": " \n\tV3.1 \n", "body": "  b  "})", "3.1", "v \n\tV3.1 \n", "b", ""},
        {R"({"version": "1", "release_notes": "n", "body": "b"})", "1", "v1", "n", ""},
        // An untrusted direct link; the first image asset (its name in capitals) decides.
        {R"({"version": "1", "download_url": "https://evil.example/x.sqfs",
             "assets": [{"name": "notes.txt", "browser_download_url": "https://brindleaf.invalid/n"},
                        {"name": "BRINDLEAF.SQFS", "browser_download_url": "https://code.brindleaf.invalid/b.sqfs"}]})",
         "1", "v1", "", "https://code.brindleaf.invalid/b.sqfs"},
        // The first image has no trusted link: the second is never looked at.
        {R"({"version": "1", "assets": [{"name": "a.sqfs", "browser_download_url": "https://evil.example/a.sqfs"},
                                        {"name": "b.sqfs", "browser_download_url": "https://brindleaf.invalid/b.sqfs"}]})",
         "1", "v1", "", ""},
        // A subdomain of a trusted host and plain http are not trusted.
        {R"({"version": "1", "download_url": "https://x.brindleaf.invalid/a.sqfs"})", "1", "v1", "", ""},
        {R"({"version": "1", "download_url": "http://brindleaf.invalid/a.sqfs"})", "1", "v1", "", ""},
        {R"({"version": "1", "download_url": "https://BrindLeaf.invalid/a.sqfs"})", "1", "v1", "", "https://brindleaf.invalid/a.sqfs"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        const auto release = parse(c.json);
        // An assertion rather than an expectation, because the lines below dereference the
        // optional.
        ASSERT_TRUE(release);
        EXPECT_EQ(release->version, QString::fromUtf8(c.version));
        EXPECT_EQ(release->tagName, QString::fromUtf8(c.tag));
        EXPECT_EQ(release->releaseNotes, QString::fromUtf8(c.notes));
        if (*c.download)
            EXPECT_EQ(release->downloadURL, QUrl(QString::fromUtf8(c.download)));
        else
            EXPECT_EQ(release->downloadURL, release->htmlURL);
    }
}

TEST(ReleaseFeedTest, PageIsOnlyEverAWebPage)
{
    EXPECT_EQ(parse(R"({"version": "1", "html_url": "https://brindleaf.invalid/r/1"})")->htmlURL,
              QUrl(QStringLiteral("https://brindleaf.invalid/r/1")));
    // A link that is no web address, a relative path and a value that is not a string all lead
    // back to the root page. The feed itself is still accepted.
    for (const char* json : {R"({"version": "1", "html_url": "file:///etc/passwd"})",
                             R"x({"version": "1", "html_url": "javascript:alert(1)"})x",
                             R"({"version": "1", "html_url": "relative/page"})", R"({"version": "1", "html_url": 5})"}) {
        SCOPED_TRACE(json);
        EXPECT_EQ(parse(json)->htmlURL, kRoot);
    }
}

TEST(ReleaseFeedTest, RejectedFeeds)
{
    // Text that is no JSON object, a version stored as a number, characters such as a slash, space
    // or quote, and a "v" with nothing after it each reject the whole feed. A tag standing in for
    // the version is held to the same rule.
    for (const char* json : {"", "not json", "[1, 2]", R"({"version": 2})", R"({"name": "x"})",
                             R"({"version": "1.0/../../x"})", R"({"version": "1 2"})", R"({"version": "it's"})",
                             R"({"version": "v"})", R"({"tag_name": "../evil"})"}) {
        SCOPED_TRACE(json);
        EXPECT_FALSE(parse(json));
    }
    // The length limit is checked from both sides: 65 characters are refused and 64 accepted. The
    // temporary string lives until the end of the full expression, so the pointer from c_str stays
    // valid during the parse.
    EXPECT_FALSE(parse(("{\"version\": \"" + std::string(65, '1') + "\"}").c_str()));
    EXPECT_TRUE(parse(("{\"version\": \"" + std::string(64, '1') + "\"}").c_str()));
}

TEST(ReleaseFeedTest, SignatureIsCarriedAlong)
{
    const QByteArray signature(64, 'x');
    // The feed carries the signature as Base64 text, and the release must hold the decoded 64
    // bytes.
    const QByteArray json = R"({"version": "1", "signature": ")" + signature.toBase64() + R"("})";
    EXPECT_EQ(parseReleaseFeed(json, {kRoot, kHosts})->imageSignature, signature);
}

TEST(ReleaseFeedTest, VersionComparison)
{
    // Parts compare as numbers, so 1.10 is newer than 1.9, and a missing part counts as zero, so
    // 1.2 and 1.2.0 are equal. A beta of 2.0 is newer than 1.9 but not than 2.0. The twenty nines
    // exceed a 64-bit integer and must not count as newer than 1.
    struct Case {
        const char* candidate;
        const char* current;
        bool newer;
    } cases[] = {
        {"1.10", "1.9", true},   {"1.9", "1.10", false},    {"1.2", "1.2.0", false}, {"1.2.0.1", "1.2", true},
        {"2.0-beta", "2.0", false}, {"2.0-beta", "1.9", true}, {"1..2", "1.2", false}, {"+3", "2", true},
        {"-1", "0", false},      {"99999999999999999999", "1", false}, {"abc", "0", false}, {"", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.candidate) + " vs " + c.current);
        EXPECT_EQ(isVersionNewer(QString::fromUtf8(c.candidate), QString::fromUtf8(c.current)), c.newer);
    }
}
