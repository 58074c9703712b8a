#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

// The libraries a program names are all loaded before its main() runs. HTTP, the secret
// store and the signature check come in modules loaded on first use; naming their libraries
// again would put their load time back into every start.
TEST(StartupLibraries, TheProgramDoesNotNameWhatItLoadsOnDemand)
{
    const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/brindleaf");
    if (!QFileInfo(program).isExecutable())
        GTEST_SKIP() << "the program was not built beside the tests";
    const QString readelf = QStandardPaths::findExecutable(QStringLiteral("readelf"));
    if (readelf.isEmpty())
        GTEST_SKIP() << "readelf is not installed (binutils)";

    QProcess process;
    process.start(readelf, {QStringLiteral("--dynamic"), program});
    ASSERT_TRUE(process.waitForFinished(30000));
    const QString dynamic = QString::fromLocal8Bit(process.readAllStandardOutput());
    ASSERT_TRUE(dynamic.contains(QStringLiteral("libQt6Widgets"))) << dynamic.toStdString();
    for (const char* library : {"libQt6Network", "libqt6keychain", "libQCoro6Network", "libcrypto"})
        EXPECT_FALSE(dynamic.contains(QString::fromLatin1(library))) << library << " is loaded at every start";
}
