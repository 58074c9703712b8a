/*
 * Checks the switch that turns indexing off for a volume by placing an empty marker file in its
 * top folder, and on again by removing it. Real temporary folders are used, so the tests look at
 * the disk as well as at the returned values. They cover repeated calls, a missing folder and a
 * link lying under the marker's name.
 */
#include "services/spotlight/SpotlightControlService.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const SpotlightControlService& service()
{
    return SpotlightControlService::shared();
}

} // namespace

TEST(SpotlightMarker, SwitchingOffAndOnAgain)
{
    QTemporaryDir volume;
    const QString marker = volume.path() + QStringLiteral("/.metadata_never_index");
    EXPECT_EQ(service().markerFileName, QStringLiteral(".metadata_never_index"));
    EXPECT_FALSE(service().isIndexingDisabled(volume.path()));

    EXPECT_TRUE(service().setIndexingDisabled(true, volume.path()));
    // Asking for a state that already holds counts as success, both here and when switching on
    // again below.
    EXPECT_TRUE(service().setIndexingDisabled(true, volume.path()));
    EXPECT_TRUE(service().isIndexingDisabled(volume.path()));
    EXPECT_EQ(QFileInfo(marker).size(), 0);
    // The marker's name starts with a dot, so without the Hidden filter the listing would be
    // empty.
    EXPECT_EQ(QDir(volume.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(), 1);

    EXPECT_TRUE(service().setIndexingDisabled(false, volume.path()));
    EXPECT_FALSE(QFileInfo::exists(marker));
    EXPECT_FALSE(service().isIndexingDisabled(volume.path()));
    EXPECT_TRUE(service().setIndexingDisabled(false, volume.path()));
}

TEST(SpotlightMarker, MissingFolder)
{
    QTemporaryDir parent;
    const QString missing = parent.path() + QStringLiteral("/gone");
    EXPECT_FALSE(service().isIndexingDisabled(missing));
    EXPECT_FALSE(service().setIndexingDisabled(true, missing));
    // Switching on in a missing folder succeeds because there is no marker to remove, while
    // switching off fails because none can be written.
    EXPECT_TRUE(service().setIndexingDisabled(false, missing));
    EXPECT_FALSE(QFileInfo::exists(missing));
}

// A marker name that someone left as a link must not make the switch write or delete
// anything outside the volume.
TEST(SpotlightMarker, LinkUnderTheMarkerNameIsNeverFollowed)
{
    QTemporaryDir outside;
    QTemporaryDir volume;
    const QString marker = volume.path() + QStringLiteral("/.metadata_never_index");

    const QString nowhere = outside.path() + QStringLiteral("/created-through-link");
    // A link to a file that does not exist: writing through it would create that file outside the
    // volume.
    ASSERT_TRUE(QFile::link(nowhere, marker));
    EXPECT_FALSE(service().isIndexingDisabled(volume.path()));
    EXPECT_FALSE(service().setIndexingDisabled(true, volume.path()));
    EXPECT_FALSE(QFileInfo::exists(nowhere));
    ASSERT_TRUE(QFile::remove(marker));

    const QString precious = outside.path() + QStringLiteral("/precious");
    {
        QFile f(precious);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("data");
    }
    ASSERT_TRUE(QFile::link(precious, marker));
    EXPECT_TRUE(service().isIndexingDisabled(volume.path()));
    EXPECT_TRUE(service().setIndexingDisabled(false, volume.path()));
    // Asks about the link itself, since exists() would follow it to the target.
    EXPECT_FALSE(QFileInfo(marker).isSymLink());
    EXPECT_EQ(QFileInfo(precious).size(), 4);
}
