#include "platform/linux/LogindPowerEvents.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

// Without a system bus (or with nobody answering on it) the power events stay idle: no
// announcements, no errors, and the delay can be taken and let go as usual.
TEST(LogindPowerEventsTest, StaysIdleWithoutASystemBus)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    platform::LogindPowerEvents events(QStringLiteral("unix:path=") + dir.filePath(QStringLiteral("no-bus")));
    QSignalSpy sleeps(&events, &platform::PowerEvents::willSleep);
    QSignalSpy wakes(&events, &platform::PowerEvents::didWake);

    events.holdSleepDelay();
    EXPECT_TRUE(events.isHoldingSleepDelay());
    QTest::qWait(20);
    events.releaseSleepDelay();
    EXPECT_FALSE(events.isHoldingSleepDelay());
    EXPECT_EQ(sleeps.count() + wakes.count(), 0);
}
