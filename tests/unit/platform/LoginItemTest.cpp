/*
 * Turns the autostart entry on and off in a temporary folder and checks the desktop file this
 * writes and removes.
 */
#include "platform/linux/XdgAutostartLoginItem.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(XdgAutostartLoginItem, EntryAppearsAndDisappears)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("autostart/brindleaf.desktop"));
    platform::XdgAutostartLoginItem item(path, QStringLiteral("/opt/my apps/100% \"bf\"/brindleaf"));

    EXPECT_FALSE(item.isRegistered());
    EXPECT_TRUE(item.setRegistered(false)); // nothing to remove is fine
    ASSERT_TRUE(item.setRegistered(true));
    EXPECT_TRUE(item.isRegistered());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(f.readAll());
    EXPECT_TRUE(text.startsWith(QStringLiteral("[Desktop Entry]\n")));
    // The path has a space, a percent sign and quotes: the whole is quoted, % is doubled because
    // it introduces field codes, and inner quotes get a backslash.
    EXPECT_TRUE(text.contains(QStringLiteral("Exec=\"/opt/my apps/100%% \\\"bf\\\"/brindleaf\"\n"))) << text.toStdString();
    f.close();

    EXPECT_TRUE(item.setRegistered(false));
    EXPECT_FALSE(QFile::exists(path));
}
