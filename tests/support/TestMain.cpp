#include "platform/fake/FakeHotKeyGrabber.h"
#include "platform/fake/FakePowerEvents.h"
#include "platform/fake/InMemoryKeychain.h"
#include "platform/fake/ScriptedBiometricAuthenticator.h"
#include "platform/fake/ScriptedFolderPicker.h"
#include "platform/fake/ScriptedModalAlert.h"
#include "platform/fake/ScriptedPasswordPrompt.h"

#include "platform/PlatformSlot.h"
#include "support/TestVolumeConfinement.h"

#include <QApplication>

#include <gtest/gtest.h>

namespace {

// Nothing in a test may wait for a person: the password alert cancels, no fingerprint
// reader answers, modal alerts take their default and the folder chooser is dismissed,
// unless a test scripts them itself. The user's real keychain is never touched, and a
// monitor made by a test neither delays the machine's sleep nor grabs the user's keys, and
// sees only the volumes the tests made.
void installNonInteractiveDesktop()
{
    platform::PasswordPrompt::install(std::make_shared<platform::ScriptedPasswordPrompt>());
    platform::BiometricAuthenticator::install(std::make_shared<platform::ScriptedBiometricAuthenticator>(false, false));
    platform::ModalAlert::install(std::make_shared<platform::ScriptedModalAlert>());
    platform::FolderPicker::install(std::make_shared<platform::ScriptedFolderPicker>());
    platform::Keychain::install(std::make_shared<platform::InMemoryKeychain>());
    platform::PowerEvents::install(std::make_shared<platform::FakePowerEvents>());
    platform::HotKeyGrabber::install(std::make_shared<platform::FakeHotKeyGrabber>());
    platform::MountedVolumeList::install(test_volumes::confinedSystemVolumeList());
}

// Every test starts from the same platform: what a test installs, also the system's own
// implementation through install(nullptr), is taken back when it ends, so the scripted
// stand-ins above stay in place for the tests after it.
class PlatformRestorer final : public ::testing::EmptyTestEventListener {
public:
    void OnTestStart(const ::testing::TestInfo&) override { m_snapshot = platform::PlatformSlotRegistry::snapshot(); }
    void OnTestEnd(const ::testing::TestInfo&) override { platform::PlatformSlotRegistry::restore(m_snapshot); }

private:
    platform::PlatformSlotRegistry::Snapshot m_snapshot;
};

} // namespace

// One GUI application object for every test program: coroutines need its event loop and
// the password alert and panels need a widget application. Tests draw offscreen unless a
// display is chosen on purpose.
int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    installNonInteractiveDesktop();
    ::testing::UnitTest::GetInstance()->listeners().Append(new PlatformRestorer);
    return RUN_ALL_TESTS();
}
