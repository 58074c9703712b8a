/*
 * Puts a real MainWindow over the monitor of the base fixture, fills it with chosen volumes and
 * saves what it draws as PNG files. openWindow() comes first: it starts the monitor if needed,
 * sets the language and builds the window, and the other helpers work on that window.
 * showVolumes() and saveShot() settle it, so pending changes are drawn before a test looks. The
 * palette and the shared services outlive a single test, so setup and teardown save, restore or
 * reset them.
 */
#pragma once

#include "support/AppWindowIcon.h"
#include "unit/console/ConsoleTestVolumes.h"
#include "unit/monitor/MonitorFixture.h"
#include "support/ShotPalette.h"

#include "console/shell/MainWindow.h"
#include "console/shell/MainWindowView.h"
#include "services/permission/PermissionService.h"
#include "ui/MountPathProbe.h"

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>

// The console window over the monitor on the fake platform, drawn offscreen, in either
// language and either shade.
class ConsoleWindowFixture : public MonitorFixture {
protected:
    AppWindowIcon appIcon; // as the program sets it

    void SetUp() override
    {
        MonitorFixture::SetUp();
        m_savedPalette = QApplication::palette();
        PermissionService::resetSharedForTesting();
    }

    void TearDown() override
    {
        // The window was built over *monitor, so it has to go before the base teardown takes the
        // monitor apart.
        window.reset();
        QApplication::setPalette(m_savedPalette);
        MountPathProbe::shared().resetForTesting();
        PermissionService::resetSharedForTesting();
        MonitorFixture::TearDown();
    }

    // A second call builds the new window before the old one is destroyed, and references returned
    // earlier then dangle.
    MainWindow& openWindow(AppLanguage language = AppLanguage::english)
    {
        if (!monitor)
            startMonitor();
        // Set before the window is built, so its first texts are already in the wanted language.
        AppSettings::shared().setLanguage(language);
        window = std::make_unique<MainWindow>(*monitor, AppSettings::shared());
        window->resize(1000, 680);
        window->show();
        settleWindow();
        return *window;
    }

    // Needs an open window, since it dereferences the pointer without a check.
    void settleWindow()
    {
        settle();
        window->view()->flush();
        QApplication::processEvents();
    }

    static void useDarkPalette(bool dark) { useShotPalette(dark); }

    // A sibling of the folder that holds the test program: a binary in build/tests writes to
    // build/ui-shots. The folder is created if absent.
    static QDir shotsFolder()
    {
        QDir folder(QCoreApplication::applicationDirPath() + QStringLiteral("/../ui-shots"));
        folder.mkpath(QStringLiteral("."));
        return folder;
    }

    QImage saveShot(const QString& name)
    {
        settleWindow();
        const QImage image = window->grab().toImage();
        EXPECT_TRUE(image.save(shotsFolder().filePath(QStringLiteral("console-%1.png").arg(name))));
        return image;
    }

    // The demo drives replaced by the given volumes, as the monitor publishes them.
    void showVolumes(const QList<DiskVolume>& volumes, std::optional<QString> selected = std::nullopt)
    {
        monitor->setIsDemoModeEnabled(true);
        const QList<DiskVolume> demo = monitor->catalogue().demoVolumes();
        // The demo set is the monitor's own sample list; reshape it into the wanted volumes.
        for (int i = 0; i < demo.size(); ++i)
            monitor->updateVolume(demo[i].id(), [&](DiskVolume& v) {
                // Volumes and demo drives are paired by index: given two volumes, the drives from
                // index 2 on keep their sample data. The wanted volume's id is not among the
                // copied fields.
                if (i < volumes.size()) {
                    const DiskVolume& wanted = volumes[i];
                    v.name = wanted.name;
                    v.bsdName = wanted.bsdName;
                    v.fileSystem = wanted.fileSystem;
                    v.mountPoint = wanted.mountPoint;
                    v.totalBytes = wanted.totalBytes;
                    v.freeBytes = wanted.freeBytes;
                    v.isExternal = wanted.isExternal;
                    v.isNetworkShare = wanted.isNetworkShare;
                    v.networkSource = wanted.networkSource;
                    v.connectionBus = wanted.connectionBus;
                    v.mountState = wanted.mountState;
                    v.hasDirtyBit = wanted.hasDirtyBit;
                    v.blockingProcess = wanted.blockingProcess;
                    v.ghostFilesCount = wanted.ghostFilesCount;
                    v.ghostFilesBytes = wanted.ghostFilesBytes;
                    v.isSpotlightDisabled = wanted.isSpotlightDisabled;
                    v.speedTestResult = wanted.speedTestResult;
                }
            });
        if (selected)
            monitor->setSelectedVolumeID(selected);
        settleWindow();
    }

    std::unique_ptr<MainWindow> window;

private:
    QPalette m_savedPalette;
};
