/*
 * Gives the sheet tests a monitor that lives wholly on fakes, along with helpers to show a sheet,
 * press keys and save pictures. The platform services are global slots, so SetUp() fills them
 * before it builds the monitor, and TearDown() destroys the monitor before it empties them. Tests
 * reach the demo drives through demo(), and they change the engine's answers through the shared
 * engine object.
 */
#pragma once

#include "support/AppWindowIcon.h"
#include "support/PlatformFixture.h"
#include "support/WaitUntil.h"

#include "monitor/DiskMonitorService.h"
#include "menubar/notch/NotchHUDController.h"
#include "platform/fake/FakeBlockTopology.h"
#include "platform/fake/FakeEngineEnvironment.h"
#include "platform/fake/FakeMountTable.h"
#include "platform/fake/FakeMountedVolumeList.h"
#include "platform/fake/FakeVolumeEvents.h"
#include "platform/fake/RecordingProcessRunner.h"
#include "platform/fake/RecordingWorkspace.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QImage>
#include <QTest>
#include <QWidget>

#include <memory>

// The console's sheets over a machine with no drives of its own: the monitor's demo drives
// stand in for external drives (they need no device), the engine environment is whatever
// the test says, and the notch panel never shows.
class SheetsFixture : public PlatformFixture {
protected:
    AppWindowIcon appIcon; // as the program sets it

    void SetUp() override
    {
        PlatformFixture::SetUp();
        platform::MountedVolumeList::install(std::make_shared<platform::FakeMountedVolumeList>());
        platform::VolumeEvents::install(std::make_shared<platform::FakeVolumeEvents>());
        platform::MountTable::install(std::make_shared<platform::FakeMountTable>());
        platform::ProcessRunner::install(std::make_shared<platform::RecordingProcessRunner>());
        platform::Workspace::install(std::make_shared<platform::RecordingWorkspace>());
        platform::BlockTopologySource::install(std::make_shared<platform::FakeBlockTopologySource>());
        // Kept in a member as well as installed, so a test can change what the engine reports
        // after SetUp() has finished.
        engine = std::make_shared<platform::FakeEngineEnvironment>();
        platform::EngineEnvironment::install(engine);
        NotchHUDController::resetSharedForTesting();
        monitor = std::make_unique<DiskMonitorService>();
        monitor->setIsDemoModeEnabled(true);
    }

    void TearDown() override
    {
        // Windows close and their pending events run while the monitor still exists, since sheets
        // are built on a reference to it.
        QApplication::closeAllWindows();
        QCoreApplication::processEvents();
        monitor.reset();
        NotchHUDController::resetSharedForTesting();
        // Each lambda has a type of its own, and a braced list in a range-for needs a single type;
        // the unary plus turns them all into plain function pointers.
        for (auto install : {+[] { platform::MountedVolumeList::install(nullptr); },
                             +[] { platform::VolumeEvents::install(nullptr); },
                             +[] { platform::MountTable::install(nullptr); },
                             +[] { platform::ProcessRunner::install(nullptr); },
                             +[] { platform::Workspace::install(nullptr); },
                             +[] { platform::BlockTopologySource::install(nullptr); },
                             +[] { platform::EngineEnvironment::install(nullptr); }})
            install();
        PlatformFixture::TearDown();
    }

    DiskVolume demo(const QString& id) const
    {
        for (const auto& volume : monitor->catalogue().demoVolumes())
            if (volume.id() == id)
                return volume;
        // A function that returns a value cannot use a fatal assertion, so an unknown id is
        // recorded as a failure and the caller goes on with a blank volume.
        ADD_FAILURE() << "no demo drive " << id.toStdString();
        return DiskVolume({});
    }

    void setLanguage(AppLanguage language) { AppSettings::shared().setLanguage(language); }

    // Shows the sheet as the window would, and waits until it is on screen with focus.
    static void present(QWidget& sheet)
    {
        sheet.show();
        // QApplication::focusWidget() is null while no window is active, and the keyboard tests
        // would then have nowhere to send their keys.
        sheet.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&sheet));
        QCoreApplication::processEvents();
    }

    static void pressKey(QWidget& sheet, Qt::Key key)
    {
        // Keys go to the focused widget, as real typing would, and to the sheet itself when
        // nothing has focus.
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : &sheet;
        QTest::keyClick(target, key);
        QCoreApplication::processEvents();
    }

    static QDir shotsFolder()
    {
        QDir folder(QCoreApplication::applicationDirPath() + QStringLiteral("/../ui-shots"));
        // Creates the folder with any missing parents, and also succeeds when it is already there.
        folder.mkpath(QStringLiteral("."));
        return folder;
    }

    // The sheet as drawn, at twice the resolution, saved as <build>/ui-shots/sheet-<name>.png.
    static QImage saveShot(QWidget& sheet, const QString& name)
    {
        QCoreApplication::processEvents();
        QImage image(sheet.size() * 2, QImage::Format_ARGB32_Premultiplied);
        // A 400 by 300 sheet gets an 800 by 600 image. The ratio must be set before render(), or
        // the sheet would fill only the top left quarter.
        image.setDevicePixelRatio(2);
        // A new QImage holds undefined pixels, so whatever the sheet leaves unpainted needs a
        // colour first.
        image.fill(sheet.palette().color(QPalette::Window));
        sheet.render(&image);
        EXPECT_TRUE(image.save(shotsFolder().filePath(QStringLiteral("sheet-%1.png").arg(name))));
        return image;
    }

    std::shared_ptr<platform::FakeEngineEnvironment> engine;
    // Reset by hand in TearDown(): left to the destructor, it would outlive the installed fakes.
    std::unique_ptr<DiskMonitorService> monitor;
};
