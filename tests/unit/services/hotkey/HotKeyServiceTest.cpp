/*
 * Checks that pressing the global key reaches the right eject target, using a fake grabber whose
 * press() plays the user. The fixture resets the shared service and installs the fake before a
 * test first asks for the service. The last test runs the real X11 grabber instead, with changed
 * environment variables.
 */
#include "services/hotkey/HotKeyService.h"

#include "platform/fake/FakeHotKeyGrabber.h"
#include "platform/linux/XcbHotKeyGrabber.h"
#include "support/RecordingEjectAllTarget.h"

#include <gtest/gtest.h>

class HotKeyServiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        HotKeyService::resetSharedForTesting();
        grabber = std::make_shared<platform::FakeHotKeyGrabber>();
        platform::HotKeyGrabber::install(grabber);
    }
    void TearDown() override
    {
        // Drops the shared service, so no registered monitor or key state reaches the next test.
        HotKeyService::resetSharedForTesting();
    }

    std::shared_ptr<platform::FakeHotKeyGrabber> grabber;
};

TEST_F(HotKeyServiceTest, PressRequestsEjectAllOfTheLatestRegisteredMonitor)
{
    auto first = std::make_shared<RecordingEjectAllTarget>();
    auto second = std::make_shared<RecordingEjectAllTarget>();
    auto& service = HotKeyService::shared();

    service.registerMonitor(first);
    grabber->press();
    service.registerMonitor(second);
    grabber->press();
    // Both presses after the second registration go to the second monitor; the first keeps the
    // single request from before.
    grabber->press();

    EXPECT_EQ(grabber->grabCount, 1); // one grab for both registrations
    EXPECT_TRUE(service.isHotKeyActive());
    EXPECT_EQ(first->requests, 1);
    EXPECT_EQ(second->requests, 2);
}

TEST_F(HotKeyServiceTest, PressAfterTheMonitorIsGoneDoesNothing)
{
    auto monitor = std::make_shared<RecordingEjectAllTarget>();
    HotKeyService::shared().registerMonitor(monitor);
    // The object itself still exists; its flag reports the monitor as gone, and the service has to
    // respect that at the time of the press.
    monitor->alive = false;

    grabber->press();

    EXPECT_EQ(monitor->requests, 0);
}

TEST_F(HotKeyServiceTest, RefusedGrabLeavesTheKeyInactiveAndIsTriedAgainAtTheNextRegistration)
{
    grabber->grants = false;
    auto monitor = std::make_shared<RecordingEjectAllTarget>();
    auto& service = HotKeyService::shared();

    service.registerMonitor(monitor);
    EXPECT_FALSE(service.isHotKeyActive());

    grabber->grants = true;
    service.registerMonitor(monitor);
    EXPECT_TRUE(service.isHotKeyActive());
    // The refused attempt counts as well: one refusal plus one success makes two.
    EXPECT_EQ(grabber->grabCount, 2);
    grabber->press();
    EXPECT_EQ(monitor->requests, 1); // one handler, however often registration was tried
}

TEST_F(HotKeyServiceTest, DisplayTextNamesTheLinuxKeys)
{
    EXPECT_EQ(HotKeyService::ejectAllDisplay, QStringLiteral("Ctrl+Alt+Super+E"));
}

// The X11 grabber refuses where no X display can be reached, without a message.
TEST(XcbHotKeyGrabberTest, NoGrabWithoutAUsableXDisplay)
{
    struct Case {
        const char* what;
        QByteArray display;
        QByteArray wayland;
    };
    const Case cases[] = {
        {"Wayland session without Xwayland", "", "wayland-0"},
        {"no display at all", "", ""},
        {"a display nobody serves", ":473", ""},
    };
    // The variables belong to the whole process, so they are saved here and put back after the
    // loop. The loop uses EXPECT, which carries on after a failure and lets the restore run.
    const QByteArray savedDisplay = qgetenv("DISPLAY");
    const QByteArray savedWayland = qgetenv("WAYLAND_DISPLAY");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        qputenv("DISPLAY", c.display);
        qputenv("WAYLAND_DISPLAY", c.wayland);
        platform::XcbHotKeyGrabber grabber;
        EXPECT_FALSE(grabber.grabEjectAllKey());
    }
    qputenv("DISPLAY", savedDisplay);
    qputenv("WAYLAND_DISPLAY", savedWayland);
}
