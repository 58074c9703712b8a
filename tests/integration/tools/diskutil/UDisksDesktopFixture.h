#pragma once

#include "support/UDisksTestBus.h"

#include "platform/ToolTable.h"

#include <QProcess>
#include <QStringList>

#include <gtest/gtest.h>

#include <signal.h>

#include <memory>
#include <vector>

// The disk utility as a desktop user meets it: a real UDisks2 with its policy deciding,
// real loop volumes, and brindleaf-diskutil run as the user the policy allows (or as one it
// does not name). Every volume a test makes goes away with the test.
class UDisksDesktopFixture : public ::testing::Test {
protected:
    static QString allowed() { return QLatin1String(UDisksTestBus::allowedUser); }
    static QString other() { return QLatin1String(UDisksTestBus::otherUser); }
    static QString volumesFolder() { return QStringLiteral("/media/") + allowed(); }

    UDisksTestVolume* makeVolume(UDisksTestBus& bus, LoopVolume::Kind kind, const QString& label)
    {
        QString error;
        auto volume = UDisksTestVolume::create(bus, kind, label, &error);
        EXPECT_TRUE(volume) << error.toStdString();
        if (!volume)
            return nullptr;
        volumes.push_back(std::move(volume));
        return volumes.back().get();
    }

    static ToolRun diskutilAs(const UDisksTestBus& bus, const QString& user, const QStringList& arguments)
    {
        return bus.runAs(user, platform::ToolTable::shared()->diskutil, arguments);
    }

    // A shell of the user's sitting in a folder of the volume, as an open terminal would (or,
    // for a short time, as a passing directory listing does).
    class Holder {
    public:
        Holder(const UDisksTestBus& bus, const QString& user, const QString& folder, const QString& seconds = "120")
        {
            m_process.start(QStringLiteral("/usr/bin/nsenter"),
                            {QStringLiteral("-t"), QString::number(bus.namespacePid()), QStringLiteral("-m"),
                             QStringLiteral("-n"), QStringLiteral("--"), QStringLiteral("/usr/sbin/runuser"),
                             QStringLiteral("-u"), user, QStringLiteral("--"), QStringLiteral("/bin/sh"),
                             QStringLiteral("-c"), QStringLiteral("cd \"$1\" && echo $$ && exec sleep \"$2\""),
                             QStringLiteral("sh"), folder, seconds});
            if (m_process.waitForReadyRead(10000))
                m_pid = m_process.readLine().trimmed().toLongLong();
        }
        ~Holder() { release(); }
        bool isHolding() const { return m_pid > 0; }
        void release()
        {
            if (m_pid > 0)
                ::kill(static_cast<pid_t>(m_pid), SIGTERM);
            m_pid = 0;
            m_process.waitForFinished(10000);
        }

    private:
        QProcess m_process;
        qint64 m_pid = 0;
    };

    std::vector<std::unique_ptr<UDisksTestVolume>> volumes;
};
