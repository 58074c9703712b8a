#pragma once

#include "support/AppWindowIcon.h"
#include "support/PlatformFixture.h"
#include "menubar/notch/NotchCardWidget.h"
#include "menubar/notch/NotchHUDController.h"
#include "menubar/notch/NotchHUDRootView.h"
#include "menubar/notch/NotchPanelWindow.h"
#include "menubar/notch/NotchTextLabel.h"
#include "platform/fake/RecordingPanelSurface.h"
#include "platform/fake/RecordingWorkspace.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QTest>

// The notch panel as the user meets it, drawn offscreen on Qt's own timers, over a desktop
// with or without a compositor.
class NotchPanelFixture : public PlatformFixture {
protected:
    AppWindowIcon appIcon; // as the program sets it

    void SetUp() override
    {
        PlatformFixture::SetUp();
        useDesktop(true);
        workspace = std::make_shared<platform::RecordingWorkspace>();
        platform::Workspace::install(workspace);
    }

    void TearDown() override
    {
        NotchHUDController::resetSharedForTesting();
        PlatformFixture::TearDown();
    }

    // A fresh controller over a desktop that does (or does not) blend windows.
    void useDesktop(bool translucent)
    {
        NotchHUDController::resetSharedForTesting();
        surface = std::make_shared<platform::RecordingPanelSurface>(translucent);
        platform::PanelSurface::install(surface);
    }

    static NotchHUDController& hud() { return NotchHUDController::shared(); }

    // Waits for the presentation and the fade-in, then gives the panel.
    static NotchPanelWindow& presentedPanel()
    {
        EXPECT_TRUE(QTest::qWaitFor([] { return hud().isPresented(); }, 2000));
        NotchPanelWindow* panel = hud().panel();
        panel->rootView()->finishFade();
        QCoreApplication::processEvents();
        return *panel;
    }

    static NotchCardWidget& card(NotchPanelWindow& panel) { return *panel.rootView()->card(); }

    static QList<NotchTextLabel*> labels(QWidget& widget)
    {
        return widget.findChildren<NotchTextLabel*>();
    }

    static NotchTextLabel* labelWithText(QWidget& widget, const QString& text)
    {
        for (NotchTextLabel* label : labels(widget))
            if (label->text() == text)
                return label;
        return nullptr;
    }

    static QDir shotsFolder()
    {
        QDir folder(QCoreApplication::applicationDirPath() + QStringLiteral("/../ui-shots"));
        folder.mkpath(QStringLiteral("."));
        return folder;
    }

    // The panel over a stand-in desktop (a window under the card's left half, so the card's
    // edge and shadow show), cropped to the card, at twice the resolution; saved as
    // <build>/ui-shots/notch-<name>.png.
    static QImage saveShot(NotchPanelWindow& panel, const QString& name)
    {
        constexpr int margin = 30;
        constexpr qreal scale = 2;
        const int cardHeight = card(panel).height();
        const QSize logical(NotchPanelWindow::panelWidth + 2 * margin, cardHeight + 60 + margin);
        QImage image(logical * scale, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(scale);
        {
            QPainter painter(&image);
            QLinearGradient desktop(0, 0, logical.width(), logical.height());
            desktop.setColorAt(0, QColor(0x3b, 0x5b, 0x8c));
            desktop.setColorAt(1, QColor(0x7a, 0x4e, 0x8f));
            painter.fillRect(QRect(QPoint(0, 0), logical), desktop);
            painter.fillRect(QRect(0, margin, logical.width(), 26), QColor(0x22, 0x22, 0x22)); // top bar
            painter.fillRect(QRect(12, margin + 44, 200, logical.height()), QColor(0xfa, 0xfa, 0xfa));
            painter.fillRect(QRect(12, margin + 44, 200, 22), QColor(0xdd, 0xdd, 0xdd));
            if (panel.isTranslucent()) {
                panel.render(&painter, QPoint(margin, margin), QRegion(), QWidget::DrawChildren);
            } else {
                // Without a compositor only the masked part of the window reaches the screen.
                // render() puts the top left of what it draws (here: the mask) at the offset.
                const QRegion visible = panel.mask();
                painter.setClipRegion(visible.translated(margin, margin));
                panel.render(&painter, QPoint(margin, margin) + visible.boundingRect().topLeft(), QRegion(),
                             QWidget::DrawWindowBackground | QWidget::DrawChildren);
            }
        }
        EXPECT_TRUE(image.save(shotsFolder().filePath(QStringLiteral("notch-%1.png").arg(name))));
        return image;
    }

    std::shared_ptr<platform::RecordingPanelSurface> surface;
    std::shared_ptr<platform::RecordingWorkspace> workspace;
};
