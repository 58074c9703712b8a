#include "XvfbDisplay.h"

#include "platform/HotKeyGrabber.h"
#include "services/hotkey/HotKeyService.h"
#include "support/RecordingEjectAllTarget.h"

#include <QTest>

#include <gtest/gtest.h>

// The real X11 grab on a virtual display, with the keys typed by xdotool through the
// server as a keyboard would. The eject-all requests are recorded.
class HotKeyXvfbTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (auto reason = XvfbDisplay::unavailableReason())
            GTEST_SKIP() << "needs a virtual X display: " << reason->toStdString();
        QString error;
        display = XvfbDisplay::start(&error);
        ASSERT_TRUE(display) << error.toStdString();
        // The system's grabber, created now that DISPLAY names our server.
        platform::HotKeyGrabber::install(nullptr);
        HotKeyService::resetSharedForTesting();
    }
    void TearDown() override
    {
        // The grab's connection goes before the server does.
        HotKeyService::resetSharedForTesting();
        display.reset();
    }

    std::unique_ptr<XvfbDisplay> display;
};

TEST_F(HotKeyXvfbTest, ControlAltSuperEStartsEjectAllAlsoWithTheLockKeysOn)
{
    auto monitor = std::make_shared<RecordingEjectAllTarget>();
    HotKeyService::shared().registerMonitor(monitor);
    ASSERT_TRUE(HotKeyService::shared().isHotKeyActive());

    struct Case {
        const char* what;
        QStringList keys;
        int requests; // new eject-all requests
    };
    const QString combo = QStringLiteral("ctrl+alt+super+e");
    const Case cases[] = {
        {"the combination", {combo}, 1},
        {"with CapsLock on", {QStringLiteral("Caps_Lock"), combo, QStringLiteral("Caps_Lock")}, 1},
        {"with NumLock on", {QStringLiteral("Num_Lock"), combo, QStringLiteral("Num_Lock")}, 1},
        {"with both locks on",
         {QStringLiteral("Caps_Lock"), QStringLiteral("Num_Lock"), combo, QStringLiteral("Num_Lock"),
          QStringLiteral("Caps_Lock")},
         1},
        {"pressed twice", {combo, combo}, 2},
        {"without Super", {QStringLiteral("ctrl+alt+e")}, 0},
        {"with Shift as well", {QStringLiteral("ctrl+alt+super+shift+e")}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int before = monitor->requests;
        // A plain press of the combination at the end shows that every earlier key has been read.
        ASSERT_TRUE(display->typeKeys(c.keys + QStringList{combo}));
        ASSERT_TRUE(QTest::qWaitFor([&] { return monitor->requests >= before + c.requests + 1; }, 5000));
        QTest::qWait(50);
        EXPECT_EQ(monitor->requests - before, c.requests + 1);
    }
}

TEST_F(HotKeyXvfbTest, KeyTakenByAnotherProgramLeavesOursInactive)
{
    platform::HotKeyGrabber::install(nullptr);
    auto other = platform::HotKeyGrabber::shared(); // another client already holds the combination
    ASSERT_TRUE(other->grabEjectAllKey());
    platform::HotKeyGrabber::install(nullptr);

    HotKeyService::shared().registerMonitor(std::make_shared<RecordingEjectAllTarget>());
    EXPECT_FALSE(HotKeyService::shared().isHotKeyActive());
}
