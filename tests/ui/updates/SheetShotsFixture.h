/*
 * Gives sheet tests a fake update host, fresh shared services and a way to save and check
 * pictures. SetUp() prepares the host and the configuration before it starts the monitor, and
 * TearDown() undoes this so that nothing shared leaks into the next test. Tests then build a
 * dialog and hand it to shoot(), which shows it, saves it and measures its labels.
 */
#pragma once

#include "support/AppWindowIcon.h"
#include "unit/monitor/MonitorFixture.h"

#include "platform/fake/FakeUpdateHost.h"
#include "updates/FeedbackService.h"
#include "updates/UpdateService.h"

#include <QDir>
#include <QAbstractScrollArea>
#include <QLabel>
#include <QPixmap>
#include <QTemporaryDir>
#include <QWidget>

// The two sheets over the fake platform, shown offscreen and saved as pictures in
// <build>/ui-shots/ for a person to look at.
class SheetShotsFixture : public MonitorFixture {
protected:
    AppWindowIcon appIcon; // as the program sets it

    void SetUp() override
    {
        MonitorFixture::SetUp();
        host = std::make_shared<platform::FakeUpdateHost>();
        host->temporaryFolder = folder.path();
        host->applicationFolder = folder.path() + QStringLiteral("/Brindleaf.app");
        QDir().mkpath(host->applicationFolder + QStringLiteral("/share/brindleaf"));
        QFile info(host->applicationFolder + QStringLiteral("/share/brindleaf/bundle-info.json"));
        info.open(QIODevice::WriteOnly);
        info.write(R"({"version": "1.4.2", "build": "142"})");
        // Closing flushes the JSON to disk before the host is installed and anything can read it.
        info.close();
        platform::UpdateHost::install(host);
        UpdaterConfiguration configuration;
        configuration.feedURL = QUrl(QStringLiteral("https://127.0.0.1:1/releases/latest.json"));
        // An hour is far longer than a test runs, so no automatic check falls due in the middle of
        // one.
        configuration.autoCheckDelay = std::chrono::hours(1);
        // The old instance goes before the new configuration is set, so none made by an earlier
        // test lives on with other settings.
        UpdateService::resetSharedForTesting();
        UpdateService::setConfigurationForTesting(configuration);
        FeedbackService::resetSharedForTesting();
        startMonitor();
    }
    void TearDown() override
    {
        // The services are dropped while the fake host is still installed, and the base fixture is
        // torn down last.
        UpdateService::resetSharedForTesting();
        UpdateService::setConfigurationForTesting(std::nullopt);
        FeedbackService::resetSharedForTesting();
        platform::UpdateHost::install(nullptr);
        MonitorFixture::TearDown();
    }

    // Saves the widget's picture; fails the test when a text label is cut off.
    void shoot(QWidget& widget, const QString& name)
    {
        widget.show();
        // Lets the layout settle, since the picture and the sizes below are both taken from it.
        QCoreApplication::processEvents();
        QDir shots(QCoreApplication::applicationDirPath() + QStringLiteral("/../ui-shots"));
        shots.mkpath(QStringLiteral("."));
        const QPixmap picture = widget.grab();
        EXPECT_TRUE(picture.save(shots.filePath(name + QStringLiteral(".png"))));
        for (const QLabel* label : widget.findChildren<QLabel*>()) {
            // Labels without text, such as those holding a picture, have nothing to cut off.
            if (!label->isVisibleTo(&widget) || label->text().isEmpty())
                continue;
            const QFontMetrics metrics(label->font());
            if (label->wordWrap()) {
                // The height the text needs at the width the label really got: a label 30 high
                // that needs 45 fails.
                const int needed = label->heightForWidth(label->width());
                EXPECT_GE(label->height(), needed) << name.toStdString() << ": wrapped text cut off: " << label->text().toStdString()
                                                   << " (" << label->height() << " of " << needed << " at width " << label->width() << ")";
            } else {
                EXPECT_GE(label->width(), metrics.horizontalAdvance(label->text()))
                    << name.toStdString() << ": text cut off: " << label->text().toStdString();
            }
            // Scrolled content may extend past the sheet; its viewport may not.
            const QWidget* shown = label;
            // A scroll area's content has the viewport as its parent and the area as its
            // grandparent. A label nested deeper is measured by its own rectangle.
            if (const auto* scroll = qobject_cast<const QAbstractScrollArea*>(label->parentWidget() ? label->parentWidget()->parentWidget() : nullptr))
                shown = scroll->viewport();
            const QRect inSheet(shown->mapTo(&widget, QPoint(0, 0)), shown->size());
            EXPECT_TRUE(widget.rect().contains(inSheet)) << name.toStdString() << ": outside the sheet: " << label->text().toStdString();
        }
    }

    // The folder and its contents are deleted with the fixture, after TearDown().
    QTemporaryDir folder;
    // Kept so that tests can read what the fake recorded, such as openedUrls.
    std::shared_ptr<platform::FakeUpdateHost> host;
};
