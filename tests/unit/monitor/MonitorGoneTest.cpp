/*
 * Destroys a real disk monitor while two shared services still hold adapters made from its raw
 * pointer, then sends the sleep, wake and key press that would have reached it. The power and hot
 * key fakes are members, so the test drives and inspects the same objects it installed for the
 * services.
 */
#include "monitor/DiskMonitorService.h"
#include "monitor/EjectAllDiskMonitorAdapter.h"
#include "monitor/SleepGuardDiskMonitorAdapter.h"
#include "platform/fake/FakeHotKeyGrabber.h"
#include "platform/fake/FakeMountedVolumeList.h"
#include "platform/fake/FakePowerEvents.h"
#include "platform/fake/FakeVolumeEvents.h"
#include "services/hotkey/HotKeyService.h"
#include "services/sleepguard/SleepGuardService.h"
#include "support/PlatformFixture.h"

#include <QTest>

// The guard and the hot key hold the real monitor weakly: once it is gone, a sleep, a wake
// and a key press do nothing, and the guard no longer delays sleep for it.
class MonitorGoneTest : public PlatformFixture {
protected:
    void SetUp() override
    {
        PlatformFixture::SetUp();
        platform::MountedVolumeList::install(std::make_shared<platform::FakeMountedVolumeList>());
        platform::VolumeEvents::install(std::make_shared<platform::FakeVolumeEvents>());
        platform::PowerEvents::install(power);
        platform::HotKeyGrabber::install(grabber);
    }
    void TearDown() override
    {
        // The shared services outlive a single test, so both are reset, adapters included, before
        // the base fixture tears down.
        SleepGuardService::resetSharedForTesting();
        HotKeyService::resetSharedForTesting();
        PlatformFixture::TearDown();
    }

    std::shared_ptr<platform::FakePowerEvents> power = std::make_shared<platform::FakePowerEvents>();
    std::shared_ptr<platform::FakeHotKeyGrabber> grabber = std::make_shared<platform::FakeHotKeyGrabber>();
};

TEST_F(MonitorGoneTest, NothingHappensForAMonitorThatIsGone)
{
    auto monitor = std::make_unique<DiskMonitorService>();
    SleepGuardService::shared().startMonitoring(std::make_shared<SleepGuardDiskMonitorAdapter>(monitor.get()));
    HotKeyService::shared().registerMonitor(std::make_shared<EjectAllDiskMonitorAdapter>(monitor.get()));
    // Proves that the delay was held while the monitor lived; without this, the final check could
    // pass for a guard that never started.
    ASSERT_TRUE(power->isHoldingSleepDelay());

    monitor.reset();
    power->announceSleep();
    power->announceWake();
    grabber->press();
    // Gives work queued by the three inputs a chance to run.
    QTest::qWait(10);

    EXPECT_FALSE(power->isHoldingSleepDelay());
    EXPECT_TRUE(SleepGuardService::shared().unmountedBSDNodesBeforeSleep().isEmpty());
}
